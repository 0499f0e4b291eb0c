// The menu map's game mode: the hub scene far below, the player's view on it, the main menu on screen with the
// mouse free, and no pawn.

#include "Ostrel_Grove/UI/OstrelMainMenuMode.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Ostrel_Grove/UI/OstrelMenuScene.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"

#include <gtest/gtest.h>

namespace
{
// Runs the menu map's game mode in a world built by hand, with a viewport that records what is
// painted. Each test spawns a player controller and then the mode, and starts the mode with
// DispatchBeginPlay, which builds the scene and, given a widget class, the menu. The controller
// has to exist before that call, because the mode turns its view, input mode and cursor over to
// the menu there. The viewport, the world and the application-wide keyboard focus are shared state
// that TearDown gives back.
class OstrelMainMenuModeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Viewport = NewObject<UGameViewportClient>();
		Context.GameViewport = Viewport;
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		GameInstance->InitializeWithContext(Context);
		// With no login address the menu has no account service to ask.
		GameInstance->LoginApiBaseURL.Empty();
		World = UWorld::CreateWorld(EWorldType::Game, false);
		// The world carries the game instance, so this comes before any test spawns the mode.
		World->SetGameInstance(GameInstance);
	}
	void TearDown() override
	{
		// The menu puts the keyboard focus on one of its buttons, and the application outlives the
		// test. The focus goes first, then the widgets, then the world they belong to.
		FSlateApplication::Get().ClearKeyboardFocus();
		Viewport->RemoveAllViewportWidgets();
		World->DestroyWorld(false);
	}

	FWorldContext Context;
	UGameViewportClient* Viewport = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	UWorld* World = nullptr;
};

TEST_F(OstrelMainMenuModeTest, TheMenuMapShowsTheMenuOverTheHubScene)
{
	// Read from the class defaults, so these hold before any mode is spawned. The empty pawn class
	// is what leaves the controller without a pawn further down.
	const AOstrelMainMenuMode* Defaults = GetDefault<AOstrelMainMenuMode>();
	EXPECT_EQ(Defaults->PlayerControllerClass.Get(), APlayerController::StaticClass());
	EXPECT_EQ(Defaults->DefaultPawnClass.Get(), nullptr);
	EXPECT_EQ(Defaults->MainMenuWidgetClass.Get(), UOstrelMainMenu::StaticClass());

	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	AOstrelMainMenuMode* Mode = World->SpawnActor<AOstrelMainMenuMode>();
	ASSERT_TRUE(Controller && Mode);
	// The controller is registered and given its camera manager before BeginPlay, since the view
	// target checked below is kept by that manager.
	World->AddController(Controller);
	Controller->SpawnPlayerCameraManager();
	Mode->DispatchBeginPlay();

	ASSERT_NE(Mode->MenuScene, nullptr);
	EXPECT_TRUE(Mode->MenuScene->bHubBuilt);
	// 50000 units is 500 m below the origin.
	EXPECT_EQ(Mode->MenuScene->GetActorLocation(), FVector(0.0, 0.0, -50000.0));
	EXPECT_EQ(Controller->GetViewTarget(), Mode->MenuScene);

	ASSERT_NE(Mode->MainMenuWidget, nullptr);
	EXPECT_TRUE(Mode->MainMenuWidget->IsInViewport());
	EXPECT_TRUE(Mode->MainMenuWidget->bHasMenuScene) << "the backdrop image gives way to the scene";
	EXPECT_EQ(Mode->MainMenuWidget->GetOwningPlayer(), Controller);
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::UIOnly);
	// The mouse is not held inside the window while the menu is up.
	EXPECT_EQ(Controller->GetCurrentInputMode().MouseLockMode, EMouseLockMode::DoNotLock);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetPawn(), nullptr);
	// The menu passes the focus on to its sign-in action, where a controller player can use it.
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Mode->MainMenuWidget->PrimaryActionButton));
}

TEST_F(OstrelMainMenuModeTest, TheMenuLeavesTheScreenWithItsMap)
{
	// This test ends play through the world and not on the mode itself, so the world is put into
	// play first.
	World->InitializeActorsForPlay(FURL());
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	World->AddController(Controller);
	AOstrelMainMenuMode* Mode = World->SpawnActor<AOstrelMainMenuMode>();
	Mode->DispatchBeginPlay();
	ASSERT_NE(Mode->MainMenuWidget, nullptr);
	ASSERT_TRUE(Mode->MainMenuWidget->IsInViewport());
	FSlateWindowElementList Before;
	// Painted while the menu is up, to show that it does draw here; an empty paint after the
	// travel would prove little without it.
	Viewport->PaintViewportWidgets(Before);

	// A join or any other travel ends the menu map's play before its world goes.
	World->EndPlay(EEndPlayReason::LevelTransition);
	// The mode still holds its pointer to the widget at this point; what has ended is its place on
	// the viewport.
	EXPECT_FALSE(Mode->MainMenuWidget->IsInViewport());
	FSlateWindowElementList After;
	Viewport->PaintViewportWidgets(After);
	EXPECT_GT(Before.FindTexts(TEXT("THE OSTREL")).Num(), 0);
	EXPECT_EQ(After.GetElements().Num(), 0) << "nothing of the menu is drawn over the next map";
}

TEST_F(OstrelMainMenuModeTest, WithoutAWidgetClassTheMapStaysEmpty)
{
	World->SpawnActor(APlayerController::StaticClass());
	AOstrelMainMenuMode* Mode = World->SpawnActor<AOstrelMainMenuMode>();
	// Cleared on the spawned mode only and before BeginPlay, where the menu would be created. The
	// class defaults stay as they are.
	Mode->MainMenuWidgetClass = nullptr;
	Mode->DispatchBeginPlay();
	// The scene does not depend on the menu: it is built even when no widget follows.
	EXPECT_NE(Mode->MenuScene, nullptr);
	EXPECT_EQ(Mode->MainMenuWidget, nullptr);
}
} // namespace

namespace
{
TEST_F(OstrelMainMenuModeTest, TheHubSceneIsSeenThroughItsOwnCamera)
{
	// Actors spawned from now on are initialized for play, so their cameras are live.
	World->InitializeActorsForPlay(FURL());
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	World->AddController(Controller);
	Controller->SpawnPlayerCameraManager();
	AOstrelMainMenuMode* Mode = World->SpawnActor<AOstrelMainMenuMode>();
	Mode->DispatchBeginPlay();
	ASSERT_NE(Mode->MenuScene, nullptr);

	// Works out the view from the new view target with no time passing. GetPlayerViewPoint below
	// reports the manager's last result, so without this it would not yet reflect the scene's
	// camera.
	Controller->PlayerCameraManager->UpdateCamera(0.0f);
	FVector Location;
	FRotator Rotation;
	Controller->GetPlayerViewPoint(Location, Rotation);
	EXPECT_TRUE(Location.Equals(Mode->MenuScene->Camera->GetComponentLocation(), 1e-6)) << Location.ToString().ToUtf8();
	EXPECT_TRUE(Rotation.Equals(Mode->MenuScene->Camera->GetComponentRotation(), 1e-6));
	// The scene sits at -50000, so this leaves its camera up to 1000 units of height above the
	// scene's own position.
	EXPECT_LT(Location.Z, -49000.0) << "the view is down at the scene, not at the map's origin";
}
} // namespace
