/*
 * Follows a player through the game mode on a dedicated server, from the start of play through
 * admission, release and placement to logout. A joined player is held without a pawn until
 * FinalizePlayerLogin, which needs a validated lease and an applied profile before it spawns
 * anything. An initialised generator gets the pawn placed at its start cell, or behind the leader
 * in a hallway, whereas an uninitialised one does its own placing. Logout drops the player's
 * records and writes a final snapshot if the player has a life and is not dead. A test that needs
 * a level calls SpawnGenerator before StartPlay, because the generator starts up with play.
 */
#include "Ostrel_Grove/Framework/OstrelGameModeTestFixture.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/TimerManager.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <filesystem>

// The game mode with play begun on the dedicated server: timers running, a level generator built around its start
// cell, and players that pass admission and then wait for their profile.
class OstrelGameModeTest : public FOstrelGameModeTest
{
protected:
	// The theme has to be set before play begins, since a generator without one skips its
	// start-up. Generator stays valid for the life of the test's world.
	void SpawnGenerator()
	{
		UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
		Theme->LevelId = EOstrelLevelId::Level0;
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		Generator->CurrentTheme = Theme;
	}

	// A validated player whose profile has been applied, as the progress code leaves it before the release.
	APlayerController* AdmitWithProfile(int32 Seed)
	{
		APlayerController* PC =
			JoinWithValidationReply(Seed, FFakeHttpReply::Respond(200, ValidReply(FString::Printf(TEXT("acct-%d"), Seed))));
		if (AOstrelPlayerState* PlayerState = Cast<AOstrelPlayerState>(PC->GetPlayerState()))
		{
			// FinalizePlayerLogin refuses to start a player without this snapshot, so a test
			// leaves it out by calling JoinWithValidationReply directly.
			PlayerState->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
		}
		return PC;
	}

	// The point from which the game mode is expected to drop a pawn. Half a room is added on X and
	// Y to reach the middle of the cell: with a RoomSize of 400 that is 200 each way. Z lies 90
	// above the layer's floor.
	FVector StartCellCentre() const
	{
		FVector Centre = Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
		Centre.X += Generator->RoomSize * 0.5f;
		Centre.Y += Generator->RoomSize * 0.5f;
		Centre.Z = Generator->GetLayerFloorZ(-1) + 90.0f;
		return Centre;
	}

	// Where a pawn spawned at Point stands: on the floor found within 500 units below it, else at Point.
	FVector StandingPoint(const FVector& Point, const APawn* Pawn) const
	{
		FHitResult Hit;
		const ACharacter* Character = Cast<ACharacter>(Pawn);
		// The trace ignores the pawn, which by now may stand between Point and the floor and would
		// be hit first.
		if (Character && World->LineTraceSingleByChannel(Hit, Point, Point - FVector(0.0f, 0.0f, 500.0f), ECC_WorldStatic,
							 FCollisionQueryParams(FName(TEXT("LateJoinFloor")), false, Pawn)))
		{
			// An actor's location is the middle of its capsule, so it rests half a height above
			// the floor, plus 1 to keep clear of it. A floor at 0 and a half height of 88 give 89.
			return FVector(Point.X, Point.Y, Hit.ImpactPoint.Z + Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 1.0f);
		}
		return Point;
	}

	int32 CountOperationRecords() const
	{
		const std::filesystem::path Folder = Temp.Native() / "ServerPersistence";
		int32 Count = 0;
		std::error_code Ignored;
		// With an error code the iterator of a missing folder is simply empty, so a server that
		// has written nothing counts as 0 and does not throw.
		for (const auto& Entry : std::filesystem::directory_iterator(Folder, Ignored))
		{
			Count += Entry.path().extension() == ".json" ? 1 : 0;
		}
		return Count;
	}

	AOstrelLevelGenerator* Generator = nullptr;
};

