// One frame of the user interface: tick, layout and paint into the display list; and one step of the hub scene.

#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelMenuScene.h"
#include "Ostrel_Grove/UI/OstrelMenuStyle.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/STextBlock.h"

#include <benchmark/benchmark.h>

namespace
{
// Drives the card through a viewport client, as the running game would, so the measured frame
// includes the viewport's own tick and paint as well as the card's. All setup stays outside the
// timed loop.
void BM_TransitionCardFrame(benchmark::State& State)
{
	// A local the game instance is initialised with; declared first, so it outlives everything
	// below that refers to it.
	FWorldContext Context;
	UGameViewportClient* Viewport = NewObject<UGameViewportClient>();
	Context.GameViewport = Viewport;
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	GameInstance->InitializeWithContext(Context);
	UOstrelLevelTransition* Card = CreateWidget<UOstrelLevelTransition>(GameInstance);
	Card->SetupTransition(FText::FromString(TEXT("Level 0")), FText::FromString(TEXT("The Lobby")), 1, TEXT("Safe"), TEXT("Unstable"),
		TEXT("Devoid of Entities"));
	Card->AddToViewport(100);
	FSlateWindowElementList Elements;
	// At 1/60 s a frame it takes some 180 frames to pass 3 seconds. From then on the tick still
	// runs but with a zero delta, so the card stands still however many iterations the library
	// chooses.
	for (auto _ : State)
	{
		// Hold the card mid-way so every frame draws all of it.
		Viewport->Tick(Card->GetElapsed() > 3.0f ? 0.0f : 1.0f / 60.0f);
		Viewport->PaintViewportWidgets(Elements);
		benchmark::DoNotOptimize(Elements.GetElements().Num());
	}
	// Takes the card off again, so nothing stays on screen once this benchmark ends.
	Viewport->RemoveAllViewportWidgets();
}
BENCHMARK(BM_TransitionCardFrame);

// The widget tree is built once, so the loop pays for ticking and painting the hundred rows, not
// for making them.
void BM_HundredRowListFrame(benchmark::State& State)
{
	const TSharedRef<SVerticalBox> Rows = SNew(SVerticalBox);
	for (int32 Index = 0; Index < 100; ++Index)
	{
		// Row 0 reads "1", "Almond Water 0", "x3". Its name colour is a bound lambda, evaluated
		// when read: alpha 0.8 for even rows, 1.0 for odd ones. The lambda copies Index, because
		// the loop variable is gone by the time a frame reads the colour.
		Rows->AddSlot().AutoHeight().Padding(0.0f, 2.0f)
			[SNew(SButton).ButtonStyle(&OstrelMenuStyle::GetButtonStyle(false))
					[SNew(SHorizontalBox) +
						SHorizontalBox::Slot().AutoWidth()[SNew(SBox).WidthOverride(40.0f)
															   [SNew(STextBlock).Text(FText::FromString(FString::Printf(TEXT("%d"), Index + 1)))]] +
						SHorizontalBox::Slot().FillWidth(1.0f)[SNew(STextBlock)
																   .Text(FText::FromString(FString::Printf(TEXT("Almond Water %d"), Index)))
																   .ColorAndOpacity_Lambda([Index]() { return FSlateColor(FLinearColor(0.88f, 0.9f, 0.82f, Index % 2 ? 1.0f : 0.8f)); })] +
						SHorizontalBox::Slot().AutoWidth()[SNew(STextBlock).Text(FText::FromString(TEXT("x3")))]]];
	}
	const TSharedRef<SWidget> Root = SNew(SBorder).Padding(24.0f)[Rows];
	FSlateWindowElementList Elements;
	for (auto _ : State)
	{
		// Of the 4000 units of height, 3952 remain inside the border's padding of 24, about 39.5
		// for each row.
		FSlateApplication::Get().TickWidgetTree(Root, FVector2D(1920, 4000), 0.0, 1.0f / 60.0f);
		FSlateApplication::Get().PaintWidgetTree(Root, FVector2D(1920, 4000), Elements);
		benchmark::DoNotOptimize(Elements.GetElements().Num());
	}
}
BENCHMARK(BM_HundredRowListFrame);

// The main menu's overview, signed in: every bound label, state and visibility is read again each frame.
void BM_MainMenuFrame(benchmark::State& State)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	GameInstance->LoginApiBaseURL.Empty();
	World->SetGameInstance(GameInstance);
	UOstrelMainMenu* Menu = NewObject<UOstrelMainMenu>(World);
	// Builds the Slate tree once; the shared reference keeps it alive for the whole loop.
	const TSharedRef<SWidget> Root = Menu->TakeWidget();
	// Set after the tree exists: the bindings are read anew in each frame, so the measured frames
	// still show the signed-in state.
	GameInstance->AuthSessionToken = TEXT("benchmark-session");
	GameInstance->AuthPlayerDisplayName = TEXT("Ann");
	FSlateWindowElementList Elements;
	for (auto _ : State)
	{
		FSlateApplication::Get().TickWidgetTree(Root, FVector2D(1920, 1080), 0.0, 1.0f / 60.0f);
		FSlateApplication::Get().PaintWidgetTree(Root, FVector2D(1920, 1080), Elements);
		benchmark::DoNotOptimize(Elements.GetElements().Num());
	}
	World->DestroyWorld(false);
}
BENCHMARK(BM_MainMenuFrame);

// One animation step of the hub scene behind the menu: its clock, camera loop, workers and music volume.
void BM_HubSceneStep(benchmark::State& State)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	AOstrelMenuScene* Scene = World->SpawnActor<AOstrelMenuScene>();
	// Built before the loop, so the cost of making the scene stays out of the figure.
	Scene->BuildHubScene();
	for (auto _ : State)
	{
		// Called directly with a fixed step instead of ticking the world, so nothing but the
		// scene's own animation is timed.
		Scene->AdvanceMenuAnimation(1.0f / 30.0f);
		benchmark::DoNotOptimize(Scene->MenuAnimationSeconds);
	}
	World->DestroyWorld(false);
}
BENCHMARK(BM_HubSceneStep);
} // namespace
