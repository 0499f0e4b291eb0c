// Server level travel and void recovery: fresh arrivals apart from each other, destinations in their stance, new lives
// away from the death, another level within the room budget, refusals, and pawns brought back from under the level.

#include "Ostrel_Grove/Generation/LevelGeneratorPlacementFixture.h"

#include "Core/Function.h"
#include "Core/Logging.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"
#include "Ostrel_Grove/Stalkers/OstrelChaseController.h"

#include <cstdlib>

namespace
{
// Sends pawns through the generator's travel, castle entry, checkpoint restore and void recovery,
// then checks where they stand and what the records say. SetUp gives the player a controller
// first, since arrivals begin only for controlled pawns. Most tests call TravelFresh and read back
// the position, the pawn's theme state and its arrival revision, which goes up by one with each
// arrival begun; a refusal therefore shows as an unchanged place and revision. Two derived
// fixtures start from a survivor who has already arrived: one seats a castle beside it, the other
// drops it below the level.
class LevelGeneratorTravelTest : public FLevelGeneratorPlacementTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorPlacementTest::SetUp();
		// A fixed seed makes draws through std::rand repeat from run to run, so a failing arrival
		// can be reproduced.
		std::srand(20261231);
		Generator->bWorldSeedReady = true;
		Control(Player);
	}

	// A controller for the pawn: a standalone game begins arrivals only for controlled pawns.
	APlayerController* Control(APawn* Pawn) const
	{
		APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		Controller->Possess(Pawn);
		return Controller;
	}

	AOstrelPlayer* SpawnControlledPlayer(const FVector& Location) const
	{
		AOstrelPlayer* Pawn = SpawnPlayer(Location);
		Control(Pawn);
		return Pawn;
	}

	// Gives no destination, so the generator picks the arrival cell itself. The last two arguments
	// are yaw 0 and stance 0, standing; 1 is crouching and 2 prone. Without To the pawn arrives in
	// Theme, even if it is there already.
	bool TravelFresh(APawn* Pawn, UOstrelLevelTheme* To = nullptr) const
	{
		return Generator->TravelPlayerToTheme(To ? To : Theme, Pawn, TOptional<FVector>(), 0.0f, 0);
	}

	// Horizontal distance only. Pawns stacked on one spot, such as those at Z 40000 and 40200, are
	// 0 apart, so a difference in height never passes for separation.
	static double Apart(const APawn* A, const FVector& B)
	{
		return FVector2D(A->GetActorLocation().X - B.X, A->GetActorLocation().Y - B.Y).Size();
	}

	// Returns 0 for a pawn without a record, so comparing before and after also works for one that
	// has not been in a level yet.
	uint32 Revision(const APawn* Pawn) const
	{
		const FPlayerThemeState* State = Generator->FindPlayerThemeState(Pawn);
		return State ? State->Arrival.Identity.Revision : 0;
	}

	// At the point's X/Y, walking on the floor under it (the walk keeps its small gap over the floor).
	void ExpectStandingAt(const FVector& Point) const
	{
		EXPECT_EQ(Player->GetActorLocation().X, Point.X);
		EXPECT_EQ(Player->GetActorLocation().Y, Point.Y);
		// X and Y above must match exactly, since a placement may not push the pawn aside; only
		// the height gets a tolerance, for the walking gap.
		EXPECT_NEAR(Player->GetActorLocation().Z, Point.Z, 2.5);
		EXPECT_TRUE(Movement->IsMovingOnGround());
	}

	// The distance fresh arrivals keep between players of a level.
	double Separation() const { return Theme->ArrivalSeparationCells * static_cast<double>(Theme->RoomSize); }
};

TEST_F(LevelGeneratorTravelTest, TwoPlayersJoiningTogetherArriveOnTheFloorApart)
{
	// Both stand stacked where the engine spawned them.
	AOstrelPlayer* Second = SpawnControlledPlayer(Player->GetActorLocation() + FVector(0.0, 0.0, 200.0));
	// Read from Player alone but used for both pawns below, which relies on the two starting from
	// the same count.
	const uint32 Before = Revision(Player);
	ASSERT_TRUE(TravelFresh(Player));
	ASSERT_TRUE(TravelFresh(Second));
	for (const AOstrelPlayer* Pawn : {Player, Second})
	{
		// A standing pawn's origin lies 96 above the floor plus a gap of 2. Later tests write the
		// sum as 98.
		EXPECT_NEAR(Pawn->GetActorLocation().Z, FloorZ + 96.0 + 2.0, 1e-3);
		EXPECT_TRUE(Pawn->GetCharacterMovement()->MovementMode == MOVE_Walking);
		EXPECT_EQ(Revision(Pawn), Before + 1) << "its arrival began";
		EXPECT_TRUE(Generator->TravelledPawns.Contains(TWeakObjectPtr<APawn>(const_cast<AOstrelPlayer*>(Pawn))));
		// The place of arrival must itself qualify as a checkpoint, or a player saved right after
		// arriving could not be put back there.
		EXPECT_TRUE(Generator->IsCheckpointValidForPawn(const_cast<AOstrelPlayer*>(Pawn), Pawn->GetActorLocation()));
	}
	EXPECT_GE(Apart(Player, Second->GetActorLocation()), Separation());
	EXPECT_EQ(Generator->FindLayerInfo(Theme)->ActivePlayerCount, 2);
}

