// The chat and nearby-voice panel of a signed-in local player: made and removed by the chat component, its layout as
// painted, opening and closing with the input moving to the interface and back, sending and the local refusal, the
// six newest lines, the channel switch, the position and frame-rate readouts, and the nearby-voice roster.

#include "Core/CoreGlobals.h"
#include "Core/PlatformTime.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelChatUI.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Rendering/DrawElements.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/SEditableTextBox.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/STextBlock.h"

#include <gtest/gtest.h>

namespace
{
// Ticking and painting use the same size, so painted positions can serve directly as click points
// and be compared with the screen's halves.
const FVector2D Screen(1920.0, 1080.0);

// Signs the local player in and waits for the chat component to make its widget. Tests then act on
// it along three routes: the controller's input for the keys that open chat, Slate events for the
// open panel, and direct calls for what the server would send.
class OstrelChatUITest : public FOstrelPlayerTest
{
protected:
	void SetUp() override
	{
		FOstrelPlayerTest::SetUp();
		State = Controller->GetPlayerState<AOstrelPlayerState>();
		ASSERT_NE(State, nullptr);
		State->SetAuthenticatedProfile(TEXT("acct-1"), TEXT("Ann"), true);
		State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
		Chat = State->FindComponentByClass<UOstrelChat>();
		ASSERT_NE(Chat, nullptr);
		// The component makes its view while ticking, not when the profile arrives, so the view
		// can be read only after this.
		Tick(0.6f);
		View = Chat->View;
		ASSERT_NE(View, nullptr);
	}

	void TearDown() override
	{
		// The Slate application is shared by the whole process, so focus left on this widget would
		// carry over into the next test. It is cleared while the world still exists.
		FSlateApplication::Get().ClearKeyboardFocus();
		Viewport->RemoveAllViewportWidgets();
		FOstrelPlayerTest::TearDown();
	}

	// One frame of the interface: the widget's tick, then a paint into a fresh display list.
	const FSlateWindowElementList& Frame(float DeltaSeconds = 1.0f / 60.0f)
	{
		const TSharedRef<SWidget> Root = View->TakeWidget();
		FSlateApplication::Get().TickWidgetTree(Root, Screen, FPlatformTime::Seconds(), DeltaSeconds);
		// Starting a new list also ends the use of element pointers taken from the previous frame.
		// Read what is needed from a search result before calling Frame, Shows or Click again.
		Elements = FSlateWindowElementList();
		FSlateApplication::Get().PaintWidgetTree(Root, Screen, Elements);
		return Elements;
	}

	// Paints a new frame on each call, so it reflects the present state but also moves the
	// widget's time on by a sixtieth of a second.
	bool Shows(const TCHAR* Text) { return !Frame().FindTexts(Text).IsEmpty(); }

	// Clicks the middle of the painted text.
	void Click(const TCHAR* Text)
	{
		const TArray<const FSlateDrawElement*> Found = Frame().FindTexts(Text);
		// The text has to be on screen exactly once for the target to be unambiguous. A failure
		// here leaves only this helper and the test goes on, so callers check the effect of the
		// click themselves.
		ASSERT_EQ(Found.Num(), 1) << FString(Text).ToUtf8();
		const FVector2D Point = Found[0]->Position + Found[0]->Size * 0.5;
		// The view serves as the game viewport only for the press and release, and is unregistered
		// again so that other input is routed as before.
		FSlateApplication::Get().RegisterGameViewport(View->TakeWidget());
		FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(Point, EKeys::LeftMouseButton));
		FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(Point, EKeys::LeftMouseButton));
		FSlateApplication::Get().UnregisterGameViewport();
	}

	// Sends the key to whatever holds Slate focus and tells whether it was handled. It bypasses
	// the controller, unlike PressChatKey.
	static bool PressKey(const FKey& Key) { return FSlateApplication::Get().ProcessKeyDownEvent(FKeyEvent(Key, FModifierKeysState(), 0, false)); }

	bool InputHasFocus() const
	{
		const TSharedPtr<SWidget> Focused = FSlateApplication::Get().GetKeyboardFocusedWidget();
		// The box can hand keyboard focus to the editable text inside it, so either widget counts.
		// The box itself is gone once the widget has been removed.
		return Focused && View->InputBox &&
			   (Focused.Get() == static_cast<SWidget*>(View->InputBox.Get()) || Focused.Get() == static_cast<SWidget*>(&View->InputBox->GetEditableText().Get()));
	}

	void PressChatKey(const FKey& Key)
	{
		// The parameter hides the inherited method of the same name, hence the explicit this.
		// Press and release each get a player tick, so the next press counts as a new one.
		this->Key(Key, IE_Pressed);
		Controller->PlayerTick(1.0f / 60.0f);
		this->Key(Key, IE_Released);
		Controller->PlayerTick(1.0f / 60.0f);
	}

	void AddLines(int32 Count)
	{
		for (int32 Line = 1; Line <= Count; ++Line)
		{
			FOstrelChatMessage Message;
			// Odd lines are local and even ones global, which lets the expected texts be worked
			// out from the number alone.
			Message.Channel = Line % 2 ? EOstrelChatChannel::Local : EOstrelChatChannel::Global;
			Message.Sender = TEXT("Bo");
			Message.Text = FString::Printf(TEXT("line %d"), Line);
			// Calls the receiving half directly, as if the line had come from the server, so no
			// sending rules apply.
			Chat->ClientReceive_Implementation(Message);
		}
	}

	AOstrelPlayerState* State = nullptr;
	UOstrelChat* Chat = nullptr;
	UOstrelChatUI* View = nullptr;
	FSlateWindowElementList Elements;
};

