// Text chat as the foundation checks pin it: what a line may hold, the 30 m same-level Local range shared with voice,
// the send budget, who receives on each channel, who may send, and the bounded client history. Without a net driver
// the components' remote calls run in place, so the routing check reads every receiver's history directly.

#include "Automation/AutomationTest.h"
#include "CoreUObject/Package.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"

namespace
{
// Calls the text, range and budget rules directly with explicit inputs and no world or players, so
// a failure here points at a rule itself rather than at the routing built on it.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelChatPolicyTest, "Ostrel.Foundation.ChatPolicy", OstrelChecks::EditorCheckFlags)

struct FChatCheckPlayer
{
	// The struct owns none of these objects: the actors belong to the check world and the chat
	// component to its player state, so the pointers must not be used once that world is
	// destroyed.
	AOstrelPlayerState* State = nullptr;
	AOstrelPlayer* Pawn = nullptr;
	UOstrelChat* Chat = nullptr;
};

// A missing chat component counts as -1, which no real history can have, so an expectation of 0
// lines fails instead of passing as an empty history.
int32 HistoryOf(const FChatCheckPlayer& Player)
{
	return Player.Chat ? Player.Chat->History.Num() : -1;
}

// Name and account depend on the index alone, so signing the same player again with the other flag
// changes the validation and leaves the identity as it was.
void Sign(const FChatCheckPlayer& Player, int32 Index, bool bValidated)
{
	Player.State->SetAuthenticatedProfile(FString::Printf(TEXT("account%d"), Index), FString::Printf(TEXT("Player%d"), Index), bValidated);
}
} // namespace

// Three signed-in players 10 m apart along X, the first two on Level0 and the third on Run.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelChatRoutingTest, "Ostrel.Foundation.ChatRouting", OstrelChecks::EditorCheckFlags)

bool FOstrelChatPolicyTest::RunTest(const FString& Parameters)
{
	FString Clean;
	TestTrue(TEXT("Trim ordinary message"), UOstrelChat::SanitizeMessage(TEXT("  hello  "), Clean));
	TestEqual(TEXT("Trimmed value"), Clean, TEXT("hello"));
	TestFalse(TEXT("No blank messages"), UOstrelChat::SanitizeMessage(TEXT("   "), Clean));
	// A line break would let one message show as two lines, the second looking as if Admin had
	// written it.
	TestFalse(TEXT("No newlines/impersonation"), UOstrelChat::SanitizeMessage(TEXT("hi\nAdmin: hi"), Clean));
	FString Override(TEXT("hi"));
	// U+202E is the right-to-left override, which makes the text after it display reversed. It is
	// invisible, so it is appended by code instead of being typed into the literal.
	Override.AppendChar(0x202E);
	TestFalse(TEXT("No direction override"), UOstrelChat::SanitizeMessage(Override, Clean));
	TestFalse(TEXT("Bound message length"), UOstrelChat::SanitizeMessage(FString::ChrN(281, u'a'), Clean));

	const FVector Origin = FVector::ZeroVector;
	// Distances are in centimetres, so 3000 is exactly 30 m and still in range, while 3001 is out.
	TestTrue(TEXT("30m boundary included"), UOstrelChat::IsWithinLocalRange(TEXT("Level0"), Origin, TEXT("Level0"), FVector(3000.0, 0.0, 0.0)));
	TestFalse(TEXT("Beyond 30m excluded"), UOstrelChat::IsWithinLocalRange(TEXT("Level0"), Origin, TEXT("Level0"), FVector(3001.0, 0.0, 0.0)));
	TestFalse(TEXT("Overlapping different levels excluded"), UOstrelChat::IsWithinLocalRange(TEXT("Run"), Origin, TEXT("Level0"), Origin));

	// The budget takes its time as an argument, so a bare component without owner or world is
	// enough and the clock can be set freely.
	UOstrelChat* Budget = NewObject<UOstrelChat>(GetTransientPackage());
	for (int32 Send = 0; Send < 4; ++Send)
	{
		TestTrue(TEXT("Four-message burst allowed"), Budget->TryConsumeSendToken(10.0));
	}
	TestFalse(TEXT("Burst bounded"), Budget->TryConsumeSendToken(10.0));
	// Time 9 lies before the last send at 10. The send at 11 must then succeed, so a step back in
	// time may neither grant tokens nor block the later refill.
	TestFalse(TEXT("Clock reversal gives no tokens"), Budget->TryConsumeSendToken(9.0));
	TestTrue(TEXT("Budget refills"), Budget->TryConsumeSendToken(11.0));
	return true;
}