TEST_F(LevelGeneratorTravelTest, WhenEveryCellNearTheStartIsTakenTheArrivalIsRefused)
{
	// Nine cells to draw from, all within the separation of the first arrival.
	Theme->ArrivalSpreadCells = 1;
	ASSERT_TRUE(TravelFresh(Player));
	// Spawned high above the level, so a refused arrival that still moved the pawn would show in
	// its location.
	AOstrelPlayer* Second = SpawnControlledPlayer(FVector(0.0, 0.0, 40000.0));
	const FVector Before = Second->GetActorLocation();
	EXPECT_FALSE(TravelFresh(Second));
	EXPECT_EQ(Second->GetActorLocation(), Before) << "nobody is moved";
	// Without a separation distance, half a room is still kept: the first arrival's own cell is never drawn again.
	Theme->ArrivalSeparationCells = 0;
	ASSERT_TRUE(TravelFresh(Second));
	const FPlayerThemeState* First = Generator->FindPlayerThemeState(Player);
	const FPlayerThemeState* Next = Generator->FindPlayerThemeState(Second);
	// Two cells are the same only if both coordinates agree, so sharing just a row or a column is
	// allowed.
	EXPECT_FALSE(First->GridX == Next->GridX && First->GridY == Next->GridY);
}

TEST_F(LevelGeneratorTravelTest, NewLivesAndReconnectsArriveFreshApartAndAwayFromTheirDeaths)
{
	AOstrelGameMode* GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
	ASSERT_NE(GameMode, nullptr);
	// Set by hand, so that code asking the world for its game mode finds this one. The theme on
	// the next line has to be in place before StartNewLifeArrival is called.
	World->AuthorityGameMode = GameMode;
	GameMode->Level0Theme = Theme;
	AOstrelPlayer* Second = SpawnControlledPlayer(Player->GetActorLocation() + FVector(0.0, 0.0, 200.0));
	ASSERT_TRUE(TravelFresh(Player));
	ASSERT_TRUE(TravelFresh(Second));
	// Both die where they stand; the database's answer starts each one's new life.
	const FVector DeathSpots[] = {Player->GetActorLocation(), Second->GetActorLocation()};
	const double Room = Theme->RoomSize;
	// Taken after the first arrivals, so the new life must add exactly one more to each pawn's
	// count.
	const uint32 Before = Revision(Player);
	GameMode->StartNewLifeArrival(Player);
	GameMode->StartNewLifeArrival(Second);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const AOstrelPlayer* Pawn = Index == 0 ? Player : Second;
		// More than two rooms away from the pawn's own death. The death spots were copied before
		// the pawns moved, so they do not follow them.
		EXPECT_GT(Apart(Pawn, DeathSpots[Index]), 2.0 * Room) << "not beside its death";
		EXPECT_EQ(Revision(Pawn), Before + 1);
		EXPECT_NEAR(Pawn->GetActorLocation().Z, FloorZ + 98.0, 1e-3);
	}
	EXPECT_GE(Apart(Player, Second->GetActorLocation()), Separation());

	// They leave and reconnect: new pawns, spawned stacked, each arrive fresh.
	const FVector LastSpots[] = {Player->GetActorLocation(), Second->GetActorLocation()};
	// Stands for leaving the game: the old pawns stay in the world but are no longer registered,
	// so the places they hold need not be avoided.
	Generator->UnregisterPlayerPawn(Player);
	Generator->UnregisterPlayerPawn(Second);
	AOstrelPlayer* Rejoined[] = {SpawnControlledPlayer(FVector(0.0, 0.0, 40000.0)), SpawnControlledPlayer(FVector(0.0, 0.0, 40200.0))};
	for (AOstrelPlayer* Pawn : Rejoined)
	{
		ASSERT_TRUE(TravelFresh(Pawn));
		for (const FVector& Death : DeathSpots)
		{
			// Each new pawn is checked against both deaths, although neither pawn was the one that
			// died.
			EXPECT_GT(Apart(Pawn, Death), 2.0 * Room);
		}
		EXPECT_NEAR(Pawn->GetActorLocation().Z, FloorZ + 98.0, 1e-3);
	}
	EXPECT_GE(Apart(Rejoined[0], Rejoined[1]->GetActorLocation()), Separation());
	// Asks only for some other spot; unlike a death, the last place a player stood at has no
	// minimum distance.
	EXPECT_GT(Apart(Rejoined[0], LastSpots[0]), 0.0) << "a fresh arrival, not the last place";
}