TEST_F(OstrelChatUITest, TheComponentShowsTheWidgetWhileSignedInAndRemovesItAfter)
{
	EXPECT_TRUE(View->IsInViewport());
	EXPECT_EQ(View->Chat, Chat);
	EXPECT_EQ(View->GetOwningPlayer(), Controller);
	EXPECT_FALSE(View->IsFocusable());
	EXPECT_EQ(View->GetVisibility(), ESlateVisibility::HitTestInvisible) << "closed, it ignores the mouse";
	EXPECT_EQ(View->TakeWidget()->GetVisibility(), EVisibility::HitTestInvisible);
	Tick(0.6f);
	EXPECT_EQ(Chat->View, View) << "one widget, not one per tick";

	// Gives the history something to lose; otherwise the check that it is empty after signing out
	// would prove nothing.
	AddLines(2);
	PressChatKey(EKeys::T);
	ASSERT_TRUE(View->bOpen);
	// Signing out while the entry is open is the harder case: input and cursor have to return to
	// the game before the widget goes.
	State->ClearAuthenticatedProfile();
	Tick(0.6f);
	EXPECT_EQ(Chat->View, nullptr);
	// The component has let go of the widget, but the test's own pointer still reaches the object
	// and can read what was left in it.
	EXPECT_FALSE(View->IsInViewport());
	EXPECT_FALSE(View->bOpen) << "its text entry closed first";
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_TRUE(Chat->History.IsEmpty());
	EXPECT_FALSE(View->InputBox) << "its Slate pieces went with it";
	EXPECT_TRUE(View->RosterPlayers.IsEmpty());
}

TEST_F(OstrelChatUITest, ClosedItShowsTheHintsTheNewestLinesAndThePosition)
{
	// World units are centimetres and the readout shows metres with one decimal: 1234 becomes
	// 12.3, -560 becomes -5.6 and 98 rounds to 1.0.
	Pawn->SetActorLocation(FVector(1234.0, -560.0, 98.0));
	Frame();
	EXPECT_TRUE(Shows(TEXT("T · Local (30 m)   /   Y · Global   /   View · Chat")));
	EXPECT_TRUE(Shows(TEXT("TEST POSITION · Level0")));
	EXPECT_TRUE(Shows(TEXT("X 12.3 m  /  Y -5.6 m  /  Z 1.0 m")));
	EXPECT_TRUE(Shows(TEXT("Share your level and coordinates to regroup.")));
	// The first four belong to the open panel, and the last needs the performance setting to be
	// on.
	for (const TCHAR* Hidden : {TEXT("Send"), TEXT("Close"), TEXT("Nearby voice · mute controls"), TEXT("Local · Enter to send · Esc to close"),
			 TEXT("FPS / frame time · sampling…")})
	{
		EXPECT_FALSE(Shows(Hidden)) << FString(Hidden).ToUtf8();
	}

	// The panel sits in the bottom-left corner, the readout in the top-right one.
	const TArray<const FSlateDrawElement*> Hints = Frame().FindTexts(TEXT("T · Local (30 m)   /   Y · Global   /   View · Chat"));
	ASSERT_EQ(Hints.Num(), 1);
	EXPECT_NEAR(Hints[0]->Position.X, 36.0, 0.5) << "24 of margin and 12 of padding";
	EXPECT_GT(Hints[0]->Position.Y, Screen.Y / 2.0);
	// This paints again and makes the earlier result stale, which is why the hint's position was
	// checked first.
	const TArray<const FSlateDrawElement*> Position = Frame().FindTexts(TEXT("TEST POSITION · Level0"));
	ASSERT_EQ(Position.Num(), 1);
	EXPECT_LT(Position[0]->Position.Y, 60.0);
	EXPECT_GT(Position[0]->Position.X, Screen.X / 2.0);

	State->ClearAuthenticatedProfile();
	// The frame lasts 0.3 seconds instead of a sixtieth, so a readout that refreshes at intervals
	// would have its turn.
	Frame(0.3f);
	EXPECT_FALSE(Shows(TEXT("Share your level and coordinates to regroup."))) << "no profile, no position";
}

