// The main menu as a player meets it: its frame size on large and small screens, key routing through the
// application on the guide, the refused and redirected legacy operations, and the states a signed-in player sees.

#include "Ostrel_Grove/UI/OstrelMainMenu.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SButton.h"
#include "Ostrel_Grove/Checks/OstrelMicrophoneCheckFakes.h"
#include "Ostrel_Grove/UI/OstrelMicrophoneCheck.h"
#include "Ostrel_Grove/UI/OstrelSettingsPanel.h"
#include "Slate/Widgets/SSlider.h"
#include "Slate/Widgets/STextBlock.h"
#include "Slate/Widgets/SWidgetSwitcher.h"
#include "WidgetTreeSearch.h"

#include <gtest/gtest.h>

namespace
{
// Drives the menu widget without a viewport or game mode: SetUp builds its Slate tree once, and
// the tests then send keys through the application, call the menu's operations or set the game
// instance's fields. The menu reads those fields when asked, so a changed flag shows in the next
// text, visibility or status without a rebuild. Tests that measure or move by position must paint
// first, because a widget has a place and size only after a paint.
class OstrelMainMenuTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
		// Nothing is sent anywhere.
		GameInstance->LoginApiBaseURL.Empty();
		// Comes before the menu is created, since the menu reaches the game instance through its
		// world.
		World->SetGameInstance(GameInstance);
		Menu = NewObject<UOstrelMainMenu>(World);
		// Holding the root keeps the Slate tree alive for the whole test.
		Root = Menu->TakeWidget();
	}
	void TearDown() override
	{
		// The focus may rest on one of the menu's buttons, so it is cleared before the tree is let
		// go, and the world goes last.
		FSlateApplication::Get().ClearKeyboardFocus();
		Root.Reset();
		World->DestroyWorld(false);
	}

	// Puts the game instance in the state after a sign-in and a good health check by setting the
	// fields directly, with no request made.
	void SignInWithJoiningAvailable()
	{
		GameInstance->AuthSessionToken = TEXT("fixture-session");
		GameInstance->AuthPlayerDisplayName = TEXT("Fixture");
		GameInstance->bLastLoginServiceOnline = true;
		GameInstance->bLastJoinServiceEnabled = true;
	}

	// Searches depth first and returns the first switcher, which is the one that holds the menu's
	// pages. Gives null when a branch has none.
	static TSharedPtr<SWidget> FindSwitcher(const TSharedRef<SWidget>& Widget)
	{
		if (Widget->GetType() == FName(TEXT("SWidgetSwitcher")))
		{
			return Widget;
		}
		FChildren* Children = Widget->GetChildren();
		for (int32 Index = 0; Children && Index < Children->Num(); ++Index)
		{
			if (TSharedPtr<SWidget> Found = FindSwitcher(Children->GetChildAt(Index)))
			{
				return Found;
			}
		}
		return nullptr;
	}

	// Paints the tree at the given window size and then reads the switcher's absolute size, which
	// includes any scaling applied above it. A zero size means that no switcher was found.
	FVector2D PaintedFrameSize(const FVector2D& WindowSize)
	{
		FSlateWindowElementList Elements;
		FSlateApplication::Get().PaintWidgetTree(Root.ToSharedRef(), WindowSize, Elements);
		const TSharedPtr<SWidget> Switcher = FindSwitcher(Root.ToSharedRef());
		return Switcher ? Switcher->GetCachedGeometry().GetAbsoluteSize() : FVector2D::ZeroVector;
	}

	UWorld* World = nullptr;
	UOstrelGameInstance* GameInstance = nullptr;
	UOstrelMainMenu* Menu = nullptr;
	TSharedPtr<SWidget> Root;
};

// A community button that would open nothing is not offered; with a site it shows.
TEST_F(OstrelMainMenuTest, TheCommunityButtonShowsOnlyWithACommunitySite)
{
	const auto CommunityButton = [this]() -> TSharedPtr<SButton> {
		// The button is known by its label, so each SButton is searched for a text block reading
		// "Discord". The walk finds it even while it is collapsed.
		for (const TSharedRef<SButton>& Button : FindWidgets<SButton>(Root.ToSharedRef(), TEXT("SButton")))
		{
			for (const TSharedRef<STextBlock>& Label : FindWidgets<STextBlock>(Button, TEXT("STextBlock")))
			{
				if (Label->GetText().ToString() == TEXT("Discord"))
				{
					return Button;
				}
			}
		}
		return nullptr;
	};
	// The address is changed on a menu already built, so this also shows that the button's
	// visibility is worked out anew each time.
	Menu->CommunitySiteURL.Empty();
	ASSERT_TRUE(CommunityButton());
	EXPECT_EQ(CommunityButton()->GetVisibility(), EVisibility::Collapsed);
	Menu->CommunitySiteURL = TEXT("https://example.invalid");
	EXPECT_EQ(CommunityButton()->GetVisibility(), EVisibility::Visible);
}

