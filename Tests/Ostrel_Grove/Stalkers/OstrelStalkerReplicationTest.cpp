#include "Ostrel_Grove/Framework/OstrelPlayerNetFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"
#include "Engine/Movement/CharacterMovementComponent.h"

using OstrelStalkerReplicationTest = FOstrelPlayerNetFixture;

// The client learns the entity's kind, layer and state; its target and timers stay on the server.
TEST_F(OstrelStalkerReplicationTest, KindLayerAndStateReachTheClient)
{
	AOstrelStalker* Stalker = ServerWorld->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), FVector(500.0, 0.0, 96.0), FRotator::ZeroRotator);
	ASSERT_NE(Stalker, nullptr);
	Stalker->EntityType = EStalkerEntityType::Partygoer;
	// On a layer without a generator the entity finds no one, so nothing but the test changes its state.
	Stalker->EntityLayerIndex = 3;
	Stalker->TargetPlayer = nullptr;
	Stalker->SetState(EStalkerState::Searching);
	Stalker->VoiceAttraction = 2.0f;
	ASSERT_TRUE(RunUntil([&] {
		const AOstrelStalker* Copy = ClientCopy(Stalker);
		return Copy && Copy->CurrentState == EStalkerState::Searching && Copy->EntityLayerIndex == 3;
	}));
	AOstrelStalker* Copy = ClientCopy(Stalker);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->EntityType, EStalkerEntityType::Partygoer);
	EXPECT_FLOAT_EQ(Copy->VoiceAttraction, 0.0f);
	EXPECT_EQ(Copy->GetController(), nullptr) << "the AI controller lives on the server";

	Stalker->SetState(EStalkerState::Ambushing);
	EXPECT_TRUE(RunUntil([&] { return Copy->CurrentState == EStalkerState::Ambushing; }));
}

// A kill freezes the victim on the server and shakes the victim's own camera on its machine.
TEST_F(OstrelStalkerReplicationTest, TheKillShakeReachesTheVictimsMachine)
{
	APawn* Victim = ServerController->GetPawn();
	ASSERT_NE(Victim, nullptr);
	AOstrelStalker* Stalker = ServerWorld->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), FVector(500.0, 0.0, 96.0), FRotator::ZeroRotator);
	ASSERT_NE(Stalker, nullptr);
	Stalker->KillCameraShake = UCameraShakeBase::StaticClass();
	Stalker->bKillInProgress = true;
	Stalker->FinishKill(Victim);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Idle);
	ASSERT_TRUE(RunUntil([this] {
		const APlayerCameraManager* Camera = ClientController->PlayerCameraManager;
		return Camera && !Camera->GetActiveShakes().IsEmpty();
	}));
	EXPECT_FLOAT_EQ(ClientController->PlayerCameraManager->GetActiveShakes()[0]->GetScale(), 2.0f);
}

// Only the server decides: a Partygoer 10 m in front of a player is beyond its shrunken sight on the server, and the
// client's copy, whose senses keep the class's 20 m, must not chase on its own.
TEST_F(OstrelStalkerReplicationTest, TheClientCopyFollowsTheServersStateRatherThanItsOwnSenses)
{
	APawn* Player = ServerController->GetPawn();
	ASSERT_NE(Player, nullptr);
	const FVector PlayerLocation = Player->GetActorLocation();
	AOstrelStalker* Stalker = ServerWorld->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), PlayerLocation + FVector(1000.0, 0.0, 0.0),
		FRotator(0.0, 180.0, 0.0));
	ASSERT_NE(Stalker, nullptr);
	Stalker->EntityType = EStalkerEntityType::Partygoer;
	Stalker->bUseNavMesh = false;
	Stalker->RoamSpeed = 0.0f;
	Stalker->GetCharacterMovement()->GravityScale = 0.0f;
	ASSERT_TRUE(RunUntil([&] { return ClientCopy(Stalker) != nullptr; }));
	AOstrelStalker* Copy = ClientCopy(Stalker);
	RunFor(2.0);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming) << "the server's Partygoer sees 6 m";
	EXPECT_EQ(Copy->CurrentState, Stalker->CurrentState);
}