TEST_F(OstrelChatUITest, TheHistoryShowsTheSixNewestLines)
{
	AddLines(8);
	EXPECT_EQ(View->HistoryText->GetText().ToString(),
		TEXT("[Local] Bo: line 3\n[Global] Bo: line 4\n[Local] Bo: line 5\n[Global] Bo: line 6\n[Local] Bo: line 7\n[Global] Bo: line 8\n"));
	EXPECT_TRUE(Shows(TEXT("[Global] Bo: line 8")));
	EXPECT_FALSE(Shows(TEXT("[Global] Bo: line 2")));
}

TEST_F(OstrelChatUITest, TheHistoryBoxIsShorterWhileOpen)
{
	for (int32 Line = 0; Line < 6; ++Line)
	{
		FOstrelChatMessage Message;
		Message.Sender = TEXT("Bo");
		// Forty words make a line of 240 characters, long enough for six of them to wrap and
		// overflow the box. Without the overflow there would be nothing to scroll.
		for (int32 Word = 0; Word < 40; ++Word)
		{
			Message.Text += TEXT("lorem ");
		}
		Chat->ClientReceive_Implementation(Message);
	}
	// The lines wrap at the width of the previous frame.
	Frame();
	Frame();
	EXPECT_NEAR(View->HistoryScroll->GetCachedGeometry().GetLocalSize().Y, 220.0, 0.01);
	EXPECT_GT(View->HistoryScroll->GetScrollOffset(), 0.0f) << "scrolled to the newest line";
	PressChatKey(EKeys::T);
	Frame();
	EXPECT_NEAR(View->HistoryScroll->GetCachedGeometry().GetLocalSize().Y, 160.0, 0.01);
	// Shrinking the box from 220 to 160 moves the end of the scroll range 60 further down, so
	// keeping the old offset would leave the newest line out of view.
	EXPECT_NEAR(View->HistoryScroll->GetScrollOffset(), View->HistoryScroll->GetScrollOffsetOfEnd(), 0.01) << "still at the newest line";
}