TEST_F(OstrelGameModeTest, DefaultsOfTheOfficialServer)
{
	// Reads the class defaults and not the fixture's GameMode, whose address and key SetUp has
	// overwritten.
	const AOstrelGameMode* Defaults = GetDefault<AOstrelGameMode>();
	EXPECT_EQ(Defaults->LoginDatabaseValidatePath, FString(TEXT("validate")));
	EXPECT_EQ(Defaults->LoginDatabaseProfilePath, FString(TEXT("profile")));
	EXPECT_EQ(Defaults->LoginDatabaseSavePath, FString(TEXT("save")));
	EXPECT_TRUE(Defaults->ServerPublicIPResolveURL.StartsWith(TEXT("https://")));
	EXPECT_TRUE(Defaults->bUseSeamlessTravel);
	EXPECT_FALSE(Defaults->bAllowDevelopmentTools);
	EXPECT_TRUE(Defaults->LoginDatabaseServerKey.IsEmpty());
}

TEST_F(OstrelGameModeTest, PlayOnTheDedicatedServerStartsTheWatchdogTheSnapshotsAndTheLookup)
{
	GameMode->ServerPublicIPResolveURL = TEXT("https://ip.test/");
	// Play is begun by hand because StartPlay clears the request log and would wipe out the lookup
	// counted below.
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	const FTimerManager& Timers = World->GetTimerManager();
	EXPECT_TRUE(Timers.IsTimerActive(GameMode->SessionLeaseTimerHandle));
	EXPECT_FLOAT_EQ(Timers.GetTimerRate(GameMode->SessionLeaseTimerHandle), 1.0f);
	EXPECT_TRUE(Timers.IsTimerActive(GameMode->LevelSnapshotTimerHandle));
	EXPECT_FLOAT_EQ(Timers.GetTimerRate(GameMode->LevelSnapshotTimerHandle), 10.0f);
	EXPECT_EQ(Fake->CountRequests(TEXT("GET"), TEXT("https://ip.test/")), 1);

	// The timer manager belongs to the world, so a timer left running would keep firing after the
	// game mode has ended play.
	GameMode->EndPlay(EEndPlayReason::Quit);
	EXPECT_FALSE(Timers.IsTimerActive(GameMode->SessionLeaseTimerHandle));
}

TEST_F(OstrelGameModeTest, PlayElsewhereStartsNoTimersAndWithoutAnAuthorisedAddressNoLookup)
{
	World->SetNetMode(NM_ListenServer);
	// The lookup has a condition of its own, separate from the net mode: with no authorised
	// address there is nothing to compare a result with, and the log must stay empty.
	GameMode->AuthorisedServerIP.Empty();
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();
	EXPECT_FALSE(World->GetTimerManager().IsTimerActive(GameMode->SessionLeaseTimerHandle));
	EXPECT_FALSE(World->GetTimerManager().IsTimerActive(GameMode->LevelSnapshotTimerHandle));
	EXPECT_TRUE(Fake->GetRequestLog().IsEmpty());
}

TEST_F(OstrelGameModeTest, HeldPlayerGetsNoPawnUntilItsLoginIsFinalised)
{
	StartPlay();
	APlayerController* PC = AdmitWithProfile(1);
	ASSERT_TRUE(IsHeld(PC));
	// The match starts with the first player in; it must not start the held one.
	World->Tick(LEVELTICK_All, 0.1f);
	GameMode->HandleStartingNewPlayer_Implementation(PC);
	EXPECT_EQ(PC->GetPawn(), nullptr);

	// The release both lifts the hold and starts the player, so no further call is needed to get a
	// pawn.
	GameMode->FinalizePlayerLogin(PC);
	EXPECT_FALSE(IsHeld(PC));
	EXPECT_NE(PC->GetPawn(), nullptr);
}

TEST_F(OstrelGameModeTest, PlayerWithoutAValidatedLeaseOrProfileIsNotStarted)
{
	StartPlay();
	APlayerController* NoProfile =
		JoinWithValidationReply(1, FFakeHttpReply::Respond(200, ValidReply(TEXT("acct-1"))));
	// The lease is valid here and only the profile is missing. The second player has a profile,
	// but at 35 s its lease no longer counts.
	GameMode->FinalizePlayerLogin(NoProfile);
	EXPECT_EQ(NoProfile->GetPawn(), nullptr);

	APlayerController* Lapsed = AdmitWithProfile(2);
	Clock.Advance(35.0);
	GameMode->FinalizePlayerLogin(Lapsed);
	EXPECT_EQ(Lapsed->GetPawn(), nullptr);
}

