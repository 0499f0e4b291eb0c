#include "Engine/AI/AISenseConfig.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelStalkerTestFixture.h"

// Drains, kills and the Smiler's rules, with the fixture's pawn at the origin facing +X.
class OstrelStalkerRulesTest : public OstrelStalkerTest
{
protected:
	// The active layer has a theme of 10 m rooms, loaded for 50 m around the origin, so no Smiler stands in an
	// unloaded room.
	void SetUp() override
	{
		OstrelStalkerTest::SetUp();
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(Generator);
		Theme->RoomSize = 1000.0f;
		Generator->CurrentTheme = Theme;
		ASSERT_EQ(Generator->GetActiveLayerIndex(), 0);
		for (int32 X = -5; X <= 5; ++X)
		{
			for (int32 Y = -5; Y <= 5; ++Y)
			{
				Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0), FRoomData());
			}
		}
	}

	void Place(AActor* Actor, const FVector& Location) { Actor->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics); }

	void AddWall(const FVector& Center, const FVector& HalfExtent)
	{
		AActor* Wall = World->SpawnActor<AActor>(AActor::StaticClass(), Center, FRotator::ZeroRotator);
		UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
		Box->SetBoxExtent(HalfExtent);
		Wall->SetRootComponent(Box);
		Box->SetWorldLocation(Center);
		Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
		Box->RegisterComponent();
	}

	// One server tick of the entity with the target set, as its own tick would find it.
	void TickEntity(float DeltaSeconds = 0.1f)
	{
		Stalker->TargetPlayer = Pawn;
		Pawn->PendingSanityLoss = 0.0f;
		Stalker->Tick(DeltaSeconds);
	}
};

TEST_F(OstrelStalkerRulesTest, ProximityDrainFallsOffAndCloseRangeAddsOnlyWhenKillsNeedSanity)
{
	struct FCase
	{
		double Distance;
		bool bSanityKillOnly;
		float ExpectedLoss;
	};
	// Full 1.5 per second within 200, half at 1100, none from 2000; within the kill range 6 more while kills need
	// exhausted sanity. A Default entity never infects, whatever its infection rate.
	const FCase Cases[] = {
		{1100.0, true, 0.75f},
		{100.0, true, 1.5f + 6.0f},
		{2100.0, true, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		Stalker->bSanityKillOnly = Case.bSanityKillOnly;
		Place(Stalker, FVector(-Case.Distance, 0.0, 98.0));
		TickEntity();
		EXPECT_NEAR(Pawn->PendingSanityLoss, Case.ExpectedLoss, 1e-3) << Case.Distance;
		EXPECT_FALSE(Stalker->bKillInProgress);
	}
}

// Infection is the Partygoer's alone: at 3 m every kind but the Smiler (calm, so it drains nothing) loses 1.5 x
// (1 - 100/1800) to nearness, and only the Partygoer adds 2 x (1 - 100/600).
TEST_F(OstrelStalkerRulesTest, OnlyAPartygoerInfects)
{
	const float Nearness = 1.5f * (1.0f - 100.0f / 1800.0f);
	const float Infection = 2.0f * (1.0f - 100.0f / 600.0f);
	const struct
	{
		EStalkerEntityType Type;
		float ExpectedLoss;
	} Cases[] = {
		{EStalkerEntityType::Default, Nearness},
		{EStalkerEntityType::Smiler, 0.0f},
		{EStalkerEntityType::Shadow, Nearness},
		{EStalkerEntityType::Mimic, Nearness},
		{EStalkerEntityType::Partygoer, Nearness + Infection},
	};
	for (const auto& Case : Cases)
	{
		Stalker->EntityType = Case.Type;
		Place(Stalker, FVector(-300.0, 0.0, 98.0));
		TickEntity();
		EXPECT_NEAR(Pawn->PendingSanityLoss, Case.ExpectedLoss, 1e-3) << static_cast<int32>(Case.Type);
	}
}

TEST_F(OstrelStalkerRulesTest, AKillWaitsForExhaustedSanityFreezesTheVictimAndReleasesItAfterTheDelay)
{
	Place(Stalker, FVector(-100.0, 0.0, 98.0));
	TickEntity();
	EXPECT_FALSE(Stalker->bKillInProgress) << "sanity is left";
	Pawn->SanityFraction = 0.0f;
	TickEntity();
	EXPECT_TRUE(Stalker->bKillInProgress);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Idle);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None);
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		World->GetTimerManager().Tick(1.0f / 60.0f);
	}
	EXPECT_FALSE(Stalker->bKillInProgress);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
}