TEST_F(OstrelChatUITest, OpeningMovesInputToTheEntryAndClosingGivesItBack)
{
	// Leaves a movement request pending, so the test can tell that opening chat drops it instead
	// of letting the pawn walk on.
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0));
	PressChatKey(EKeys::T);
	ASSERT_TRUE(View->bOpen);
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Local);
	EXPECT_TRUE(Pawn->GetPendingMovementInputVector().IsNearlyZero(0.0)) << "the walk was cancelled";
	EXPECT_TRUE(View->IsFocusable());
	EXPECT_EQ(View->GetVisibility(), ESlateVisibility::Visible);
	EXPECT_EQ(View->TakeWidget()->GetVisibility(), EVisibility::Visible);
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::UIOnly);
	EXPECT_EQ(Controller->GetCurrentInputMode().WidgetToFocus, StaticCastSharedPtr<SWidget>(View->InputBox));
	EXPECT_EQ(Controller->GetCurrentInputMode().MouseLockMode, EMouseLockMode::LockInFullscreen);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
	EXPECT_TRUE(InputHasFocus());
	for (const TCHAR* Text : {TEXT("Chat does not pause the game. Stay alert."), TEXT("Send"), TEXT("Close"), TEXT("Nearby voice · mute controls"),
			 TEXT("Channel: Local (30 m) · switch to Global"), TEXT("Local · Enter to send · Esc to close")})
	{
		EXPECT_TRUE(Shows(Text)) << FString(Text).ToUtf8();
	}

	// Goes through the controller, whose chat keys are ignored while the panel is open, so the
	// channel stays Local instead of becoming Global.
	PressChatKey(EKeys::Y);
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Local) << "the keys do nothing while the cursor is out";

	// Closing throws the draft away; the entry is found empty afterwards.
	View->InputBox->SetText(FText::FromString(TEXT("draft")));
	EXPECT_TRUE(PressKey(EKeys::Escape));
	EXPECT_FALSE(View->bOpen);
	EXPECT_FALSE(View->IsFocusable());
	EXPECT_EQ(View->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Controller->GetCurrentInputMode().Kind, EInputModeKind::GameOnly);
	EXPECT_FALSE(Controller->ShouldShowMouseCursor());
	EXPECT_TRUE(View->InputBox->GetText().IsEmpty());
	EXPECT_TRUE(Shows(TEXT("Chat does not pause the game. Stay alert."))) << "the notice stays";
	EXPECT_FALSE(Shows(TEXT("Send")));
	// An unhandled key is passed on, so the closed panel must not claim Escape.
	EXPECT_FALSE(PressKey(EKeys::Escape)) << "closed, Escape is the game's";

	PressChatKey(EKeys::Y);
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Global);
	// The gamepad's right face button closes the panel just as Escape does.
	EXPECT_TRUE(PressKey(EKeys::Gamepad_FaceButton_Right));
	EXPECT_FALSE(View->bOpen);
	PressChatKey(EKeys::Gamepad_Special_Left);
	EXPECT_TRUE(View->bOpen) << "the controller's View button opens Local";
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Local);
	Click(TEXT("Close"));
	EXPECT_FALSE(View->bOpen);

	// With no movement mode the player counts as unable to act, and the key that worked above has
	// no effect.
	Pawn->GetCharacterMovement()->DisableMovement();
	PressChatKey(EKeys::T);
	EXPECT_FALSE(View->bOpen) << "a player who cannot act cannot open chat";
}

TEST_F(OstrelChatUITest, EnterSendsAValidLineAndKeepsARefusedOne)
{
	PressChatKey(EKeys::T);
	// Spaces alone leave nothing to send, so the line is refused on the client. The panel stays
	// open with the text and focus kept for correcting it.
	View->InputBox->SetText(FText::FromString(TEXT("     ")));
	EXPECT_TRUE(PressKey(EKeys::Enter));
	EXPECT_TRUE(View->bOpen);
	EXPECT_EQ(View->NoticeText->GetText().ToString(), UOstrelChatUI::LengthNotice);
	EXPECT_EQ(View->InputBox->GetText().ToString(), TEXT("     "));
	EXPECT_TRUE(InputHasFocus());
	EXPECT_TRUE(Chat->History.IsEmpty()) << "nothing left the client";
	// A refused line spends no send token.
	EXPECT_EQ(Chat->SendTokens, 4.0);

	View->InputBox->SetText(FText::FromString(TEXT("not yet")));
	// Losing focus also commits the text of an entry box, so only a commit made with Enter may
	// send.
	FSlateApplication::Get().ClearKeyboardFocus();
	EXPECT_TRUE(View->bOpen) << "losing focus commits without sending";
	EXPECT_TRUE(Chat->History.IsEmpty());
	// The Enter below reaches the entry only if it has focus again.
	FSlateApplication::Get().SetKeyboardFocus(View->InputBox);

	// No network here: the server's half runs in place and answers at once.
	View->InputBox->SetText(FText::FromString(TEXT("  hi there ")));
	EXPECT_TRUE(PressKey(EKeys::Enter));
	EXPECT_FALSE(View->bOpen);
	ASSERT_EQ(Chat->History.Num(), 1);
	// The line is trimmed at both ends before it is sent, and the sender's name comes from the
	// signed-in profile.
	EXPECT_EQ(View->HistoryText->GetText().ToString(), TEXT("[Local] Ann: hi there\n"));
	EXPECT_EQ(View->NoticeText->GetText().ToString(), TEXT("Sent. No other connected players are within 30 m on this level. Try Global."));

	PressChatKey(EKeys::Y);
	View->InputBox->SetText(FText::FromString(TEXT("by button")));
	// The button takes the same path as Enter, including closing the panel. The channel is still
	// the one the Y key chose.
	Click(TEXT("Send"));
	EXPECT_FALSE(View->bOpen);
	EXPECT_EQ(View->NoticeText->GetText().ToString(), TEXT("Sent. No other connected players are on this server."));
	EXPECT_EQ(Chat->History.Last().Channel, EOstrelChatChannel::Global);
}