// The hints' "arrows: navigate": from Settings & controls, Right reaches How to play beside it and Left comes back,
// Down goes to the row below and Up back to this row, then to the row above.
TEST_F(OstrelMainMenuTest, ArrowKeysMoveTheFocusBetweenTheMenusButtons)
{
	FSlateApplication& Application = FSlateApplication::Get();
	// Arrow keys pick the next button by its place on the screen, and FocusedTop compares places
	// too, so the tree is painted once before the first key.
	PaintedFrameSize(FVector2D(1920.0, 1080.0));
	ASSERT_TRUE(Menu->SettingsButton && Menu->GuideButton);
	const auto Press = [&Application](const FKey& Key) { return Application.ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false)); };
	// The top edge stands for the row: buttons side by side share it, and a smaller value is
	// higher up.
	const auto FocusedTop = [&Application]() { return Application.GetKeyboardFocusedWidget()->GetCachedGeometry().GetAbsolutePosition().Y; };

	Application.SetKeyboardFocus(Menu->SettingsButton);
	const double SettingsTop = FocusedTop();
	EXPECT_TRUE(Press(EKeys::Right));
	EXPECT_EQ(Application.GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Menu->GuideButton));
	// The gamepad's left does what the left arrow does, so one check covers the way back and the
	// second kind of input.
	EXPECT_TRUE(Press(EKeys::Gamepad_DPad_Left));
	EXPECT_EQ(Application.GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Menu->SettingsButton));
	EXPECT_TRUE(Press(EKeys::Down));
	EXPECT_GT(FocusedTop(), SettingsTop) << "down to the row below";
	EXPECT_TRUE(Press(EKeys::Up));
	// Only the row is compared, because Up may land on either button of that row.
	EXPECT_DOUBLE_EQ(FocusedTop(), SettingsTop) << "back up to the row of Settings & controls";
	EXPECT_TRUE(Press(EKeys::Up));
	EXPECT_LT(FocusedTop(), SettingsTop) << "up to the row above";
}

TEST_F(OstrelMainMenuTest, TheFrameShrinksOnSmallScreensAndNeverGrows)
{
	// The window is larger than the 1600 by 880 frame in both directions, so the frame must keep
	// exactly that size.
	const FVector2D Large = PaintedFrameSize(FVector2D(3840.0, 2160.0));
	EXPECT_NEAR(Large.X, 1600.0, 0.01);
	EXPECT_NEAR(Large.Y, 880.0, 0.01);

	// 960 by 540 is too small for the frame. The sides must keep the ratio 1600 / 880, about 1.82,
	// and so shrink by the same factor.
	const FVector2D Small = PaintedFrameSize(FVector2D(960.0, 540.0));
	EXPECT_LT(Small.X, 1600.0);
	EXPECT_NEAR(Small.X / Small.Y, 1600.0 / 880.0, 0.01) << "scaled uniformly";

	// The guide has a smaller frame of its own, and the same switcher takes that size once the
	// page changes.
	Menu->bGuideOpen = true;
	const FVector2D Guide = PaintedFrameSize(FVector2D(3840.0, 2160.0));
	EXPECT_NEAR(Guide.X, 1200.0, 0.01);
	EXPECT_NEAR(Guide.Y, 720.0, 0.01);
}

TEST_F(OstrelMainMenuTest, EscapeOnTheGuideReturnsFocusToHowToPlay)
{
	FSlateApplication& Application = FSlateApplication::Get();
	ASSERT_TRUE(Menu->GuideButton);
	Application.SetKeyboardFocus(Menu->GuideButton);
	// Press and release together make the click that opens the guide, just as a player without a
	// mouse would do it.
	Application.ProcessKeyDownEvent(FKeyEvent(EKeys::Enter, FModifierKeysState(), 0, false));
	Application.ProcessKeyUpEvent(FKeyEvent(EKeys::Enter, FModifierKeysState(), 0, false));
	ASSERT_TRUE(Menu->bGuideOpen);
	EXPECT_EQ(Application.GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Menu->GuideBackButton));

	// The focused back button does not handle Escape; the menu does, on the way up.
	EXPECT_TRUE(Application.ProcessKeyDownEvent(FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false)));
	EXPECT_FALSE(Menu->bGuideOpen);
	EXPECT_EQ(Application.GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(Menu->GuideButton));
}