TEST_F(OstrelStalkerRulesTest, OneKillAtATimeAndNoneInTheSafeZoneOrOnAnotherLayer)
{
	Stalker->bSanityKillOnly = false;
	AOstrelPlayer* Second = AddPlayer(FVector(-200.0, 0.0, 98.0), 0);
	Place(Stalker, FVector(-100.0, 0.0, 98.0));
	TickEntity();
	EXPECT_TRUE(Stalker->bKillInProgress);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None);
	EXPECT_NE(Second->GetCharacterMovement()->MovementMode, MOVE_None);

	// The victim moves to another layer before the hand-over: it is not handed over, and the entity may kill again.
	PutOnLayer(Pawn, 1);
	World->GetTimerManager().Tick(1.0f);
	EXPECT_FALSE(Stalker->bKillInProgress);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None);
	Stalker->FinishKill(Pawn);
	EXPECT_FALSE(Stalker->bKillInProgress);
}

TEST_F(OstrelStalkerRulesTest, AnUnangeredSmilerDrainsNothingButStillKills)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Stalker->bWeepingAngelBehavior = false;
	Stalker->InfectionSanityDrain = 0.0f;
	Stalker->bSanityKillOnly = false;
	Stalker->LurkDistance = 0.0f;
	Place(Stalker, FVector(-100.0, 0.0, 98.0));
	TickEntity();
	EXPECT_TRUE(Stalker->bKillInProgress);
	EXPECT_FLOAT_EQ(Pawn->PendingSanityLoss, 0.0f);
}

TEST_F(OstrelStalkerRulesTest, AProvokedSmilerBehindAWallNeitherDrainsNorKills)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Stalker->bWeepingAngelBehavior = false;
	Stalker->InfectionSanityDrain = 0.0f;
	Stalker->bSanityKillOnly = false;
	Stalker->LurkDistance = 0.0f;
	Stalker->bSprintProvoked = true;
	Stalker->SprintProvokeTimeRemaining = 100.0f;
	Place(Stalker, FVector(-110.0, 0.0, 98.0));
	AddWall(FVector(-60.0, 0.0, 150.0), FVector(5.0, 500.0, 300.0));
	TickEntity();
	EXPECT_FALSE(Stalker->bKillInProgress);
	EXPECT_FLOAT_EQ(Pawn->PendingSanityLoss, 0.0f);
}

TEST_F(OstrelStalkerRulesTest, ASmilerDropsEveryLightOnItsFirstTick)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	for (UClass* LightClass : {UPointLightComponent::StaticClass(), USpotLightComponent::StaticClass(), URectLightComponent::StaticClass()})
	{
		USceneComponent* Light = Cast<USceneComponent>(NewObject<UObject>(Stalker, LightClass));
		Light->SetupAttachment(Stalker->GetRootComponent());
		Light->RegisterComponent();
	}
	Stalker->Tick(0.016f);
	TArray<ULightComponentBase*> Lights;
	Stalker->GetComponents(Lights);
	EXPECT_TRUE(Lights.IsEmpty());
	EXPECT_TRUE(Stalker->bUnlitApplied);
	EXPECT_FALSE(Stalker->GetMesh()->bAffectDistanceFieldLighting);
	EXPECT_FALSE(Stalker->GetMesh()->bAffectDynamicIndirectLighting);
	EXPECT_FALSE(Stalker->GetMesh()->bEmissiveLightSource);
}

