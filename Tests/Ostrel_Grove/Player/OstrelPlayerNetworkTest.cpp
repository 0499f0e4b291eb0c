// The survivor over the network: two players join the official server in one process; the first one's key presses
// on its own machine move the server's copy of its pawn, and the second player sees that pawn move.

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
using OstrelPlayerNetworkTest = FOstrelGameModeJoinTest;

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
	EXPECT_EQ(OwnPawn->LevelGenerator.Get(), ClientCopy(Generator));

	// The client's own pawn starts frozen, waiting for its arrival.
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->MovementMode, MOVE_None);
	const FVector Before = ServerPawn->GetActorLocation();

	// The second player joins; then the first one's arrival completes and it walks forward.
	AnswerJoinsAs(2, TEXT("acct-2"), TEXT("Bo"));
	APlayerController* OtherPC = JoinAndRelease(1, false);
	ASSERT_NE(OtherPC, nullptr);
	ASSERT_TRUE(RunUntil([this, ServerPawn] { return ClientCopyIn(Clients[1], ServerPawn) != nullptr; }, 5.0));
	AOstrelPlayer* SeenByOther = ClientCopyIn(Clients[1], ServerPawn);
	const FVector SeenBefore = SeenByOther->GetActorLocation();

	OwnPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	ASSERT_TRUE(OwnPawn->CanAcceptGameplayInput());
	ClientPC->InputKey(FInputKeyParams(EKeys::W, IE_Pressed, 1.0));
	RunUntil([] { return false; }, 1.0);
	EXPECT_GT(ServerPawn->GetActorLocation().X - Before.X, 100.0) << "the server's pawn follows the client's keys";
	RunUntil([SeenByOther, SeenBefore] { return SeenByOther->GetActorLocation().X - SeenBefore.X > 100.0; }, 2.0);
	EXPECT_GT(SeenByOther->GetActorLocation().X - SeenBefore.X, 100.0) << "the other player sees it move";
}
} // namespace
