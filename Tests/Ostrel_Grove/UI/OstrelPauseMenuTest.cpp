// The pause menu over a running game: the pawn opens and closes it, held back keys never close and reopen it, a back
// key resumes even while a control inside has focus, and a menu whose pawn is gone does nothing.

#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Slate/Application/SlateApplication.h"
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"
#include "Ostrel_Grove/UI/OstrelLevelTransition.h"
#include "Ostrel_Grove/UI/OstrelMicrophoneCheck.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SCheckBox.h"
#include "Slate/Widgets/STextBlock.h"
#include "WidgetTreeSearch.h"

#include <gtest/gtest.h>

namespace
{
// The labels of the menu's buttons, in the order the tree holds them.
TArray<FString> ButtonLabels(const TArray<TSharedRef<SButton>>& Buttons)
{
	TArray<FString> Labels;
	for (const TSharedRef<SButton>& Button : Buttons)
	{
		// All text blocks below the button are joined without a separator. A button without text
		// still adds an empty label, so an index into the labels is also an index into Buttons.
		FString Label;
		for (const TSharedRef<STextBlock>& Text : FindWidgets<STextBlock>(Button, TEXT("STextBlock")))
		{
			Label += Text->GetText().ToString();
		}
		Labels.Add(Label);
	}
	return Labels;
}

// Puts together the least a pause menu needs: a viewport reached through the game instance, a
// world, and a controller that possesses the pawn. The tests then open the menu through the pawn
// or create one directly, and send keys and clicks through the shared Slate application.
class OstrelPauseMenuTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Viewport = NewObject<UGameViewportClient>();
		// The viewport goes into the context before the game instance is initialised from it, and
		// the world gets the instance before any actor is spawned.
		Context.GameViewport = Viewport;
		GameInstance = NewObject<UGameInstance>();
		GameInstance->InitializeWithContext(Context);
		World = UWorld::CreateWorld(EWorldType::Game, false);
		World->SetGameInstance(GameInstance);
		Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		// A fatal failure in SetUp makes the test framework skip the test body, so the tests can
		// use both pointers without checking them.
		ASSERT_TRUE(Controller && Pawn);
		// The cursor and the input mode belong to the controller, so the pawn must be possessed
		// before its menu can change them.
		Controller->Possess(Pawn);
	}
	void TearDown() override
	{
		// The Slate application outlives the test. The focus is cleared first so that it does not
		// stay on a button of a menu that is going away, and the widgets leave the viewport before
		// their world is destroyed.
		FSlateApplication::Get().ClearKeyboardFocus();
		Viewport->RemoveAllViewportWidgets();
		World->DestroyWorld(false);
	}

	// The key goes through the application to the focused widget and from there up through its
	// parents, so the focus must be inside the menu. The result tells whether anything on that
	// path handled the key.
	static bool PressBack(const FKey& Key, bool bRepeat)
	{
		return FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, bRepeat));
	}

	FWorldContext Context;
	UGameViewportClient* Viewport = nullptr;
	UGameInstance* GameInstance = nullptr;
	UWorld* World = nullptr;
	APlayerController* Controller = nullptr;
	AOstrelPlayer* Pawn = nullptr;
};

TEST_F(OstrelPauseMenuTest, ThePawnOpensTheMenuOverTheWorldAndClosesIt)
{
	Pawn->TogglePauseMenu();
	ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
	EXPECT_TRUE(Pawn->IsPauseMenuOpen());
	EXPECT_TRUE(Pawn->PauseMenuWidget->IsInViewport());
	EXPECT_EQ(Pawn->PauseMenuWidget->OwningPlayer.Get(), Pawn);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	// Interface only: the world keeps running under the menu while the pawn takes no input.
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::UIOnly);
	EXPECT_EQ(Controller->GetCurrentInputMode().MouseLockMode, EMouseLockMode::DoNotLock);
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Pawn->PauseMenuWidget->ResumeButton));

	// The pawn drops its own pointer on closing, so this one is kept to check that the closed menu
	// has left the viewport.
	const UOstrelPauseMenu* Menu = Pawn->PauseMenuWidget;
	Pawn->TogglePauseMenu();
	EXPECT_FALSE(Pawn->IsPauseMenuOpen());
	EXPECT_EQ(Pawn->PauseMenuWidget, nullptr);
	EXPECT_FALSE(Menu->IsInViewport());
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);
}