TEST_F(OstrelMainMenuTest, TheSettingsPageHoldsThePanelAndEscapeLeavesItFromAnyControl)
{
	// The panel is part of the tree from the start, before the settings page is opened.
	const TArray<TSharedRef<SOstrelSettingsSections>> Panels = FindWidgets<SOstrelSettingsSections>(Root.ToSharedRef(), TEXT("SOstrelSettingsSections"));
	ASSERT_EQ(Panels.Num(), 1);
	FSlateApplication& Application = FSlateApplication::Get();
	Menu->OpenSettings();
	ASSERT_TRUE(Menu->bSettingsOpen);
	const TSharedRef<SSlider> Slider = FindWidgets<SSlider>(Panels[0], TEXT("SSlider"))[0];
	// The focus is on a control deep inside the panel, so PageDown has to pass up from the slider
	// to the panel to change the section.
	Application.SetKeyboardFocus(Slider);
	EXPECT_TRUE(Application.ProcessKeyDownEvent(FKeyEvent(EKeys::PageDown, FModifierKeysState(), 0, false)));
	EXPECT_EQ(Panels[0]->GetActiveSection(), 1) << "the panel's section keys work inside the page";

	// Leaving the page ends a running microphone check.
	const TSharedRef<SOstrelMicrophoneCheck> Check = SNew(SOstrelMicrophoneCheck)
		.CaptureFactory(OstrelMicrophoneChecks::MakeFakeCaptureFactory(MakeShared<FOstrelFakeMicrophoneState>()));
	// This check stands outside the menu's tree and runs on a fake microphone. It can therefore
	// stop only if leaving the page reaches running checks by some way other than the widget tree.
	Check->OnButtonClicked();
	ASSERT_EQ(Check->GetModel().GetState(), EOstrelMicrophoneCheckState::Listening);
	// Escape also starts from the slider and must pass the panel to reach the menu.
	Application.SetKeyboardFocus(Slider);
	EXPECT_TRUE(Application.ProcessKeyDownEvent(FKeyEvent(EKeys::Escape, FModifierKeysState(), 0, false)));
	EXPECT_FALSE(Menu->bSettingsOpen);
	EXPECT_EQ(Check->GetModel().GetStopReason(), EOstrelMicrophoneStopReason::Navigation);
}

TEST_F(OstrelMainMenuTest, HostingAlwaysRefusesAndLegacyJoinsOnlyReachTheOfficialServer)
{
	// Signed in and with joining available, so a refusal below cannot come from a missing account
	// or a closed service.
	SignInWithJoiningAvailable();
	Menu->StatusMessage = TEXT("Before");
	Menu->HostGame(TEXT("My server"), 8, true);
	EXPECT_EQ(Menu->StatusMessage, TEXT("Before")) << "hosting refuses without touching the status line";

	// Without an official server configured, every legacy join ends at the official server's gate.
	GameInstance->MasterServerAddress.Empty();
	// A full address, port and password are given, yet the answer is about the official server:
	// the arguments open no other way in.
	Menu->DirectConnect(TEXT("10.0.0.5"), 7777, TEXT("secret"), FString());
	EXPECT_EQ(Menu->StatusMessage, TEXT("The official server is not configured yet. Online play is currently unavailable."));
	// Emptied so that the next check cannot pass on the text left by the one before.
	Menu->StatusMessage.Empty();
	Menu->JoinSelectedServer();
	EXPECT_EQ(Menu->StatusMessage, TEXT("The official server is not configured yet. Online play is currently unavailable."));

	// The session is reported as created successfully, and the menu refuses all the same.
	Menu->HandleCreateSessionComplete(FName(TEXT("OstrelSession")), true);
	EXPECT_EQ(Menu->StatusMessage, TEXT("Only the official dedicated server can host games."));
}