TEST_F(OstrelGameModeTest, PlacementIsOnlyTheOfficialServersBusiness)
{
	StartPlay();
	APlayerController* PC = AdmitWithProfile(1);
	// The hold is lifted by hand, so that the missing server key is the one thing left to stop the
	// start.
	GameMode->PlayersAwaitingLogin.Remove(TWeakObjectPtr<APlayerController>(PC));
	GameMode->LoginDatabaseServerKey.Empty();
	GameMode->HandleStartingNewPlayer_Implementation(PC);
	EXPECT_EQ(PC->GetPawn(), nullptr);
	GameMode->LoginDatabaseServerKey = ServerKey;
	World->SetNetMode(NM_ListenServer);
	// Off the dedicated server a validated session needs no lease, so dropping the leases leaves
	// the net mode as the reason for the refusal.
	GameMode->SessionLeases.Empty();
	GameMode->HandleStartingNewPlayer_Implementation(PC);
	EXPECT_EQ(PC->GetPawn(), nullptr);
}

TEST_F(OstrelGameModeTest, ReleasedPlayerIsPlacedOnTheStartCellFloor)
{
	SpawnGenerator();
	StartPlay();
	// These two conditions lead to placement by the game mode; a generator that is not initialised
	// takes the other path, tested further down.
	ASSERT_TRUE(Generator->IsGeneratorInitialized());
	ASSERT_FALSE(Generator->IsLocalLevelDirty());
	APlayerController* PC = AdmitWithProfile(1);
	GameMode->FinalizePlayerLogin(PC);

	APawn* Pawn = PC->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(GameMode->GetLevelGenerator(), Generator);
	// Worked out after the spawn, because the standing height depends on the capsule of the pawn
	// that was actually created.
	const FVector Expected = StandingPoint(StartCellCentre(), Pawn);
	const FVector Placed = Pawn->GetActorLocation();
	EXPECT_FLOAT_EQ(Placed.X, Expected.X);
	EXPECT_FLOAT_EQ(Placed.Y, Expected.Y);
	EXPECT_FLOAT_EQ(Placed.Z, Expected.Z);
	// The generated start room has a floor within reach: the pawn stands on it rather than at the spawn height.
	EXPECT_NE(Expected.Z, StartCellCentre().Z);
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	ASSERT_NE(Character, nullptr);
	EXPECT_EQ(Character->GetCharacterMovement()->MovementMode, MOVE_Walking);
	EXPECT_TRUE(Character->GetCharacterMovement()->Velocity.IsZero());
	EXPECT_TRUE(Generator->AllPlayerPawns.Contains(TWeakObjectPtr<APawn>(Pawn)));
}

TEST_F(OstrelGameModeTest, LateJoinerInAHallwayArrivesBehindThePlayerFurthestAlong)
{
	SpawnGenerator();
	StartPlay();
	// Switched on after the start-up, so the flag changes where players are put and not how this
	// level was built.
	Generator->bLinearHallway = true;
	APlayerController* First = AdmitWithProfile(1);
	GameMode->FinalizePlayerLogin(First);
	APawn* FirstPawn = First->GetPawn();
	ASSERT_NE(FirstPawn, nullptr);
	EXPECT_FLOAT_EQ(FirstPawn->GetActorLocation().X, StartCellCentre().X);
	EXPECT_FLOAT_EQ(FirstPawn->GetActorRotation().Yaw, 90.0f);
	EXPECT_FLOAT_EQ(First->GetControlRotation().Yaw, 90.0f);

	// The step of 120 sideways is larger than the 40 allowed below, so a second pawn left on the
	// start cell's X would fail. If the first stands at (200, 200), the leader is at (320, 2600)
	// and the newcomer must arrive at Y 2550 with X between 280 and 360.
	const FVector Ahead = FirstPawn->GetActorLocation() + FVector(120.0f, 2400.0f, 0.0f);
	FirstPawn->SetActorLocation(Ahead);
	APlayerController* Second = AdmitWithProfile(2);
	GameMode->FinalizePlayerLogin(Second);
	const APawn* SecondPawn = Second->GetPawn();
	ASSERT_NE(SecondPawn, nullptr);
	const FVector Placed = SecondPawn->GetActorLocation();
	EXPECT_FLOAT_EQ(Placed.Y, Ahead.Y - 50.0f);
	EXPECT_LE(FMath::Abs(Placed.X - Ahead.X), 40.0f);
	EXPECT_FLOAT_EQ(SecondPawn->GetActorRotation().Yaw, 90.0f);
}