TEST_F(OstrelPauseMenuTest, AHeldBackKeyIsSwallowedAndAFreshOneResumesFromAFocusedControl)
{
	// Each key gets a newly opened menu. The fresh press at the end of a round has to close it, or
	// the toggle of the next round would close the menu where it should open one.
	for (const FKey& Key : {EKeys::Escape, EKeys::Gamepad_Special_Right, EKeys::Gamepad_FaceButton_Right})
	{
		Pawn->TogglePauseMenu();
		ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
		// A control inside the menu has focus; the buttons themselves do not handle the back keys.
		FSlateApplication::Get().SetKeyboardFocus(Pawn->PauseMenuWidget->ResumeButton);

		// A key held down after opening the menu keeps sending repeats. They must be reported as
		// handled while the menu stays open; passed on, they could reach something else that
		// reacts to the key.
		EXPECT_TRUE(PressBack(Key, true)) << Key.ToString().ToUtf8();
		EXPECT_TRUE(Pawn->IsPauseMenuOpen()) << "a repeat neither closes nor reopens the menu";

		EXPECT_TRUE(PressBack(Key, false));
		EXPECT_FALSE(Pawn->IsPauseMenuOpen());
		EXPECT_EQ(Pawn->PauseMenuWidget, nullptr);
	}
}

TEST_F(OstrelPauseMenuTest, TheMenuShowsTheSettingsPanelAndABackKeyResumesFromInsideIt)
{
	Pawn->TogglePauseMenu();
	ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
	const TArray<TSharedRef<SOstrelSettingsSections>> Panels =
		FindWidgets<SOstrelSettingsSections>(Pawn->PauseMenuWidget->TakeWidget(), TEXT("SOstrelSettingsSections"));
	ASSERT_EQ(Panels.Num(), 1);
	EXPECT_EQ(Panels[0]->GetActiveSection(), 0);
	// The check is a separate widget outside the menu, so its end below shows that resuming stops
	// a running check wherever it was started.
	const TSharedRef<SOstrelMicrophoneCheck> Check = SNew(SOstrelMicrophoneCheck)
		.CaptureFactory(OstrelMicrophoneChecks::MakeFakeCaptureFactory(MakeShared<FOstrelFakeMicrophoneState>()));
	Check->OnButtonClicked();
	ASSERT_EQ(Check->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
	// With the focus on a check box deep inside the panel, the key has to travel up through the
	// panel to the menu. The panel must let Escape pass for that.
	FSlateApplication::Get().SetKeyboardFocus(FindWidgets<SCheckBox>(Panels[0], TEXT("SCheckBox"))[0]);
	EXPECT_TRUE(PressBack(EKeys::Escape, false));
	EXPECT_FALSE(Pawn->IsPauseMenuOpen());
	EXPECT_EQ(Check->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation) << "resuming ends a microphone check";
}

// The pause menu opened during the arrival card: the card draws under the menu, and a click on Resume goes through
// the card's full-screen backdrop to the button.
TEST_F(OstrelPauseMenuTest, AClickOnResumeWorksWhileTheArrivalCardPlays)
{
	UOstrelLevelTransition* Card = CreateWidget<UOstrelLevelTransition>(GameInstance);
	Card->SetupTransition(FText::FromString(TEXT("Level 0")), FText::FromString(TEXT("The Lobby")), 1, TEXT("Safe"), TEXT("Stable"),
		TEXT("Few Entities"));
	// The card is added first and the menu afterwards, as happens when a player pauses during an
	// arrival.
	Card->AddToViewport(UOstrelLevelTransition::ViewportZOrder);
	Pawn->TogglePauseMenu();
	ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
	// Thirty frames of 0.1 s bring the card to 3 s. The click below proves something only while
	// the card is still on the screen.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Viewport->Tick(0.1f);
	}
	ASSERT_TRUE(Card->IsPlaying()) << "the card is fully shown at 3 s";

	FSlateWindowElementList Elements;
	Viewport->PaintViewportWidgets(Elements);
	const TArray<FSlateDrawElement>& Painted = Elements.GetElements();
	// Gives the position of the first painted text that matches exactly, or -1 if there is none.
	const auto IndexOf = [&Painted](const TCHAR* Text) {
		for (int32 Index = 0; Index < Painted.Num(); ++Index)
		{
			if (Painted[Index].Type == ESlateDrawElementType::Text && Painted[Index].Text == Text)
			{
				return Index;
			}
		}
		return -1;
	};
	// Both texts must be found before their order is compared: a missing card would give -1 and
	// pass the comparison below without being painted at all.
	ASSERT_GE(IndexOf(TEXT("Level 0")), 0);
	ASSERT_GE(IndexOf(TEXT("Resume")), 0);
	EXPECT_LT(IndexOf(TEXT("Level 0")), IndexOf(TEXT("Resume"))) << "the card is painted first, under the menu";

	// The cached geometry is that of the last layout, so the viewport has to be ticked and painted
	// before the button's place on the screen can be read.
	const FGeometry& Geometry = Pawn->PauseMenuWidget->ResumeButton->GetCachedGeometry();
	const FVector2D Centre = Geometry.GetAbsolutePosition() + Geometry.GetAbsoluteSize() * 0.5;
	// A click is a press and a release over the same button. Both are sent by position and not to
	// the widget, so the application has to find the button under the card by itself.
	FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
	FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(Centre, EKeys::LeftMouseButton));
	EXPECT_FALSE(Pawn->IsPauseMenuOpen()) << "Resume was pressed through the card";
}

