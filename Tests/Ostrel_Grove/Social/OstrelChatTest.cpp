// The player state's chat and voice components as far as the server framework needs them: the chat's initial rate
// limit, its channels, and who counts as an active chat and voice participant.

#include "CoreUObject/Enum.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelAuthenticatedPlayerSession.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Persistence/OstrelSessionLease.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/Framework/OstrelPlayerNetFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
TEST(OstrelChatTest, ANewChatReplicatesWithAFullSendBurst)
{
	const UOstrelChat* Chat = GetDefault<UOstrelChat>();
	EXPECT_TRUE(Chat->GetIsReplicated());
	EXPECT_EQ(Chat->SendTokens, 4.0);
	EXPECT_EQ(Chat->LastSendTime, -1.0);
	EXPECT_EQ(Chat->LastWaitNoticeTime, -10.0);
	EXPECT_EQ(Chat->GetComponentTickInterval(), 0.5f);
	EXPECT_EQ(Chat->View, nullptr);
	EXPECT_TRUE(Chat->History.IsEmpty());
}

TEST(OstrelChatTest, ChannelsAreLocalThenGlobal)
{
	const UEnum* Channels = StaticEnum<EOstrelChatChannel>();
	ASSERT_NE(Channels, nullptr);
	EXPECT_EQ(Channels->GetValueByNameString(TEXT("Local")), 0);
	EXPECT_EQ(Channels->GetValueByNameString(TEXT("Global")), 1);
	EXPECT_EQ(sizeof(EOstrelChatChannel), 1u);
}

// A standalone world with one fully admitted player: validated, with an account and a loaded profile, controlling a
// walking Ostrel player.
class OstrelVoiceParticipantTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		World->InitializeActorsForPlay(FURL());
		State = Cast<AOstrelPlayerState>(World->SpawnActor(AOstrelPlayerState::StaticClass()));
		Pawn = Cast<AOstrelPlayer>(World->SpawnActor(AOstrelPlayer::StaticClass()));
		ASSERT_NE(State, nullptr);
		ASSERT_NE(Pawn, nullptr);
		State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
		State->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
		Pawn->SetPlayerState(State);
		Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		Voice = State->FindComponentByClass<UOstrelVoiceChat>();
		ASSERT_NE(Voice, nullptr);
	}

	void TearDown() override
	{
		World->DestroyWorld(false);
		CollectGarbage();
	}

public:
	// Open to the table of cases below, which each break one part of the admission.
	UWorld* World = nullptr;
	AOstrelPlayerState* State = nullptr;
	AOstrelPlayer* Pawn = nullptr;
	UOstrelVoiceChat* Voice = nullptr;
};

TEST_F(OstrelVoiceParticipantTest, OnlyAFullyAdmittedPlayerWhoseGateIsOpenTakesPart)
{
	ASSERT_TRUE(UOstrelVoiceChat::IsActiveParticipant(State));

	struct FCase
	{
		const char* Name;
		std::function<void(OstrelVoiceParticipantTest&)> Break;
	};
	const FCase Cases[] = {
		{"login not validated", [](OstrelVoiceParticipantTest& T) { T.State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), false); }},
		{"no account id", [](OstrelVoiceParticipantTest& T) { T.State->SetAuthenticatedProfile(TEXT("  "), TEXT("Wanderer"), true); }},
		{"profile not loaded",
			[](OstrelVoiceParticipantTest& T)
			{
				T.State->ClearAuthenticatedProfile();
				T.State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
			}},
		{"no pawn", [](OstrelVoiceParticipantTest& T) { T.Pawn->SetPlayerState(nullptr); }},
		{"movement off", [](OstrelVoiceParticipantTest& T) { T.Pawn->GetCharacterMovement()->DisableMovement(); }},
		{"death held by the server",
			[](OstrelVoiceParticipantTest& T)
			{
				AOstrelGameMode* GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), T.World));
				ASSERT_NE(GameMode, nullptr);
				T.World->AuthorityGameMode = GameMode;
				GameMode->DeadPlayerPawns.Add(T.Pawn);
			}},
	};
	for (const FCase& Case : Cases)
	{
		TearDown();
		SetUp();
		ASSERT_TRUE(UOstrelVoiceChat::IsActiveParticipant(State)) << Case.Name;
		Case.Break(*this);
		EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(State)) << Case.Name;
		Voice->StartTransmitting();
		EXPECT_FALSE(Voice->IsPushToTalkHeld()) << Case.Name;
	}

	EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(nullptr));
	APlayerState* Plain = Cast<APlayerState>(World->SpawnActor(APlayerState::StaticClass()));
	Pawn->SetPlayerState(Plain);
	EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(Plain));
}

TEST_F(OstrelVoiceParticipantTest, TransmissionStartsForAParticipantAndAlwaysStops)
{
	Voice->StartTransmitting();
	EXPECT_TRUE(Voice->IsPushToTalkHeld());
	Voice->StopTransmitting();
	EXPECT_FALSE(Voice->IsPushToTalkHeld());

	// Losing the right to speak does not keep the microphone open: stopping needs no check.
	Voice->StartTransmitting();
	State->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), false);
	Voice->StopTransmitting();
	EXPECT_FALSE(Voice->IsPushToTalkHeld());
}