TEST_F(LevelGeneratorTravelTest, AFreshArrivalIntoAnotherLevelBuildsAtMostTwentyRoomsThere)
{
	ASSERT_TRUE(TravelFresh(Player));
	UOstrelLevelTheme* Elsewhere = MakeTheme(EOstrelLevelId::LevelFun);
	Elsewhere->LevelZOffset = 5000.0f;
	// Counted after the arrival in Theme, so the difference is what the second travel adds. It has
	// to be more than 0, since the player needs a floor there, and at most 20.
	const int32 RoomsBefore = Generator->LoadedRooms.Num();
	const FLogCapture Log;
	ASSERT_TRUE(TravelFresh(Player, Elsewhere));
	EXPECT_LE(Generator->LoadedRooms.Num() - RoomsBefore, 20);
	EXPECT_GT(Generator->LoadedRooms.Num() - RoomsBefore, 0);
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Player);
	ASSERT_NE(State, nullptr);
	EXPECT_EQ(State->CurrentTheme.Get(), Elsewhere);
	EXPECT_EQ(State->LayerIndex, 1);
	// The height is measured from the floor of the new layer, because FloorZ belongs to the first
	// level.
	EXPECT_NEAR(Player->GetActorLocation().Z, Generator->GetLayerFloorZ(1) + 98.0, 1e-3);
	EXPECT_EQ(Generator->GetCurrentTheme(), Elsewhere) << "the generator runs the new level";
	EXPECT_EQ(Generator->GetActiveLayerIndex(), 1);
	// The travel takes the pawn out of the old layer's count. A count left at 1 would keep an
	// empty level looking occupied.
	EXPECT_EQ(Generator->FindLayerInfo(Theme)->ActivePlayerCount, 0);
	EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("NoclipToLevel: %s -> %s (Layer 1). Only %s was teleported."), *Theme->GetName(),
		*Elsewhere->GetName(), *Player->GetName())));
}

TEST_F(LevelGeneratorTravelTest, AHallwayIsEnteredAtItsStartFacingAlongIt)
{
	UOstrelLevelTheme* Hallway = MakeTheme(EOstrelLevelId::LevelBang);
	Hallway->bLinearHallway = true;
	Hallway->LevelZOffset = -4000.0f;
	ASSERT_TRUE(TravelFresh(Player, Hallway));
	const FPlayerThemeState* State = Generator->FindPlayerThemeState(Player);
	ASSERT_NE(State, nullptr);
	EXPECT_EQ(State->CurrentTheme.Get(), Hallway);
	EXPECT_EQ(State->GridX, 0) << "the hallway's first cell";
	EXPECT_EQ(State->GridY, 0);
	EXPECT_NEAR(Player->GetActorLocation().Z, Generator->GetLayerFloorZ(State->LayerIndex) + 98.0, 1e-3);
	// Yaw 90 looks along +Y. Pawn and controller must both be turned, or the player's view would
	// not follow the way the body faces.
	EXPECT_DOUBLE_EQ(Player->GetActorRotation().Yaw, 90.0);
	EXPECT_DOUBLE_EQ(Player->GetController()->GetControlRotation().Yaw, 90.0);
	EXPECT_TRUE(Generator->FindLayerInfo(Hallway)->bInitialized);
	const AOstrelChaseController* Chase = Generator->FindLayerInfo(Hallway)->ChaseController.Get();
	ASSERT_NE(Chase, nullptr) << "the hallway runs with its chase";
	// The chase has to know its own layer, since several hallways can run at once, as a later test
	// sets up.
	EXPECT_EQ(Chase->LayerIndex, State->LayerIndex);
}

TEST_F(LevelGeneratorTravelTest, AHallwayWhoseChaseIsGoneIsNotEntered)
{
	UOstrelLevelTheme* Hallway = MakeTheme(EOstrelLevelId::LevelBang);
	Hallway->bLinearHallway = true;
	Hallway->LevelZOffset = -4000.0f;
	ASSERT_TRUE(TravelFresh(Player, Hallway));
	AOstrelPlayer* Second = SpawnControlledPlayer(FVector(0.0, 0.0, 40000.0));
	// Theme becomes the running level again, with the first player still in the hallway. A refused
	// travel that had already switched levels would then be caught by the last checks.
	ASSERT_TRUE(TravelFresh(Second));
	// The layer record stays and only its chase goes, so the refusal must come from the missing
	// chase and not from an unknown level.
	Generator->FindLayerInfo(Hallway)->ChaseController->Destroy();

	AOstrelPlayer* Third = SpawnControlledPlayer(FVector(0.0, 0.0, 30000.0));
	const FVector Before = Third->GetActorLocation();
	const uint32 Arrival = Revision(Third);
	EXPECT_FALSE(TravelFresh(Third, Hallway));
	EXPECT_EQ(Third->GetActorLocation(), Before) << "nobody is moved";
	EXPECT_EQ(Revision(Third), Arrival) << "no arrival began";
	// The count must not include the refused pawn. The one left is Player, who entered while the
	// chase was running.
	EXPECT_EQ(Generator->FindLayerInfo(Hallway)->ActivePlayerCount, 1) << "only the first survivor is in the hallway";
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme) << "the running level stays";
	EXPECT_EQ(Generator->GetActiveLayerIndex(), Generator->FindLayerInfo(Theme)->LayerIndex);
}