TEST_F(OstrelGameModeTest, GeneratorThatIsNotInitialisedPlacesThePlayerItself)
{
	SpawnGenerator();
	// A generator without a theme skips its start-up and stays uninitialised.
	Generator->CurrentTheme = nullptr;
	StartPlay();
	ASSERT_FALSE(Generator->IsGeneratorInitialized());
	APlayerController* PC = AdmitWithProfile(1);
	GameMode->FinalizePlayerLogin(PC);
	APawn* Pawn = PC->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	// The pawn must be registered exactly once, even though both the game mode and the generator
	// take part in its arrival.
	EXPECT_EQ(Generator->AllPlayerPawns.Num(), 1);
	EXPECT_TRUE(Generator->AllPlayerPawns.Contains(TWeakObjectPtr<APawn>(Pawn)));
	EXPECT_NE(Pawn->GetActorLocation().Y, StartCellCentre().Y);
}

TEST_F(OstrelGameModeTest, LeavingForgetsThePlayerAndUnregistersItsPawn)
{
	SpawnGenerator();
	StartPlay();
	APlayerController* PC = AdmitWithProfile(1);
	GameMode->FinalizePlayerLogin(PC);
	APawn* Pawn = PC->GetPawn();
	ASSERT_NE(Pawn, nullptr);
	const TWeakObjectPtr<APlayerController> Key(PC);
	// A save revision alone does not make a snapshot, and the entry must still be gone after the
	// logout.
	GameMode->PlayerSaveRevisions.Add(Key, 3);

	GameMode->Logout(PC);
	EXPECT_FALSE(HasSession(PC));
	EXPECT_FALSE(HasLease(PC));
	EXPECT_FALSE(IsHeld(PC));
	EXPECT_FALSE(GameMode->PlayerSaveRevisions.Contains(Key));
	EXPECT_FALSE(Generator->AllPlayerPawns.Contains(TWeakObjectPtr<APawn>(Pawn)));
	// Without a life id there is no progress to keep.
	EXPECT_EQ(CountOperationRecords(), 0);
}

TEST_F(OstrelGameModeTest, LeavingAliveWritesTheFinalSnapshotButLeavingDeadDoesNot)
{
	SpawnGenerator();
	StartPlay();
	APlayerController* Alive = AdmitWithProfile(1);
	GameMode->FinalizePlayerLogin(Alive);
	APlayerController* Dead = AdmitWithProfile(2);
	GameMode->FinalizePlayerLogin(Dead);
	ASSERT_NE(Alive->GetPawn(), nullptr);
	ASSERT_NE(Dead->GetPawn(), nullptr);
	for (APlayerController* PC : {Alive, Dead})
	{
		// Both players get the same life and revision, so the mark in DeadPlayerPawns is the only
		// difference that can decide about the snapshot.
		GameMode->PlayerLifeIds.Add(TWeakObjectPtr<APlayerController>(PC), 1);
		GameMode->PlayerSaveRevisions.Add(TWeakObjectPtr<APlayerController>(PC), 1);
	}
	GameMode->DeadPlayerPawns.Add(TWeakObjectPtr<APawn>(Dead->GetPawn()));

	// The dead player leaves first, while the folder is still empty; the single record found later
	// can then only belong to the living one.
	GameMode->Logout(Dead);
	EXPECT_EQ(CountOperationRecords(), 0);
	// Logout leaves the dead pawn with its controller and keeps its mark, so a later snapshot
	// attempt would still see it as dead.
	EXPECT_TRUE(GameMode->DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(Dead->GetPawn())));
	GameMode->Logout(Alive);
	EXPECT_EQ(CountOperationRecords(), 1);
}

TEST_F(OstrelGameModeTest, LevelGeneratorIsFoundOnceAndCached)
{
	// A search that finds nothing must not be remembered, or the generator spawned on the next
	// line would never be found.
	EXPECT_EQ(GameMode->GetLevelGenerator(), nullptr);
	SpawnGenerator();
	EXPECT_EQ(GameMode->GetLevelGenerator(), Generator);
	EXPECT_EQ(GameMode->LevelGenerator.Get(), Generator);
}