TEST_F(OstrelVoiceParticipantTest, ThePawnsFreezeStopsItsVoice)
{
	Voice->StartTransmitting();
	ASSERT_TRUE(Voice->IsPushToTalkHeld());
	Pawn->bIsSprinting = true;
	Pawn->bIsDiving = true;
	Pawn->GetCharacterMovement()->Velocity = FVector(300.0, 0.0, 0.0);

	Pawn->CancelMovementActions();

	EXPECT_FALSE(Voice->IsPushToTalkHeld());
	EXPECT_FALSE(Pawn->bIsSprinting);
	EXPECT_FALSE(Pawn->bIsDiving);
	EXPECT_EQ(Pawn->GetCharacterMovement()->Velocity, FVector::ZeroVector);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_Walking) << "the freeze leaves the movement mode alone";
}
// A joined, admitted player with a pawn on the server and its copy on the client.
class OstrelVoiceNetTest : public FOstrelPlayerNetFixture
{
protected:
	void SetUp() override
	{
		FOstrelPlayerNetFixture::SetUp();
		ServerPawn = Cast<AOstrelPlayer>(ServerWorld->SpawnActor(AOstrelPlayer::StaticClass()));
		ASSERT_NE(ServerPawn, nullptr);
		ServerController->Possess(ServerPawn);
		ServerState->SetAuthenticatedProfile(TEXT("acc-1"), TEXT("Wanderer"), true);
		ServerState->SetServerProfileSnapshot(TEXT("profile-1"), TEXT("slot-1"), TEXT("Level0"));
		ASSERT_TRUE(RunUntil([this] { return ClientCopy(ServerPawn) && ClientState->HasServerProfileSnapshot(); }));
		ClientPawn = ClientCopy(ServerPawn);
	}

	AOstrelPlayer* ServerPawn = nullptr;
	AOstrelPlayer* ClientPawn = nullptr;
};

// Push-to-talk on a client: the client's copy of the player state must know its pawn, and the pawn's gate stays
// closed until the client has a level generator.
TEST_F(OstrelVoiceNetTest, AClientSpeaksOnlyOnceItsLevelGeneratorExists)
{
	ASSERT_TRUE(RunUntil([this] { return ClientState->GetPawn() == ClientPawn; })) << "the client's player state knows its pawn";
	ClientPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	UOstrelVoiceChat* Voice = ClientState->FindComponentByClass<UOstrelVoiceChat>();
	ASSERT_NE(Voice, nullptr);

	Voice->StartTransmitting();
	EXPECT_FALSE(ClientPawn->CanAcceptGameplayInput());
	EXPECT_FALSE(Voice->IsPushToTalkHeld()) << "no generator: the client has no rooms yet";

	// Left unfinished, so its start-up (which would look for a theme and a world seed) never runs.
	FActorSpawnParameters Deferred;
	Deferred.bDeferConstruction = true;
	ClientPawn->LevelGenerator = Cast<AOstrelLevelGenerator>(
		ClientWorld->SpawnActor(AOstrelLevelGenerator::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Deferred));
	ASSERT_TRUE(ClientPawn->LevelGenerator.IsValid());
	Voice->StartTransmitting();
	EXPECT_TRUE(Voice->IsPushToTalkHeld());
}
// On the dedicated server the gate also asks the game mode: only a validated session whose lease was confirmed less
// than 35 s ago lets the player speak.
TEST_F(OstrelVoiceNetTest, OnTheServerALapsedLeaseSilencesThePlayer)
{
	ASSERT_EQ(ServerWorld->GetNetMode(), NM_DedicatedServer);
	ServerPawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	FActorSpawnParameters Deferred;
	Deferred.bDeferConstruction = true;
	AOstrelGameMode* GameMode = Cast<AOstrelGameMode>(
		ServerWorld->SpawnActor(AOstrelGameMode::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Deferred));
	ASSERT_NE(GameMode, nullptr);
	ServerWorld->AuthorityGameMode = GameMode;
	EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(ServerState)) << "no session at all";

	FOstrelAuthenticatedPlayerSession Session;
	Session.AccountId = TEXT("acc-1");
	Session.bLoginDatabaseValidated = true;
	GameMode->AuthenticatedSessions.Add(ServerController, Session);
	EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(ServerState)) << "a session without a lease is not trusted here";

	FOstrelSessionLease Lease;
	Lease.LastValidatedAtSeconds = FPlatformTime::Seconds();
	GameMode->SessionLeases.Add(ServerController, Lease);
	EXPECT_TRUE(UOstrelVoiceChat::IsActiveParticipant(ServerState));

	Clock.Advance(34.9);
	EXPECT_TRUE(UOstrelVoiceChat::IsActiveParticipant(ServerState));
	Clock.Advance(0.1);
	EXPECT_FALSE(UOstrelVoiceChat::IsActiveParticipant(ServerState));
}
} // namespace