TEST_F(LevelGeneratorTravelTest, AnArrivalInARunningHallwayTakesThatHallwaysChasePlan)
{
	// Two hallways whose emergency doors stand at different rows.
	UOstrelLevelTheme* First = MakeTheme(EOstrelLevelId::LevelBang);
	UOstrelLevelTheme* Other = MakeTheme(EOstrelLevelId::Custom);
	for (UOstrelLevelTheme* Hallway : {First, Other})
	{
		Hallway->bLinearHallway = true;
		Hallway->EmergencyExitUnlockedChance = 0.5f;
	}
	First->LevelZOffset = -4000.0f;
	// The spacing of 50 here against 100 below, together with the different length, gives the two
	// hallways different door plans.
	First->EmergencyExitSpacing = 50.0f;
	Other->LevelZOffset = -8000.0f;
	Other->EmergencyExitSpacing = 100.0f;
	Other->HallwayLengthMeters = 800.0f;
	ASSERT_TRUE(TravelFresh(Player, First));
	AOstrelPlayer* Second = SpawnControlledPlayer(FVector(0.0, 0.0, 40000.0));
	ASSERT_TRUE(TravelFresh(Second, Other));
	const AOstrelChaseController* FirstChase = Generator->FindLayerInfo(First)->ChaseController.Get();
	const AOstrelChaseController* OtherChase = Generator->FindLayerInfo(Other)->ChaseController.Get();
	ASSERT_NE(FirstChase, nullptr);
	ASSERT_NE(OtherChase, nullptr);
	// If both plans were equal, the checks below would pass even with the wrong hallway's doors.
	ASSERT_NE(FirstChase->GetDoorStates(), OtherChase->GetDoorStates());
	// The generator holds the door plan of the running level, which is the one entered last.
	EXPECT_EQ(Generator->GetEmergencyExits(), OtherChase->GetDoorStates());

	// A third survivor joins the first hallway while the other one is the running level.
	AOstrelPlayer* Third = SpawnControlledPlayer(FVector(0.0, 0.0, 30000.0));
	ASSERT_TRUE(TravelFresh(Third, First));
	EXPECT_EQ(Generator->GetCurrentTheme(), First);
	EXPECT_EQ(Generator->GetEmergencyExits(), FirstChase->GetDoorStates());
	// Length, width and shortcut have to change together with the doors. A mix of two plans would
	// put doors at rows that do not fit the hallway.
	EXPECT_EQ(Generator->HallwayLengthTiles, FirstChase->LengthTiles);
	EXPECT_EQ(Generator->HallwayWidthTiles, FirstChase->WidthTiles);
	EXPECT_EQ(Generator->HasShortcutDoors(), FirstChase->bShortcut);
	EXPECT_EQ(Generator->GetShortcutGridY(), FirstChase->ShortcutGridY);
}

TEST_F(LevelGeneratorTravelTest, ALevelWithALongerSpawnGraceRestartsTheStalkerClock)
{
	UOstrelLevelTheme* Elsewhere = MakeTheme(EOstrelLevelId::LevelFun);
	Elsewhere->LevelZOffset = 5000.0f;
	// The clock goes back to 0 only while it is below the new level's grace: 10 of 30 restarts,
	// whereas 45 of 30 and exactly 30 of 30 keep running. With a grace of 0 nothing is below it,
	// so 5 stays 5.
	const struct
	{
		const char* Name;
		float Elapsed;
		float Grace;
		float ElapsedAfter;
	} Cases[] = {
		{"grace still running", 10.0f, 30.0f, 0.0f},
		{"grace over", 45.0f, 30.0f, 45.0f},
		{"grace exactly over", 30.0f, 30.0f, 30.0f},
		{"no grace", 5.0f, 0.0f, 5.0f},
	};
	for (const auto& Case : Cases)
	{
		// Picks the level that is not running, so that each case is a real change: Elsewhere,
		// Theme, Elsewhere, Theme.
		UOstrelLevelTheme* To = Generator->GetCurrentTheme() == Elsewhere ? Theme : Elsewhere;
		To->EntitySpawnGracePeriod = Case.Grace;
		Generator->LevelElapsedTime = Case.Elapsed;
		ASSERT_TRUE(TravelFresh(Player, To)) << Case.Name;
		// The grace is set on the theme before the travel and read from the generator's cache
		// after it, which shows that the travel refreshed the cache.
		EXPECT_FLOAT_EQ(Generator->ThemeCache.Entities.EntitySpawnGracePeriod, Case.Grace) << Case.Name;
		EXPECT_FLOAT_EQ(Generator->LevelElapsedTime, Case.ElapsedAfter) << Case.Name;
	}
	// A refused travel leaves the clock alone.
	Generator->LevelElapsedTime = 1.0f;
	// Refused because stance 1, crouching, comes without a destination.
	EXPECT_FALSE(Generator->TravelPlayerToTheme(Theme, Player, TOptional<FVector>(), 0.0f, 1));
	EXPECT_FLOAT_EQ(Generator->LevelElapsedTime, 1.0f);
}