// Development route buttons follow the client's own configuration: none without the flag; with it one per route level
// after the header's buttons, labelled with the level's display name; a click ends a microphone check and closes
// the menu before the warp is asked for.
TEST_F(OstrelPauseMenuTest, RouteButtonsShowOnlyWithDevelopmentToolsAndCloseTheMenu)
{
	AOstrelGameMode* Defaults = GetMutableDefault<AOstrelGameMode>();
	// The default object is shared by the whole process, so the flag is saved here and put back
	// further down.
	const bool bSaved = Defaults->bAllowDevelopmentTools;
	TArray<UOstrelLevelTheme*> Route;
	Pawn->GetExplorationRouteThemes(Route);
	ASSERT_FALSE(Route.IsEmpty());
	TArray<FString> RouteNames;
	for (const UOstrelLevelTheme* Theme : Route)
	{
		RouteNames.Add(UOstrelLevelTheme::GetDisplayLevelName(Theme).ToString());
	}

	Defaults->bAllowDevelopmentTools = false;
	Pawn->TogglePauseMenu();
	const TArray<FString> Plain = ButtonLabels(FindWidgets<SButton>(Pawn->PauseMenuWidget->TakeWidget(), TEXT("SButton")));
	// The menu has to be closed before the next toggle, which would otherwise close it instead of
	// building one with the changed flag.
	Pawn->ClosePauseMenu();

	Defaults->bAllowDevelopmentTools = true;
	Pawn->TogglePauseMenu();
	const TArray<TSharedRef<SButton>> Buttons = FindWidgets<SButton>(Pawn->PauseMenuWidget->TakeWidget(), TEXT("SButton"));
	// The menu is built by now and no longer needs the flag. It is restored before the assertions,
	// because one that fails leaves the test at once.
	Defaults->bAllowDevelopmentTools = bSaved;
	const TArray<FString> WithTools = ButtonLabels(Buttons);
	// The route buttons are the only difference between the two menus. With three route levels,
	// for example, the second menu has three more buttons, at indexes 2 to 4, and the other
	// buttons after the header's two move back by three.
	ASSERT_EQ(WithTools.Num(), Plain.Num() + RouteNames.Num());
	ASSERT_GE(Plain.Num(), 2);
	EXPECT_EQ(Plain[0], TEXT("Resume"));
	EXPECT_EQ(Plain[1], TEXT("Quit to desktop"));
	for (int32 Index = 0; Index < RouteNames.Num(); ++Index)
	{
		EXPECT_EQ(WithTools[2 + Index], RouteNames[Index]) << "route button " << Index;
	}
	EXPECT_FALSE(Plain.Contains(RouteNames[0])) << "no route button without development tools";

	const TSharedRef<SOstrelMicrophoneCheck> Check = SNew(SOstrelMicrophoneCheck)
		.CaptureFactory(OstrelMicrophoneChecks::MakeFakeCaptureFactory(MakeShared<FOstrelFakeMicrophoneState>()));
	Check->OnButtonClicked();
	// Index 2 is the first route button, right after Resume and Quit to desktop. The route was
	// checked not to be empty, so it exists.
	Buttons[2]->SimulateClick();
	EXPECT_FALSE(Pawn->IsPauseMenuOpen()) << "a route button closes the menu";
	EXPECT_EQ(Check->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation);
}