TEST_F(OstrelStalkerRulesTest, AWatchedSmilerFreezesAndAnUnwatchedOneHurries)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Stalker->LurkDistance = 0.0f;
	// In front of the pawn's view: watched, though a low wall hides its feet.
	Place(Stalker, FVector(1500.0, 0.0, 98.0));
	AddWall(FVector(1000.0, 0.0, 20.0), FVector(5.0, 500.0, 60.0));
	TickEntity();
	EXPECT_TRUE(Stalker->bObserved);
	EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, 0.0f);
	// Behind the pawn: unwatched, walking at 1.8 times its roaming speed.
	Place(Stalker, FVector(-1500.0, 0.0, 98.0));
	TickEntity();
	EXPECT_FALSE(Stalker->bObserved);
	EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, 150.0f * 1.8f);
}

TEST_F(OstrelStalkerRulesTest, AProvokedSmilerClosesInByTeleportSteps)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Place(Stalker, FVector(-1800.0, 0.0, 98.0));
	Stalker->TargetPlayer = Pawn;
	Stalker->bSprintProvoked = true;
	Stalker->SprintProvokeTimeRemaining = 100.0f;
	Stalker->SetState(EStalkerState::Chasing);
	Stalker->SmilerTeleportTimer = 0.0f;
	TickEntity(0.016f);
	// Full sanity, provoked: it wants 1000 cm and steps 12 % of the 800 cm it is too far.
	EXPECT_NEAR(Stalker->GetActorLocation().X, -1800.0 + 96.0, 1.0);
	EXPECT_NEAR(Stalker->GetActorLocation().Z, Generator->GetLayerFloorZ(0) + 90.0, 1e-3);
	EXPECT_FLOAT_EQ(Stalker->SmilerTeleportTimer, 10.0f * 0.8f);
	// Unprovoked, a chasing Smiler goes back to roaming.
	Stalker->bSprintProvoked = false;
	Stalker->SprintProvokeTimeRemaining = 0.0f;
	Place(Stalker, FVector(-2500.0, 0.0, 98.0));
	TickEntity(0.016f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
}

TEST_F(OstrelStalkerRulesTest, TwoSmilersCloseTogetherDisputeOnceAndPartAfterIt)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Stalker->bWeepingAngelBehavior = false;
	Stalker->LurkDistance = 0.0f;
	AOstrelStalker* Rival = SpawnStalker(FVector(-2500.0, 500.0, 98.0));
	Rival->EntityType = EStalkerEntityType::Smiler;
	Place(Stalker, FVector(-2500.0, 0.0, 98.0));
	TickEntity();
	EXPECT_TRUE(Stalker->bInTerritorialDispute);
	EXPECT_TRUE(Rival->bInTerritorialDispute);
	EXPECT_EQ(Stalker->TerritorialRival.Get(), Rival);
	EXPECT_EQ(Rival->TerritorialRival.Get(), Stalker);
	Stalker->TerritorialDisputeTimeRemaining = 0.05f;
	TickEntity();
	EXPECT_FALSE(Stalker->bInTerritorialDispute);
	EXPECT_FLOAT_EQ(Stalker->TerritorialCooldownRemaining, 20.0f);
	EXPECT_EQ(Stalker->TerritorialRival.Get(), nullptr);
}

TEST_F(OstrelStalkerRulesTest, ASmilerRoamsToTheDarkestRoomNearby)
{
	Stalker->EntityType = EStalkerEntityType::Smiler;
	Generator->LoadedRooms.Empty();
	const auto AddRoom = [this](int32 X, int32 Y, bool bLit) {
		FRoomData Room;
		Room.GridX = X;
		Room.GridY = Y;
		if (bLit)
		{
			Room.Light = NewObject<UPointLightComponent>(Generator);
		}
		Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0), Room);
	};
	// A lit room under the entity, a dark one six rooms away and a darker-still one beyond seven rooms.
	AddRoom(1, 0, true);
	AddRoom(7, 0, false);
	AddRoom(12, 0, false);
	// Rooms are measured in the layer's own tiles.
	const double Size = Generator->GetLayerTheme(0)->RoomSize;
	const FVector Destination = Stalker->GetRoamDestination();
	EXPECT_NEAR(Destination.X, Generator->GetActorLocation().X + 7.5 * Size, 1e-3);
	EXPECT_NEAR(Destination.Z, Generator->GetLayerFloorZ(0) + 90.0, 1e-3);
	// No room on the layer: it stays where it is.
	Generator->LoadedRooms.Empty();
	EXPECT_EQ(Stalker->GetRoamDestination(), Stalker->GetActorLocation());
}