// The castle of an outdoor level: the first player within its reach travels on.
class CastleEntryTest : public LevelGeneratorTravelTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorTravelTest::SetUp();
		// The player has to arrive first, because the castle is placed relative to where it
		// stands.
		ASSERT_TRUE(TravelFresh(Player));
		Beyond = MakeTheme(EOstrelLevelId::LevelFun);
		Beyond->LevelZOffset = 5000.0f;
		// Comes last, since it copies Beyond into the generator and reads the player's position.
		SeatCastle();
	}

	// The running level stands for an outdoor one with its castle seated beside the survivor. A travel into the level
	// applies its theme anew, which takes the castle down: seat it again after one.
	void SeatCastle()
	{
		Generator->ThemeCache.Outdoor.bOutdoorLevel = true;
		Generator->CastleExitDestination = Beyond;
		Generator->CastleMeshComponent = NewObject<UStaticMeshComponent>(Generator);
		Generator->CastleMeshComponent->SetupAttachment(Generator->GetRootComponent());
		Generator->CastleMeshComponent->RegisterComponent();
		// One unit inside the castle's reach. Stepping back 2 units along X therefore puts the
		// player one unit outside, which the out-of-reach case below uses.
		Generator->CastleMeshComponent->SetWorldLocation(Player->GetActorLocation() + FVector(Generator->CastleInteractionRadius - 1.0, 0.0, 0.0));
		// The entry check looks only at registered pawns.
		Generator->RegisterPlayerPawn(Player);
	}

	// Null for a pawn without a record, so an unknown pawn never compares equal to a level.
	UOstrelLevelTheme* ThemeOf(const APawn* Pawn) const
	{
		const FPlayerThemeState* State = Generator->FindPlayerThemeState(Pawn);
		return State ? State->CurrentTheme.Get() : nullptr;
	}

	// Where the castle leads. A travel there is recognised by this theme in the pawn's state.
	UOstrelLevelTheme* Beyond = nullptr;
};

TEST_F(CastleEntryTest, TheFirstPlayerAtTheCastleTravelsToItsDestination)
{
	// One survivor far away registered first, two at the castle.
	AOstrelPlayer* Far = SpawnControlledPlayer(FVector(0.0, 0.0, 40000.0));
	ASSERT_TRUE(TravelFresh(Far));
	AOstrelPlayer* Next = SpawnControlledPlayer(FVector(0.0, 0.0, 30000.0));
	ASSERT_TRUE(TravelFresh(Next));
	// Fixes the order in which the pawns are looked at: Far is out of reach and must be passed
	// over, Player is the first within reach, and Next comes after it.
	Generator->AllPlayerPawns = {Far, Player, Next};
	SeatCastle();
	// Can be set only once the castle has been seated again, because the position is taken from
	// the castle itself.
	Next->SetActorLocation(Generator->CastleMeshComponent->GetComponentLocation() + FVector(0.0, 400.0, 0.0));

	const FLogCapture Log;
	Generator->CheckCastleEntry();
	EXPECT_EQ(ThemeOf(Player), Beyond);
	EXPECT_NEAR(Player->GetActorLocation().Z, Generator->GetLayerFloorZ(Generator->FindLayerInfo(Beyond)->LayerIndex) + 98.0, 1e-3);
	EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("Player %s entered castle. Transitioning to %s"), *Player->GetName(), *Beyond->GetName())));
	// Next was within reach too, so only stopping after the first travel keeps it in this level.
	EXPECT_EQ(ThemeOf(Next), Theme) << "one survivor a frame";
	EXPECT_EQ(ThemeOf(Far), Theme);
}

TEST_F(CastleEntryTest, WithoutItsOwnDestinationTheCastleLeadsThroughTheLevelsFirstExit)
{
	UOstrelLevelTheme* SecondExit = MakeTheme(EOstrelLevelId::Custom);
	FOstrelThemeTransition FirstTransition;
	FirstTransition.DestinationTheme = Beyond;
	FOstrelThemeTransition SecondTransition;
	SecondTransition.DestinationTheme = SecondExit;
	// Two exits are listed, so the result shows that the first one is taken and not just any.
	Theme->PossibleTransitions = {FirstTransition, SecondTransition};
	Generator->CastleExitDestination = nullptr;
	Generator->CheckCastleEntry();
	EXPECT_EQ(ThemeOf(Player), Beyond);
}