TEST_F(OstrelChatUITest, TheChannelButtonSwitchesTheLabelAndTheHint)
{
	PressChatKey(EKeys::T);
	Click(TEXT("Channel: Local (30 m) · switch to Global"));
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Global);
	EXPECT_TRUE(Shows(TEXT("Channel: Global · switch to Local")));
	EXPECT_TRUE(Shows(TEXT("Global · Enter to send · Esc to close")));
	// The label names the current channel and the one a click leads to, so the text to look for
	// changes after each switch.
	Click(TEXT("Channel: Global · switch to Local"));
	EXPECT_EQ(View->Channel, EOstrelChatChannel::Local);
	EXPECT_TRUE(Shows(TEXT("Local · Enter to send · Esc to close")));
}

TEST_F(OstrelChatUITest, TheFrameRateCounterSamplesOnlyWhileSwitchedOn)
{
	// Time moves only when the test advances it, which makes the measured rate exact.
	FTestClock Clock(200.0);
	Settings->bShowPerformanceStats = true;
	// The first frame after switching on only starts the sample; a rate needs a second reading to
	// compare with.
	Frame();
	EXPECT_TRUE(Shows(TEXT("FPS / frame time · sampling…")));
	Clock.Advance(0.5);
	// The rate comes from the engine's frame counter, not from the number of paints: 30 frames in
	// 0.5 seconds are 60 per second, or 500 / 30 = 16.7 ms each.
	GFrameCounter += 30;
	Frame();
	EXPECT_TRUE(View->FrameRateSample.bValid);
	EXPECT_TRUE(Shows(TEXT("60 FPS  /  16.7 ms")));

	Settings->bShowPerformanceStats = false;
	Frame();
	EXPECT_FALSE(View->FrameRateSample.bStarted) << "switched off, the sample is reset";
	EXPECT_FALSE(Shows(TEXT("60 FPS  /  16.7 ms")));
	Settings->bShowPerformanceStats = true;
	Frame();
	EXPECT_TRUE(Shows(TEXT("FPS / frame time · sampling…"))) << "switched back on, it starts over";
}

// Two more signed-in players standing near the local one, as the server would replicate them.
class OstrelChatRosterTest : public OstrelChatUITest
{
protected:
	void SetUp() override
	{
		OstrelChatUITest::SetUp();
		State->SetPlayerId(1);
		// The higher id is added first, so a roster in order of arrival would differ from one
		// sorted by id. Both stand 3 m from the local player.
		Others[0] = AddPlayer(3, TEXT("Cy"), FVector(300.0, 0.0, 98.0));
		Others[1] = AddPlayer(2, TEXT("Bo"), FVector(-300.0, 0.0, 98.0));
		Voice = State->FindComponentByClass<UOstrelVoiceChat>();
		ASSERT_NE(Voice, nullptr);
	}

	AOstrelPlayerState* AddPlayer(int32 PlayerId, const TCHAR* Name, const FVector& Location)
	{
		AOstrelPlayerState* Other = Cast<AOstrelPlayerState>(World->SpawnActor(AOstrelPlayerState::StaticClass()));
		AOstrelPlayer* OtherPawn = SpawnPlayer(Location);
		// A function that returns a value cannot use the fatal assertions, so this records the
		// failure without stopping.
		EXPECT_TRUE(Other && OtherPawn);
		Other->SetPlayerId(PlayerId);
		Other->SetAuthenticatedProfile(FString::Printf(TEXT("acct-%d"), PlayerId), Name, true);
		// The same level as the local player's; a player on another level is left out of the
		// roster even when standing near.
		Other->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
		// Ties the pawn to its state, through which both the roster and the tests find where the
		// player stands.
		OtherPawn->SetPlayerState(Other);
		OtherPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		return Other;
	}

	// Gives null for a player without a row. The cast is there because the map's keys are pointers
	// to non-const states, and nothing is changed through it.
	TSharedPtr<SButton> MuteButtonOf(const AOstrelPlayerState* Player) const { return View->RosterMuteButtons.FindRef(const_cast<AOstrelPlayerState*>(Player)); }