TEST_F(OstrelStalkerRulesTest, APartygoerLuresOnItsFirstHuntingTickHearsFartherAndLungesAtThoseClose)
{
	Stalker->EntityType = EStalkerEntityType::Partygoer;
	Stalker->PartygoerLureSound = NewObject<USoundWave>(Stalker);
	// No one on its layer: silent, with the senses it was built with.
	PutOnLayer(Pawn, 1);
	Stalker->TargetPlayer = nullptr;
	Stalker->Tick(0.1f);
	EXPECT_EQ(Stalker->LureAudioComponent, nullptr);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->SightRadius, 2000.0f);

	PutOnLayer(Pawn, 0);
	Place(Stalker, FVector(-1500.0, 0.0, 98.0));
	TickEntity();
	ASSERT_NE(Stalker->LureAudioComponent, nullptr);
	EXPECT_EQ(Stalker->LureAudioComponent->Sound, Stalker->PartygoerLureSound);
	EXPECT_GE(Stalker->LureSoundTimer, 6.0f);
	EXPECT_LE(Stalker->LureSoundTimer, 15.0f);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->SightRadius, 600.0f);
	EXPECT_FLOAT_EQ(Stalker->SightConfig->LoseSightRadius, 750.0f);
	EXPECT_FLOAT_EQ(Stalker->HearingConfig->HearingRange, 3500.0f);

	Stalker->SetState(EStalkerState::Roaming);
	Place(Stalker, FVector(-400.0, 0.0, 98.0));
	TickEntity(0.016f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Chasing);
	EXPECT_TRUE(Stalker->bAmbushLunging);
	EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, 800.0f);
	TickEntity(1.6f);
	EXPECT_FALSE(Stalker->bAmbushLunging);
	EXPECT_FLOAT_EQ(Stalker->GetCharacterMovement()->MaxWalkSpeed, Stalker->CurrentState == EStalkerState::Chasing ? 400.0f : 150.0f);
}

// A player the game mode already holds dead is killed only once: no second kill sequence, and its movement stays
// off, whether it died before the entity reached it or while the entity's kill was pending.
TEST_F(OstrelStalkerRulesTest, ADeadPlayerIsNoVictimAndStaysFrozen)
{
	Stalker->bSanityKillOnly = false;
	Place(Stalker, FVector(-100.0, 0.0, 98.0));
	GameMode->DeadPlayerPawns.Add(Pawn);
	Pawn->GetCharacterMovement()->DisableMovement();
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		TickEntity();
		World->GetTimerManager().Tick(0.1f);
		ASSERT_FALSE(Stalker->bKillInProgress) << Frame;
	}
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None);
	EXPECT_NE(Stalker->CurrentState, EStalkerState::Idle);

	GameMode->DeadPlayerPawns.Remove(Pawn);
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	TickEntity();
	ASSERT_TRUE(Stalker->bKillInProgress);
	GameMode->DeadPlayerPawns.Add(Pawn);
	World->GetTimerManager().Tick(1.0f);
	EXPECT_FALSE(Stalker->bKillInProgress);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_None) << "a victim that died meanwhile is not set walking";
}

// A target that is destroyed mid-chase sends the entity back to roaming.
TEST_F(OstrelStalkerRulesTest, ADestroyedTargetReturnsTheEntityToRoaming)
{
	AOstrelPlayer* Second = AddPlayer(FVector(-1500.0, 0.0, 98.0), 0);
	Stalker->TargetPlayer = Second;
	Stalker->SetState(EStalkerState::Chasing);
	Second->Destroy();
	Stalker->Tick(0.1f);
	EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
	EXPECT_NE(Stalker->TargetPlayer.Get(), Second);
}