TEST_F(CastleEntryTest, NobodyTravelsWithoutAnOutdoorCastleAndADestinationWithinReach)
{
	const FVector Before = Player->GetActorLocation();
	// Each row breaks one condition of an entry that would otherwise succeed, then restores it for
	// the next row. The row without a destination depends on Theme listing no exits, because the
	// first exit would be used instead.
	const struct
	{
		const char* Name;
		TFunction<void(AOstrelLevelGenerator&)> Change;
		TFunction<void(AOstrelLevelGenerator&)> Undo;
	} Cases[] = {
		{"an indoor level", [](AOstrelLevelGenerator& G) { G.ThemeCache.Outdoor.bOutdoorLevel = false; },
			[](AOstrelLevelGenerator& G) { G.ThemeCache.Outdoor.bOutdoorLevel = true; }},
		{"no destination", [](AOstrelLevelGenerator& G) { G.CastleExitDestination = nullptr; },
			[this](AOstrelLevelGenerator& G) { G.CastleExitDestination = Beyond; }},
		{"out of reach", [this](AOstrelLevelGenerator&) { Player->SetActorLocation(Player->GetActorLocation() - FVector(2.0, 0.0, 0.0)); },
			[this, Before](AOstrelLevelGenerator&) { Player->SetActorLocation(Before); }},
		{"not registered", [this](AOstrelLevelGenerator& G) { G.UnregisterPlayerPawn(Player); },
			[this](AOstrelLevelGenerator& G) { G.RegisterPlayerPawn(Player); }},
	};
	for (const auto& Case : Cases)
	{
		Case.Change(*Generator);
		Generator->CheckCastleEntry();
		EXPECT_EQ(Generator->GetCurrentTheme(), Theme) << Case.Name;
		Case.Undo(*Generator);
	}
	// Confirms that the player is back in reach, so the last check differs from a successful entry
	// only by the destroyed castle.
	EXPECT_EQ(Player->GetActorLocation(), Before);
	// A castle taken down leads nowhere.
	Generator->CastleMeshComponent->DestroyComponent();
	// Nothing here clears the generator's pointer to the castle, so the check has to notice a
	// destroyed component as well as a null one.
	Generator->CheckCastleEntry();
	EXPECT_EQ(ThemeOf(Player), Theme);
}

TEST_F(LevelGeneratorTravelTest, ADestinationIsReachedInItsStanceAndFacing)
{
	const FVector Point = RoomPoint(2, 0.0);
	// The underside of the box is 90 above the floor: its centre is at 110 and it reaches 20 down.
	// A prone pawn, 68 tall, fits below it, but a standing one of 192 does not, so the travel must
	// test the space in the requested stance.
	AddForeignBox(FVector(Point.X, Point.Y, FloorZ + 90.0 + 20.0), FVector(60.0, 60.0, 20.0));
	const uint32 Before = Revision(Player);
	ASSERT_TRUE(Generator->TravelPlayerToTheme(Theme, Player, Point, 45.0f, 2));
	ExpectStandingAt(Point);
	EXPECT_TRUE(Player->bIsProne);
	EXPECT_DOUBLE_EQ(Player->GetActorRotation().Yaw, 45.0);
	// The controller has to be turned as well as the pawn, so that the view starts in the
	// requested direction.
	EXPECT_DOUBLE_EQ(Player->GetController()->GetControlRotation().Yaw, 45.0);
	EXPECT_EQ(Revision(Player), Before + 1);
}

TEST_F(LevelGeneratorTravelTest, RefusedTravelsMoveNobody)
{
	const FVector Before = Player->GetActorLocation();
	const uint32 Arrival = Revision(Player);
	// Level0 with a room size of 1 is refused for its size alone; the theme is otherwise made like
	// the others.
	UOstrelLevelTheme* Broken = MakeTheme(EOstrelLevelId::Level0);
	Broken->RoomSize = 1.0f;
	UOstrelLevelTheme* Empty = MakeTheme(EOstrelLevelId::LevelBang);
	Empty->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	Empty->AuthoredCells.Empty();
	struct FCase
	{
		const char* Name;
		UOstrelLevelTheme* To;
		TOptional<FVector> Destination;
		uint8 Stance;
	};
	// The refusals cover the level, the stance and the place. Stances run from 0 to 2, so 3 is out
	// of range. Crouching needs a known destination, and a point 900 above the floor has nothing
	// to stand on.
	const FCase Cases[] = {
		{"no theme", nullptr, TOptional<FVector>(), 0},
		{"a room size of 1", Broken, TOptional<FVector>(), 0},
		{"crouching without a destination", Theme, TOptional<FVector>(), 1},
		{"no such stance", Theme, RoomPoint(0), 3},
		{"a destination in the air", Theme, RoomPoint(0, 900.0), 0},
		{"a static level without authored cells", Empty, TOptional<FVector>(), 0},
	};
	// One pawn goes through the cases in turn, so a single refusal that moved it or began an
	// arrival would also fail the cases after it.
	for (const FCase& Case : Cases)
	{
		EXPECT_FALSE(Generator->TravelPlayerToTheme(Case.To, Player, Case.Destination, 0.0f, Case.Stance)) << Case.Name;
		EXPECT_EQ(Player->GetActorLocation(), Before) << Case.Name;
		EXPECT_EQ(Revision(Player), Arrival) << Case.Name << ": no arrival began";
		EXPECT_EQ(Generator->GetCurrentTheme(), Theme) << Case.Name << ": the running level stays";
	}
	// The same stance is accepted once a place is given, so the earlier refusal was about the
	// missing destination.
	EXPECT_TRUE(Generator->TravelPlayerToTheme(Theme, Player, RoomPoint(1), 0.0f, 1)) << "crouching with a destination";
}