	AOstrelPlayerState* Others[2] = {};
	UOstrelVoiceChat* Voice = nullptr;
};

TEST_F(OstrelChatRosterTest, NearbyPlayersAreListedByIdWithMuteButtons)
{
	// The expected text is read from the voice component, so the test does not depend on which
	// voice status applies where it runs.
	const FString VoiceStatus = Voice->GetVoiceStatusText().ToString();
	ASSERT_FALSE(VoiceStatus.IsEmpty());
	EXPECT_TRUE(Shows(*VoiceStatus)) << "the own voice status stands under the hints";
	EXPECT_TRUE(View->RosterPlayers.IsEmpty()) << "closed, no roster is kept";

	PressChatKey(EKeys::T);
	// Opening fills the roster at once, without waiting for a frame.
	ASSERT_EQ(View->RosterPlayers.Num(), 2);
	EXPECT_EQ(View->RosterPlayers[0].Get(), Others[1]) << "sorted by player id";
	EXPECT_EQ(View->RosterPlayers[1].Get(), Others[0]);
	EXPECT_TRUE(Shows(TEXT("Bo · Nearby")));
	EXPECT_TRUE(Shows(TEXT("Cy · Nearby")));
	EXPECT_EQ(Frame().FindTexts(TEXT("Mute")).Num(), 2);

	const TSharedPtr<SButton> BoButton = MuteButtonOf(Others[1]);
	ASSERT_TRUE(BoButton);
	// Two buttons are labelled Mute, so the helper that clicks a unique text cannot be used.
	// Painting first gives the button up-to-date geometry to aim at.
	Frame();
	const FVector2D Point = BoButton->GetCachedGeometry().GetAbsolutePosition() + BoButton->GetCachedGeometry().GetAbsoluteSize() * 0.5;
	FSlateApplication::Get().RegisterGameViewport(View->TakeWidget());
	FSlateApplication::Get().ProcessMouseButtonDownEvent(FPointerEvent(Point, EKeys::LeftMouseButton));
	FSlateApplication::Get().ProcessMouseButtonUpEvent(FPointerEvent(Point, EKeys::LeftMouseButton));
	FSlateApplication::Get().UnregisterGameViewport();
	EXPECT_TRUE(Voice->IsPlayerMuted(2));
	EXPECT_TRUE(Shows(TEXT("Bo · Muted")));
	EXPECT_TRUE(Shows(TEXT("Unmute")));

	View->RefreshVoiceRoster();
	// The comparison is of the widget itself: rebuilding equal rows would lose keyboard focus and
	// a press in progress.
	EXPECT_EQ(MuteButtonOf(Others[1]), BoButton) << "an unchanged list keeps its rows";
}

TEST_F(OstrelChatRosterTest, FocusFollowsTheRowPositionWhenAPlayerLeavesRange)
{
	PressChatKey(EKeys::T);
	ASSERT_EQ(View->RosterPlayers.Num(), 2);
	// Taken before the list changes, so the later checks can tell a reused row from a new one.
	const TSharedPtr<SButton> CyButton = MuteButtonOf(Others[0]);
	FSlateApplication::Get().SetKeyboardFocus(MuteButtonOf(Others[1]), EFocusCause::Navigation);

	// 3100 units are 31 m, out of range, while Cy stays 3 m away. Bo held the first row, so Cy's
	// moves up into it and takes the focus.
	Others[1]->GetPawn()->SetActorLocation(FVector(-3100.0, 0.0, 98.0));
	View->RefreshVoiceRoster();
	ASSERT_EQ(View->RosterPlayers.Num(), 1);
	EXPECT_EQ(FSlateApplication::Get().GetKeyboardFocusedWidget(), StaticCastSharedPtr<SWidget>(CyButton)) << "the row now at that position";
	EXPECT_EQ(MuteButtonOf(Others[0]), CyButton) << "the remaining row was reused";

	// Distance is unchanged here; a different level alone takes the player off the list.
	Others[0]->SetLastKnownLevelId(TEXT("Run"));
	View->RefreshVoiceRoster();
	EXPECT_TRUE(View->RosterPlayers.IsEmpty());
	EXPECT_TRUE(Shows(TEXT("No players within voice range.")));
	// With no row left to hold it, focus returns to the text entry, so keyboard and gamepad users
	// are not stranded.
	EXPECT_TRUE(InputHasFocus());
}
} // namespace
