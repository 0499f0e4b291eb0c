// Foundation check of the chat widget that carries the voice controls: passive while closed, an open menu with the
// nearby-voice roster of same-level players within range, controller B closing it, and its send action keeping a
// refused draft and routing a cleaned one on the open channel.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "CoreUObject/Package.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/UI/OstrelChatUI.h"
#include "Slate/Input/Events.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/SEditableTextBox.h"

namespace
{
// Borrowed pointers to actors the check world owns. They stay null for a player the fixture did
// not finish.
struct FVoiceMenuPlayer
{
	AOstrelPlayerState* State = nullptr;
	AOstrelPlayer* Pawn = nullptr;
	UOstrelChat* Chat = nullptr;
};

// Three signed-in players 10 m apart along X: the first two on Level0, the third in the Poolrooms. The first is the
// local player.
class FVoiceMenuFixture
{
public:
	// Builds the players in order and the widget last, because the widget needs the first player's
	// controller and chat. A failed spawn returns early with Widget still null, which IsReady
	// reports.
	explicit FVoiceMenuFixture(const OstrelChecks::FCheckWorld& World)
	{
		LocalPlayer = NewObject<ULocalPlayer>(GetTransientPackage());
		// The raw pointer does not keep the object alive for the garbage collector, so it is
		// rooted here and released in the destructor.
		LocalPlayer->AddToRoot();
		for (int32 Index = 0; Index < 3; ++Index)
		{
			APlayerController* Controller = World.Spawn<APlayerController>();
			FVoiceMenuPlayer& Player = Players[Index];
			Player.State = World.Spawn<AOstrelPlayerState>();
			Player.Pawn = World.Spawn<AOstrelPlayer>();
			if (!Controller || !Player.State || !Player.Pawn)
			{
				return;
			}
			// Only the first controller gets the local player; the widget is later created for
			// that controller.
			if (Index == 0)
			{
				LocalController = Controller;
				LocalPlayer->PlayerController = Controller;
				Controller->SetPlayer(LocalPlayer);
			}
			Player.State->SetPlayerId(100 + Index);
			// The state was spawned on its own, so controller, state and pawn are linked by hand.
			Player.State->SetOwner(Controller);
			Controller->PlayerState = Player.State;
			Controller->Possess(Player.Pawn);
			Player.Pawn->SetPlayerState(Player.State);
			Player.Pawn->SetActorLocation(FVector(1000.0 * Index, 0.0, 100.0));
			Player.Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
			Player.State->SetAuthenticatedProfile(FString::Printf(TEXT("voice-menu-%d"), Index), FString::Printf(TEXT("Speaker %d"), Index), true);
			Player.State->SetServerProfileSnapshot(TEXT("fixture"), TEXT("fixture"), Index < 2 ? TEXT("Level0") : TEXT("Poolrooms"));
			Player.Chat = Player.State->FindComponentByClass<UOstrelChat>();
		}
		Widget = CreateWidget<UOstrelChatUI>(LocalController);
		if (Widget)
		{
			// Set before TakeWidget, so the chat is already in place when the Slate tree is built.
			Widget->Chat = Players[0].Chat;
			Tree = Widget->TakeWidget();
		}
	}
	// Runs while the check world still exists, because the test declares the world before the
	// fixture. The Slate tree goes first, then the link to the controller, and only then the root
	// reference.
	~FVoiceMenuFixture()
	{
		Tree.Reset();
		LocalPlayer->PlayerController = nullptr;
		LocalPlayer->RemoveFromRoot();
	}

	// Chat is the last thing filled in for each player, so a non-null one implies that the
	// player's controller, state and pawn were spawned as well.
	bool IsReady() const { return Widget && Players[0].Chat && Players[1].Chat && Players[2].Chat; }
	// Dereferences Chat unchecked, so it may be called only after IsReady has returned true.
	int32 HistoryOf(int32 Index) const { return Players[Index].Chat->History.Num(); }

	FVoiceMenuPlayer Players[3];
	APlayerController* LocalController = nullptr;
	ULocalPlayer* LocalPlayer = nullptr;
	UOstrelChatUI* Widget = nullptr;
	// The widget's Slate tree, held as the viewport would hold it.
	TSharedPtr<SWidget> Tree;
};

// The four steps share one widget and must run in their written order: the first leaves the menu
// open, the second needs its roster, the third closes it and the fourth reopens it.
class FVoiceMenuRun
{
public:
	// Binds a reference to the fixture's widget, so IsReady must have passed before a run is
	// constructed.
	FVoiceMenuRun(FAutomationTestBase& InCheck, FVoiceMenuFixture& InFixture) : Check(InCheck), Fixture(InFixture), Widget(*InFixture.Widget) {}

	void PassiveAndOpen();
	void RosterFollowsRange();
	void ControllerBackCloses();
	void SendAction();

private:
	bool ControlsShown() const { return Widget.ChatControls && Widget.ChatControls->GetVisibility() == EVisibility::Visible; }
	void SetDraft(const FString& Text) const { Widget.InputBox->SetText(FText::FromString(Text)); }
	FString Draft() const { return Widget.InputBox->GetText().ToString(); }