TEST_F(OstrelMainMenuTest, ATokenPassedInDoesNotBypassTheAvailabilityGate)
{
	GameInstance->bLastLoginServiceOnline = true;
	// The service answers but joining is switched off, so the gate has to hold on this flag alone,
	// even with a token in the call.
	GameInstance->bLastJoinServiceEnabled = false;
	Menu->DirectConnect(TEXT("127.0.0.1"), 17777, FString(), TEXT("override-token"));
	EXPECT_EQ(Menu->StatusMessage, TEXT("Online joining is currently unavailable. Your account remains signed in; settings are available."));
	// The refusal comes before any request is started.
	EXPECT_FALSE(GameInstance->bJoinRequestInFlight);
}

TEST_F(OstrelMainMenuTest, TheBannerFollowsOnlyTheServiceState)
{
	struct FCase
	{
		bool bChecking;
		bool bOnline;
		bool bJoinEnabled;
		const TCHAR* Banner;
	};
	// A running check wins over both flags. After that the server counts as available only when
	// the service is online and joining is enabled: either one false gives the same "unavailable"
	// text.
	const FCase Cases[] = {
		{true, true, true, TEXT("CHECKING ONLINE AVAILABILITY")},
		{false, true, true, TEXT("OFFICIAL TEST SERVER AVAILABLE")},
		{false, true, false, TEXT("ONLINE JOINING CURRENTLY UNAVAILABLE")},
		{false, false, true, TEXT("ONLINE JOINING CURRENTLY UNAVAILABLE")},
	};
	for (const FCase& Case : Cases)
	{
		GameInstance->bLoginServiceStatusRequestInFlight = Case.bChecking;
		GameInstance->bLastLoginServiceOnline = Case.bOnline;
		GameInstance->bLastJoinServiceEnabled = Case.bJoinEnabled;
		EXPECT_EQ(Menu->GetAvailabilityBannerText().ToString(), FString(Case.Banner));
	}
}

TEST_F(OstrelMainMenuTest, WithoutTheGamesGameInstanceTheMenuFallsBack)
{
	// This world gets no game instance, so the menu has to answer from its own fallbacks: level 0,
	// threat class 1 and no primary action.
	UWorld* Bare = UWorld::CreateWorld(EWorldType::Game, false);
	UOstrelMainMenu* Lonely = NewObject<UOstrelMainMenu>(Bare);
	EXPECT_EQ(Lonely->GetCurrentLevelName().ToString(), TEXT("Level 0"));
	EXPECT_EQ(Lonely->GetCurrentThreatClass(), 1);
	EXPECT_FALSE(Lonely->IsPrimaryActionEnabled());
	// With no game instance there is no server address either, so the join ends in the same
	// message as an empty address.
	Lonely->ConnectToOfficialServer(FString());
	EXPECT_EQ(Lonely->StatusMessage, TEXT("The official server is not configured yet. Online play is currently unavailable."));
	Bare->DestroyWorld(false);
}

TEST_F(OstrelMainMenuTest, ASignedInPlayerWhoRefreshesSeesTheCheckThenTheJoin)
{
	SignInWithJoiningAvailable();
	// An empty status message makes the line fall back on the player's name.
	Menu->StatusMessage.Empty();
	EXPECT_EQ(Menu->GetStatusLineText().ToString(), TEXT("Signed in as Fixture")) << "the default status line";
	EXPECT_EQ(Menu->GetAccountLineText().ToString(), TEXT("ACCOUNT  /  Fixture"));
	EXPECT_EQ(Menu->GetAccountToolTipText().ToString(), TEXT("Fixture"));
	// Only the token is removed and the name "Fixture" stays, so being signed in is decided by the
	// token alone.
	GameInstance->AuthSessionToken.Empty();
	EXPECT_EQ(Menu->GetAccountLineText().ToString(), TEXT("ACCOUNT  /  Not signed in"));
	EXPECT_EQ(Menu->GetAccountToolTipText().ToString(), TEXT("Sign in to join the official server."));
	SignInWithJoiningAvailable();
	// As if the player had just asked for a refresh. The flags still say that joining is possible,
	// but the pending check comes first and the join waits for it.
	GameInstance->bLoginServiceStatusRequestInFlight = true;
	Menu->ConnectToOfficialServer(FString());
	EXPECT_EQ(Menu->StatusMessage, TEXT("Checking online joining availability…"));
	// Waiting for the check must not cost the player the sign-in.
	EXPECT_TRUE(GameInstance->HasAuthSession());
}
} // namespace