bool FOstrelChatRoutingTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	if (!TestTrue(TEXT("Chat fixture world exists"), static_cast<bool>(World)))
	{
		return false;
	}
	// A possessed pawn without its authored input assets says so once per player.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, 3);
	FChatCheckPlayer Players[3];
	for (int32 Index = 0; Index < 3; ++Index)
	{
		FChatCheckPlayer& Player = Players[Index];
		APlayerController* Controller = World.Spawn<APlayerController>();
		Player.State = World.Spawn<AOstrelPlayerState>();
		Player.Pawn = World.Spawn<AOstrelPlayer>();
		if (!TestTrue(TEXT("Chat fixture player exists"), Controller && Player.State && Player.Pawn))
		{
			return false;
		}
		Player.State->SetOwner(Controller);
		Controller->Possess(Player.Pawn);
		Player.Pawn->SetPlayerState(Player.State);
		Player.Pawn->SetActorLocation(FVector(1000.0 * Index, 0.0, 100.0));
		// Movement must be active for a player to send: the same pawn set to MOVE_None is expected
		// to be refused near the end of this check.
		Player.Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		Sign(Player, Index, true);
		Player.State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), Index < 2 ? TEXT("Level0") : TEXT("Run"));
		Player.Chat = Player.State->FindComponentByClass<UOstrelChat>();
	}
	const FChatCheckPlayer& P0 = Players[0];
	const FChatCheckPlayer& P1 = Players[1];
	const FChatCheckPlayer& P2 = Players[2];

	TestNotNull(TEXT("Voice component attached to authenticated PlayerState"), P0.State->FindComponentByClass<UOstrelVoiceChat>());
	TestTrue(TEXT("Nearby authenticated player can hear voice"), UOstrelVoiceChat::CanHear(P0.State, P1.State));
	// The third player stands 2000 units, or 20 m, from the first, well inside the range, so the
	// level name alone must exclude it.
	TestFalse(TEXT("Voice never crosses levels"), UOstrelVoiceChat::CanHear(P0.State, P2.State));
	TestFalse(TEXT("Voice has no self echo"), UOstrelVoiceChat::CanHear(P0.State, P0.State));

	P1.Pawn->SetActorLocation(FVector(3101.0, 0.0, 100.0));
	TestFalse(TEXT("Voice excluded beyond 30m"), UOstrelVoiceChat::CanHear(P0.State, P1.State));
	// Back to 10 m from the first player, because the local messages below have to reach this one.
	P1.Pawn->SetActorLocation(FVector(1000.0, 0.0, 100.0));

	Sign(P0, 0, false);
	TestFalse(TEXT("Voice rejects unvalidated sender"), UOstrelVoiceChat::CanHear(P0.State, P1.State));
	P0.Chat->ServerSend(EOstrelChatChannel::Global, TEXT("unvalidated sender"));
	TestEqual(TEXT("Names and account IDs cannot bypass database validation"), HistoryOf(P2), 0);

	// Validation is restored before the counted sends. The refused attempt must not have cost a
	// token, since four more sends have to get through below.
	Sign(P0, 0, true);
	P0.Chat->ServerSend(EOstrelChatChannel::Local, TEXT("hello nearby"));
	TestEqual(TEXT("Sender receives own local message"), HistoryOf(P0), 1);
	TestEqual(TEXT("Same-level neighbour receives"), HistoryOf(P1), 1);
	TestEqual(TEXT("Other level cannot receive local"), HistoryOf(P2), 0);
	// The text and channel are all that the sender passes in, so the name has to come from the
	// profile set by Sign. The empty check turns a missing line into a failed comparison instead
	// of an invalid array access.
	TestEqual(TEXT("Identity derived from profile"), P1.Chat->History.IsEmpty() ? FString() : P1.Chat->History[0].Sender, TEXT("Player0"));

	P0.Chat->ServerSend(EOstrelChatChannel::Global, TEXT("hello everyone"));
	TestEqual(TEXT("Global crosses levels"), HistoryOf(P2), 1);

	P1.Pawn->GetCharacterMovement()->SetMovementMode(MOVE_None);
	P0.Chat->ServerSend(EOstrelChatChannel::Local, TEXT("keep transcript while loading"));
	// The three lines are the first local message, the global one and this local one. Disabled
	// movement stops a player from sending, but not from receiving.
	TestEqual(TEXT("Validated recipient with movement temporarily disabled still receives local chat"), HistoryOf(P1), 3);
	P1.Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);

	P1.State->ClearAuthenticatedProfile();
	TestFalse(TEXT("Voice rejects revoked receiver"), UOstrelVoiceChat::CanHear(P0.State, P1.State));
	P0.Chat->ServerSend(EOstrelChatChannel::Global, TEXT("signed out excluded"));
	TestEqual(TEXT("Revoked receiver excluded"), HistoryOf(P1), 3);

	P0.Chat->ServerSend(static_cast<EOstrelChatChannel>(255), TEXT("invalid channel"));
	TestEqual(TEXT("Invalid channel cannot broadcast"), HistoryOf(P2), 2);
	// The first player has had four sends accepted by now: local, global, local, global. That is
	// the whole burst, so a send added or removed above changes what this one proves.
	P0.Chat->ServerSend(EOstrelChatChannel::Global, TEXT("flood blocked"));
	TestEqual(TEXT("Server routes cannot exceed burst limit"), HistoryOf(P2), 2);

	P0.Pawn->GetCharacterMovement()->SetMovementMode(MOVE_None);
	P0.Chat->ServerSend(EOstrelChatChannel::Global, TEXT("dead sender excluded"));
	TestEqual(TEXT("Inactive sender cannot chat"), HistoryOf(P2), 2);

	// The lines go straight to the receiving side and so bypass the send budget. With the 4
	// already held, 154 arrive in all, which must exceed MaxHistory for the trimming to be
	// exercised.
	for (int32 Line = 0; Line < 150; ++Line)
	{
		FOstrelChatMessage Message;
		Message.Channel = EOstrelChatChannel::Local;
		Message.Text = TEXT("bounded history");
		P0.Chat->ClientReceive(Message);
	}
	TestEqual(TEXT("Client history bounded"), HistoryOf(P0), UOstrelChat::MaxHistory);
	World.Destroy();
	return true;
}
