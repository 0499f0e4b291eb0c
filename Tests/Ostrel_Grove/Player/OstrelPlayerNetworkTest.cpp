// The survivor over the network: two players join the official server in one process; the first one's key presses
// on its own machine move the server's copy of its pawn, and the second player sees that pawn move.

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
using OstrelPlayerNetworkTest = FOstrelGameModeJoinTest;

// Each test joins players through the fixture and compares two pawns of one player: the server's,
// from ServerController(0), and the client's own, from ClientPC->GetPawn(). Input enters on the
// client side alone, as key events or stance toggles, and the checks read the server's pawn after
// the session has had time to run. RunUntil advances the session until its condition holds or its
// time is up, so a condition that is constantly false spends the whole time given.
TEST_F(OstrelPlayerNetworkTest, AClientsKeysMoveItsPawnOnTheServerAndAnotherClientSeesIt)
{
	APlayerController* ClientPC = JoinAndRelease(0, true);
	ASSERT_NE(ClientPC, nullptr);
	AOstrelPlayer* ServerPawn = Cast<AOstrelPlayer>(ServerController(0)->GetPawn());
	ASSERT_NE(ServerPawn, nullptr) << "the game mode spawns the survivor for a joining player";
	EXPECT_TRUE(ServerPawn->GetClass()->GetName().StartsWith(TEXT("BP_OstrelPlayer"))) << "the authored survivor";
	AOstrelPlayer* OwnPawn = Cast<AOstrelPlayer>(ClientPC->GetPawn());
	ASSERT_NE(OwnPawn, nullptr);
	ASSERT_NE(OwnPawn->InputComponent, nullptr) << "the client's restart set up its input";
	// Server and client share one process, so the pawn could point at the wrong world's generator;
	// it has to be the client's copy of it.
	EXPECT_EQ(OwnPawn->LevelGenerator.Get(), ClientCopy(Generator));

	// The client's own pawn starts frozen, waiting for its arrival.
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->MovementMode, MOVE_None);
	// Taken while the client's pawn is still frozen, so the 100 units checked below are walked,
	// not part of the arrival.
	const FVector Before = ServerPawn->GetActorLocation();

	// The second player joins; then the first one's arrival completes and it walks forward.
	AnswerJoinsAs(2, TEXT("acct-2"), TEXT("Bo"));
	APlayerController* OtherPC = JoinAndRelease(1, false);
	ASSERT_NE(OtherPC, nullptr);
	// The second client gets its copy of the pawn some time after joining; without this wait the
	// pointer read next could be null.
	ASSERT_TRUE(RunUntil([this, ServerPawn] { return ClientCopyIn(Clients[1], ServerPawn) != nullptr; }, 5.0));
	AOstrelPlayer* SeenByOther = ClientCopyIn(Clients[1], ServerPawn);
	const FVector SeenBefore = SeenByOther->GetActorLocation();

	ASSERT_TRUE(RunUntil([OwnPawn] { return OwnPawn->CanAcceptGameplayInput(); }, 5.0)) << "the arrival completes";
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	ClientPC->InputKey(FInputKeyParams(EKeys::W, IE_Pressed, 1.0));
	// W is never released, so the pawn keeps walking through this second and through the wait for
	// the other player's view.
	RunUntil([] { return false; }, 1.0);
	EXPECT_GT(ServerPawn->GetActorLocation().X - Before.X, 100.0) << "the server's pawn follows the client's keys";
	RunUntil([SeenByOther, SeenBefore] { return SeenByOther->GetActorLocation().X - SeenBefore.X > 100.0; }, 2.0);
	EXPECT_GT(SeenByOther->GetActorLocation().X - SeenBefore.X, 100.0) << "the other player sees it move";
}
TEST_F(OstrelPlayerNetworkTest, APredictedRouteOfSprintAndStancesEndsWhereTheServerHasItOverABadNetwork)
{
	APlayerController* ClientPC = JoinAndRelease(0, true);
	ASSERT_NE(ClientPC, nullptr);
	AOstrelPlayer* ServerPawn = Cast<AOstrelPlayer>(ServerController(0)->GetPawn());
	AOstrelPlayer* OwnPawn = Cast<AOstrelPlayer>(ClientPC->GetPawn());
	ASSERT_NE(ServerPawn, nullptr);
	ASSERT_NE(OwnPawn, nullptr);
	// Both conditions are met before the network is made worse, so the route alone runs under
	// delay and loss.
	ASSERT_TRUE(RunUntil([OwnPawn] { return OwnPawn->CanAcceptGameplayInput() && OwnPawn->GetOstrelMovement()->GetCurrentArrivalFence().IsSet(); }, 5.0))
		<< "the client completes its arrival and learns the fence of its placement";
	FLoopbackConditions Bad;
	Bad.Delay = 0.1;
	Bad.LossRate = 0.05;
	Session.Network.SetConditions(Bad);
	const FVector Start = ServerPawn->GetActorLocation();

	auto Key = [ClientPC](const FKey& Key, EInputEvent Event) { ClientPC->InputKey(FInputKeyParams(Key, Event, 1.0)); };
	auto Walk = [this](double Seconds) { RunUntil([] { return false; }, Seconds); };
	// Sprint ahead, turn to the side crouched, then crawl prone, then stand and stop.
	Key(EKeys::W, IE_Pressed);
	Key(EKeys::LeftShift, IE_Pressed);
	Walk(1.0);
	EXPECT_TRUE(ServerPawn->bIsSprinting) << "the server took the sprint";
	Key(EKeys::LeftShift, IE_Released);
	Key(EKeys::W, IE_Released);
	Key(EKeys::D, IE_Pressed);
	OwnPawn->ToggleCrouch();
	Walk(1.0);
	EXPECT_TRUE(ServerPawn->bIsCrouched) << "the crouch wish travelled with the moves";
	OwnPawn->ToggleProne();
	Walk(1.0);
	EXPECT_TRUE(ServerPawn->bIsProne) << "the prone wish travelled with the moves";
	OwnPawn->ToggleProne();
	Key(EKeys::D, IE_Released);
	// With the keys up, the delayed moves can still arrive and both copies come to rest before
	// they are compared.
	Walk(2.0);

	// The route goes ahead and then sideways, so the distance is measured in the plane, not along
	// X.
	EXPECT_GT(FVector::Dist2D(ServerPawn->GetActorLocation(), Start), 300.0) << "the route went somewhere";
	EXPECT_FALSE(ServerPawn->bIsCrouched);
	// Height counts here too, so a stance left different on one side would also show.
	EXPECT_LT(FVector::Dist(ServerPawn->GetActorLocation(), OwnPawn->GetActorLocation()), 1.0);
}
} // namespace