// The menu going by a path of its own (the pawn closing it, the viewport cleared) ends a running microphone check.
TEST_F(OstrelPauseMenuTest, AMicrophoneCheckEndsHoweverTheMenuGoes)
{
	// The second way clears the viewport without telling the pawn. ClosePauseMenu is then called
	// for a menu that is already off the screen, and must cope with that.
	for (const bool bThroughThePawn : {true, false})
	{
		Pawn->TogglePauseMenu();
		ASSERT_NE(Pawn->PauseMenuWidget, nullptr);
		const TSharedRef<SOstrelMicrophoneCheck> Check = SNew(SOstrelMicrophoneCheck)
			.CaptureFactory(OstrelMicrophoneChecks::MakeFakeCaptureFactory(MakeShared<FOstrelFakeMicrophoneState>()));
		Check->OnButtonClicked();
		ASSERT_EQ(Check->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
		if (bThroughThePawn)
		{
			Pawn->ClosePauseMenu();
		}
		else
		{
			Viewport->RemoveAllViewportWidgets();
			Pawn->ClosePauseMenu();
		}
		EXPECT_NE(Check->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening) << (bThroughThePawn ? "pawn" : "viewport");
		// The reason is checked as well as the state, so a check that ended for another cause,
		// such as its deadline, would not pass.
		EXPECT_EQ(Check->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation);
	}
}

TEST_F(OstrelPauseMenuTest, AMenuWhosePawnIsGoneOnlyAnswers)
{
	UOstrelPauseMenu* Menu = NewObject<UOstrelPauseMenu>(World);
	Menu->SetOwningOstrelPlayer(Pawn);
	// The Slate widgets are built while the pawn still exists, so the menu is complete when it
	// loses its owner.
	Menu->TakeWidget();
	Pawn->Destroy();
	// The fixture's pointer is cleared because the pawn is destroyed; TearDown does not use it.
	Pawn = nullptr;
	EXPECT_TRUE(Menu->Resume().IsEventHandled());
	EXPECT_TRUE(Menu->QuitToDesktop().IsEventHandled());
	// This is a fresh press, which would normally resume through the pawn. Without one the key
	// must still be answered as handled.
	EXPECT_TRUE(Menu->NativeOnKeyDown(FGeometry(), FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false)).IsEventHandled());
}

TEST_F(OstrelPauseMenuTest, FocusGoesToResume)
{
	UOstrelPauseMenu* Menu = NewObject<UOstrelPauseMenu>(World);
	Menu->SetOwningOstrelPlayer(Pawn);
	// The widget tree has to be built first, since the Resume button is part of it.
	Menu->TakeWidget();
	// The handler is called directly, so the focus does not really move. The test reads from the
	// reply which widget the menu wants to pass it to.
	const FReply Reply = Menu->NativeOnFocusReceived(FGeometry(), FFocusEvent(EFocusCause::SetDirectly));
	EXPECT_EQ(Reply.GetUserFocusRecipient(), StaticCastSharedPtr<SWidget>(Menu->ResumeButton));
	EXPECT_TRUE(Menu->IsFocusable());
}
} // namespace