TEST_F(LevelGeneratorTravelTest, ARefusedArrivalStartFreezesThePawnAndSendsThePlayerBack)
{
	const APlayerController* Controller = Cast<APlayerController>(Player->GetController());
	ASSERT_NE(Controller, nullptr);
	// Starts from walking, so that the stopped movement found below is an effect of the call.
	Movement->SetMovementMode(MOVE_Walking);
	// A pawn with no level on record cannot begin an arrival.
	Generator->PlayerThemeStates.Empty();
	// The caller's reason must reach the log unchanged, so two different texts are tried.
	for (const TCHAR* Reason : {TEXT("Your online arrival could not be synchronized. Please reconnect."),
			 TEXT("Your online recovery could not be synchronized. Please reconnect.")})
	{
		const FLogCapture Log;
		EXPECT_FALSE(Generator->BeginArrivalOrReturnToMenu(Player, *Theme, Reason));
		EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("%s returns to the main menu: %s"), *Controller->GetName(), Reason)));
		// Movement and gravity are both switched off, which keeps the pawn from falling or walking
		// on while its player is sent back.
		EXPECT_TRUE(Movement->MovementMode == MOVE_None);
		EXPECT_EQ(Movement->GravityScale, 0.0f);
	}
}

TEST_F(LevelGeneratorTravelTest, ACheckpointOfThisWorldWithinReachIsRestored)
{
	FOstrelStanceCheckpoint Checkpoint;
	Checkpoint.WorldSeed = Generator->WorldSeed;
	const FVector Point = RoomPoint(0, 0.0);
	Checkpoint.X = Point.X;
	Checkpoint.Y = Point.Y;
	Checkpoint.Z = Point.Z;
	// Differs from the default facing of 0, so a restore that ignored the yaw would be noticed.
	Checkpoint.Yaw = -90.0;
	Checkpoint.RoomSize = Theme->RoomSize;
	// Makes sure that the two refusals below come from the one field changed in each copy and not
	// from a malformed checkpoint.
	ASSERT_TRUE(Checkpoint.IsValid());

	FOstrelStanceCheckpoint OtherWorld = Checkpoint;
	OtherWorld.WorldSeed = Checkpoint.WorldSeed + 1;
	EXPECT_FALSE(Generator->RestorePlayerCheckpoint(Theme, Player, OtherWorld));
	FOstrelStanceCheckpoint TooDeep = Checkpoint;
	// At 2001 under the floor the point counts as out of reach, although the seed and the room
	// size still match.
	TooDeep.Z = FloorZ - 2001.0;
	const uint32 Arrival = Revision(Player);
	EXPECT_FALSE(Generator->RestorePlayerCheckpoint(Theme, Player, TooDeep));
	// A refusal has to come before the arrival begins, so the count stands still. The restore that
	// follows then starts from an untouched pawn.
	EXPECT_EQ(Revision(Player), Arrival);

	ASSERT_TRUE(Generator->RestorePlayerCheckpoint(Theme, Player, Checkpoint));
	ExpectStandingAt(Point);
	EXPECT_DOUBLE_EQ(Player->GetActorRotation().Yaw, -90.0);
}

// Void recovery of a survivor who arrived in the level.
class VoidRecoveryTest : public LevelGeneratorTravelTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorTravelTest::SetUp();
		// Recovery needs a level on record to bring the pawn back to, and this arrival provides
		// it.
		ASSERT_TRUE(TravelFresh(Player));
		Arrived = Player->GetActorLocation();
		Arrival = Revision(Player);
	}
	// Puts the pawn's origin Depth below the level's lowest floor, straight under the place of
	// arrival. The mode has to be falling, because a pawn whose movement is stopped is not
	// recovered.
	void Fall(double Depth)
	{
		Player->SetActorLocation(FVector(Arrived.X, Arrived.Y, Generator->GetThemeFloorZ(Theme) - Depth));
		Movement->SetMovementMode(MOVE_Falling);
	}
	FVector Arrived;
	// The count after the first arrival; a recovery has to bring it to one more.
	uint32 Arrival = 0;
};