	FAutomationTestBase& Check;
	FVoiceMenuFixture& Fixture;
	UOstrelChatUI& Widget;
};

void FVoiceMenuRun::PassiveAndOpen()
{
	Check.TestTrue(TEXT("Passive chat HUD cannot intercept gameplay mouse hits"), Widget.GetVisibility() == ESlateVisibility::HitTestInvisible);
	Check.TestFalse(TEXT("Passive chat HUD cannot take keyboard focus"), Widget.IsFocusable());
	Widget.OpenChat(EOstrelChatChannel::Local);
	Check.TestTrue(TEXT("Explicitly open chat accepts menu input"), Widget.GetVisibility() == ESlateVisibility::Visible);
	Check.TestTrue(TEXT("Explicitly open chat accepts focus"), Widget.IsFocusable());
	Check.TestTrue(TEXT("Chat opening shows voice controls"), Widget.bOpen && ControlsShown());
	Check.TestEqual(TEXT("Roster contains same-level nearby player only"), Widget.RosterPlayers.Num(), 1);
	// The count is tested first so that the index is never read from an empty roster.
	Check.TestTrue(TEXT("Roster excludes local and other-level identities"),
		Widget.RosterPlayers.Num() == 1 && Widget.RosterPlayers[0].Get() == Fixture.Players[1].State);
	// Nothing has changed since the menu opened, so a second refresh must not append the same
	// player again. A missing roster box counts as 0 and fails.
	Widget.RefreshVoiceRoster();
	Check.TestEqual(TEXT("Stable roster retains one row"), Widget.VoiceRoster ? Widget.VoiceRoster->NumSlots() : 0, 1);
}

// Moves the neighbour to 40 m and back to 10 m, refreshing by hand after each move. The return
// matters beyond this step: the local message in SendAction is expected to reach that player.
void FVoiceMenuRun::RosterFollowsRange()
{
	AOstrelPlayer* Nearby = Fixture.Players[1].Pawn;
	Nearby->SetActorLocation(FVector(4000.0, 0.0, 100.0));
	Widget.RefreshVoiceRoster();
	Check.TestEqual(TEXT("Out-of-range player disappears"), Widget.RosterPlayers.Num(), 0);
	Nearby->SetActorLocation(FVector(1000.0, 0.0, 100.0));
	Widget.RefreshVoiceRoster();
	Check.TestEqual(TEXT("Returning nearby player appears"), Widget.RosterPlayers.Num(), 1);
}

void FVoiceMenuRun::ControllerBackCloses()
{
	// The key goes straight to the handler, so the result does not depend on where Slate focus
	// happens to be.
	Widget.NativeOnKeyDown(FGeometry(), FKeyEvent(EKeys::Gamepad_FaceButton_Right, FModifierKeysState(), 0, false));
	Check.TestFalse(TEXT("Controller B closes communication menu"), Widget.bOpen);
	Check.TestTrue(TEXT("Closing chat removes all HUD hit targets"), Widget.GetVisibility() == ESlateVisibility::HitTestInvisible);
	Check.TestFalse(TEXT("Closing chat removes HUD keyboard focus eligibility"), Widget.IsFocusable());
	// Tests for Collapsed directly; a negated ControlsShown would also pass when the controls do
	// not exist.
	Check.TestTrue(TEXT("Closed chat collapses voice controls"), Widget.ChatControls && Widget.ChatControls->GetVisibility() == EVisibility::Collapsed);
	Check.TestFalse(TEXT("Close returns mouse capture to gameplay"), Fixture.LocalController->ShouldShowMouseCursor());
}

// Sends three drafts: one refused, one local and one global. A successful send closes the chat, so
// it is opened again before the global one.
void FVoiceMenuRun::SendAction()
{
	Widget.OpenChat(EOstrelChatChannel::Local);
	SetDraft(FString::ChrN(281, u'a'));
	Widget.SendChatMessage();
	Check.TestTrue(TEXT("Invalid button submission keeps chat open"), Widget.bOpen);
	// The length alone is compared: all 281 letters must still be in the box.
	Check.TestEqual(TEXT("Invalid submission preserves the draft"), Draft().Len(), 281);
	Check.TestEqual(TEXT("Invalid submission never reaches history"), Fixture.HistoryOf(0), 0);

	SetDraft(TEXT("  controller local draft  "));
	Widget.SendChatMessage();
	Check.TestEqual(TEXT("Send action routes the local draft to a nearby player"), Fixture.HistoryOf(1), 1);
	const UOstrelChat& Receiver = *Fixture.Players[1].Chat;
	// The two spaces on either side must be gone. The comparison is explicitly case-sensitive
	// because FString's own equality ignores case.
	Check.TestTrue(TEXT("Send action applies message cleaning"),
		Receiver.History.Num() == 1 && Receiver.History[0].Text.Equals(TEXT("controller local draft"), ESearchCase::CaseSensitive));
	Check.TestFalse(TEXT("Successful button submission closes chat"), Widget.bOpen);
	Check.TestTrue(TEXT("Successful submission clears the draft"), Draft().IsEmpty());

	Widget.OpenChat(EOstrelChatChannel::Global);
	SetDraft(TEXT("controller global draft"));
	Widget.SendChatMessage();
	// The third player is on another level, so this message can have come only through the global
	// channel. The count of 1 also shows that the earlier local draft did not arrive there; with
	// it there would be 2.
	Check.TestEqual(TEXT("Send action respects selected global channel"), Fixture.HistoryOf(2), 1);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelVoiceMenuTest, "Ostrel.Foundation.VoiceMenu", OstrelChecks::EditorCheckFlags)

bool FOstrelVoiceMenuTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	if (!TestTrue(TEXT("Voice menu fixture world exists"), static_cast<bool>(World)))
	{
		return false;
	}
	// A possessed pawn without its authored input assets says so once per player.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, 3);
	// Possession happens inside this constructor, so the expected errors have to be registered
	// before it runs.
	FVoiceMenuFixture Fixture(World);
	if (!TestTrue(TEXT("Voice menu fixture has its players and chat widget"), Fixture.IsReady()))
	{
		return false;
	}
	FVoiceMenuRun Run(*this, Fixture);
	Run.PassiveAndOpen();
	Run.RosterFollowsRange();
	Run.ControllerBackCloses();
	Run.SendAction();
	return true;
}