TEST_F(VoidRecoveryTest, TheVoidStartsMoreThan500BelowTheLowestFloor)
{
	const double Lowest = Generator->GetThemeFloorZ(Theme);
	// The limit is exclusive: exactly 500 below is still part of the level and 501 is not. The
	// falls further down test the same edge through the pawn.
	EXPECT_FALSE(Generator->IsInVoid(Theme, Lowest - 500.0));
	EXPECT_TRUE(Generator->IsInVoid(Theme, Lowest - 501.0));
	// Without a theme there is no floor to measure from, so no depth counts as the void.
	EXPECT_FALSE(Generator->IsInVoid(nullptr, -1.0e9));
	Fall(500.0);
	EXPECT_FALSE(Generator->RecoverPawnFromVoid(Player));
	Fall(501.0);
	EXPECT_TRUE(Generator->RecoverPawnFromVoid(Player));
}

TEST_F(VoidRecoveryTest, AFallenPawnComesBackUpOnItsFloorAndArrivesAgain)
{
	Fall(3000.0);
	const FLogCapture Log;
	Generator->RecoverPawnsFromVoid();
	EXPECT_NEAR(Player->GetActorLocation().X, Arrived.X, 1e-6) << "at the same X/Y over solid floor";
	EXPECT_NEAR(Player->GetActorLocation().Y, Arrived.Y, 1e-6);
	EXPECT_NEAR(Player->GetActorLocation().Z, FloorZ + 96.0 + 2.0, 1e-3);
	EXPECT_EQ(Revision(Player), Arrival + 1) << "its arrival began again";
	EXPECT_TRUE(Log.Contains(FString::Printf(TEXT("Void recovery: %s remains in layer 0."), *Player->GetName())));
	// The recovery has to end above the limit, or the same pawn would be recovered again at the
	// next check.
	EXPECT_FALSE(Generator->RecoverPawnFromVoid(Player)) << "no longer in the void";
}

TEST_F(VoidRecoveryTest, AProneSurvivorComesBackProne)
{
	// Arrived is 98 above the floor. Lying down lowers the pawn's origin from 96 to 34, a
	// difference of 62, so this places it at 36: 34 plus the gap of 2.
	ASSERT_TRUE(Movement->ServerPlaceWithStance(2, Arrived - FVector(0.0, 0.0, 62.0), FRotator::ZeroRotator));
	Fall(2000.0);
	ASSERT_TRUE(Generator->RecoverPawnFromVoid(Player));
	// Coming back standing would be wrong even on open floor, since the space above the spot may
	// only be high enough for a prone pawn.
	EXPECT_TRUE(Player->bIsProne);
	EXPECT_NEAR(Player->GetActorLocation().Z, FloorZ + 34.0 + 2.0, 1e-3);
}

TEST_F(VoidRecoveryTest, TheDeadAndTheStoppedAreLeftAlone)
{
	AOstrelGameMode* GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
	ASSERT_NE(GameMode, nullptr);
	World->AuthorityGameMode = GameMode;
	Fall(3000.0);
	// The pawn stays at the same depth through the whole test; only its state changes, so each
	// refusal has a single cause.
	GameMode->DeadPlayerPawns.Add(Player);
	EXPECT_FALSE(Generator->RecoverPawnFromVoid(Player));
	GameMode->DeadPlayerPawns.Empty();
	Movement->DisableMovement();
	EXPECT_FALSE(Generator->RecoverPawnFromVoid(Player));
	// With both obstacles gone the same pawn is recovered, which shows that the depth was enough
	// all along.
	Movement->SetMovementMode(MOVE_Falling);
	EXPECT_TRUE(Generator->RecoverPawnFromVoid(Player));
}

TEST_F(VoidRecoveryTest, ADiverAtTheBottomOfADeepPoolIsNotInTheVoid)
{
	// The pools are switched on after the arrival, so the limit has to be worked out from the
	// theme's current values.
	Theme->bSpawnPoolroomsDecorations = true;
	Theme->bSpawnDeepPools = true;
	Theme->DeepPoolDepth = 450.0f;
	// The lowest floor is now the pool's bottom, 450 down, which moves the limit to 950: at 949
	// the diver is still in the level, at 951 no longer. Without the pool both depths would be in
	// the void.
	EXPECT_FALSE(Generator->IsInVoid(Theme, FloorZ - 450.0 - 499.0));
	EXPECT_TRUE(Generator->IsInVoid(Theme, FloorZ - 450.0 - 501.0));
}

TEST_F(LevelGeneratorTravelTest, FractalNoiseWithoutOctavesIsFlat)
{
	Generator->ThemeCache.Outdoor.TerrainNoiseOctaves = 0;
	// An exact comparison, which a NaN from dividing by an empty sum of octaves would also fail.
	EXPECT_EQ(Generator->FractalNoise(12.3f, -4.5f), 0.0f);
	Generator->ThemeCache.Outdoor.TerrainNoiseOctaves = 1;
	// The first octave uses the coordinates and the strength unscaled, so a single one must equal
	// the plain noise at the same point.
	EXPECT_EQ(Generator->FractalNoise(12.3f, -4.5f), AOstrelLevelGenerator::ValueNoise2D(12.3f, -4.5f));
}
} // namespace
