// Foundation checks of streaming and exits on the grid: rooms follow a moving second player within the per-pass cap
// on floors that meet every cell edge flush, each 8 x 8 region holds exactly its budget of exits whatever the loading
// order, the other regions or a reload, and a cell's exit chance follows the spawn dead zone and the ring bonus.

#include "Automation/AutomationTest.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <algorithm>
#include <vector>

namespace
{
// Three independent tests drive the generator without a running game: they set its theme, seed and
// players by hand, call its streaming or room functions directly and read the loaded rooms. The
// first walks a pawn across cells and traces the floors around it. The second compares two
// generators with the same seed that load the same cells in opposite order, then times the exit
// query. The third needs no world and asks a theme for its chances. Tests that create a world here
// must hand it to DestroyCheckWorld before they return.
UWorld* CreateCheckWorld()
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	if (GEngine)
	{
		GEngine->CreateNewWorldContext(EWorldType::Game).SetCurrentWorld(World);
	}
	return World;
}

// The engine's context is removed first, so that it does not go on pointing at a destroyed world.
// The pointer must not be used after this call.
void DestroyCheckWorld(UWorld* World)
{
	if (GEngine)
	{
		GEngine->DestroyWorldContext(World);
	}
	World->DestroyWorld(false);
}
} // namespace

// Moves one pawn a cell at a time while another stands still, and drains the generation queue
// after each move. It then checks each wanted cell around the moving pawn with real collision
// traces.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMovingCoverageTest, "Ostrel.Foundation.MovingCoverage", 0x2000001)

bool FOstrelMovingCoverageTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme =
		Cast<UOstrelLevelTheme>(FAssetLoader::LoadObject(UOstrelLevelTheme::StaticClass(), TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), false));
	// Loaded before the world is created, so this early return has nothing to clean up.
	if (!TestNotNull(TEXT("Moving coverage uses actual Level 0 assets"), Theme))
	{
		return false;
	}
	UWorld* World = CreateCheckWorld();
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	Generator->CurrentTheme = Theme;
	Generator->ApplyTheme();
	Generator->SeedWorld(123456);
	Generator->RenderRadius = 2;
	Generator->MaxRoomsPerFrame = 2;
	// A cell's location is its corner, so the offset puts the pawn inside the cell and above the
	// floor instead of on a border between cells.
	const FVector Offset(200.0, 200.0, 200.0);
	AOstrelPlayer* Primary =
		World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), Generator->GetCellWorldLocation(10, 10) + Offset, FRotator::ZeroRotator);
	AOstrelPlayer* Secondary = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	Generator->CachedPlayerPawn = Primary;
	// The player list, theme states and streaming centre are filled by hand, because no game is
	// running here to collect them.
	Generator->AllPlayerPawns = {Primary, Secondary};
	for (APawn* Pawn : {static_cast<APawn*>(Primary), static_cast<APawn*>(Secondary)})
	{
		FPlayerThemeState State;
		State.PlayerPawn = Pawn;
		State.CurrentTheme = Theme;
		Generator->PlayerThemeStates.Add(State);
	}
	Generator->SetStreamingCentre(10, 10);

	const double Size = Generator->RoomSize;
	// The moving pawn stays at least 10 cells from the standing one, so their circles of radius 3
	// never overlap and the room limit below can simply add them.
	for (int32 X = 20; X <= 32; ++X)
	{
		Secondary->SetActorLocation(Generator->GetCellWorldLocation(X, 10) + Offset);
		TestTrue(TEXT("Actual cell movement invalidates coverage"), Generator->HasStreamingSetChanged());
		Generator->UpdateRoomStreaming();
		Generator->UpdateRoomUnloadSet(false);
		// The limit of 100 passes stops a stuck queue from hanging the test. At two rooms a pass
		// that allows 200 rooms, far more than the 26 cells in two circles of radius 2.
		for (int32 Pass = 0; Pass < 100 && !Generator->GetGenerationQueue().IsEmpty(); ++Pass)
		{
			const int32 Before = Generator->GetGenerationQueue().Num();
			TestTrue(TEXT("Generation pass respects its two-room cap"), Generator->ProcessRoomGenerationQueue() < 3);
			// The queue has to shrink on each pass, so a pass that does nothing is reported at
			// once and not just when the limit runs out.
			TestTrue(TEXT("Pending generation makes forward progress"), Generator->GetGenerationQueue().Num() < Before);
		}
		TestTrue(TEXT("Moving coverage drains its pending rooms"), Generator->GetGenerationQueue().IsEmpty());
		TestTrue(TEXT("Stationary primary floor remains loaded"), Generator->LoadedRooms.Contains(AOstrelLevelGenerator::MakeRoomKey(10, 10, 0)));
		// A circle of radius 3 covers 29 cells, so two of them give at most 58 rooms. More would
		// mean that rooms behind the moving pawn are not being unloaded.
		TestTrue(TEXT("Loaded count remains bounded by two radius-three retention circles"), Generator->LoadedRooms.Num() < 59);

		for (int32 DX = -2; DX <= 2; ++DX)
		{
			for (int32 DY = -2; DY <= 2; ++DY)
			{
				// Keeps the 13 cells of a circle of radius 2 out of the 25 in the square: (1, 1)
				// gives 2 and stays, (2, 1) gives 5 and is skipped.
				if (DX * DX + DY * DY > 4)
				{
					continue;
				}
				const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X + DX, 10 + DY, 0));
				if (!TestNotNull(TEXT("Every desired moving cell has generated geometry"), Room))
				{
					continue;
				}
				if (!TestTrue(TEXT("Desired cell has structural floor collision"), !Room->CollisionBoxes.IsEmpty()))
				{
					continue;
				}
				// Relies on the generator putting the floor's box first in the list. If that order
				// changes, the traces below would test the wrong box.
				UBoxComponent* Floor = Room->CollisionBoxes[0];
				TestTrue(TEXT("Moving floor has actual registered physics"), Floor && Floor->IsRegistered() && !Floor->GetCollisionBodies().IsEmpty());
				// Only the floor box may answer: the pawns and every other piece of the generator are ignored.
				FCollisionQueryParams Params(FName(TEXT("MovingCoverageEdge")), false);
				Params.AddIgnoredActor(Primary);
				Params.AddIgnoredActor(Secondary);
				TArray<UPrimitiveComponent*> Pieces;
				// Gathered again for each cell because the ignore list leaves out that cell's own
				// floor. Ignoring the neighbours' floors keeps them from hiding a gap at the edge.
				Generator->GetComponents(Pieces);
				for (UPrimitiveComponent* Piece : Pieces)
				{
					if (Piece != Floor)
					{
						Params.AddIgnoredComponent(Piece);
					}
				}
				const FVector Corner = Generator->GetCellWorldLocation(X + DX, 10 + DY);
				const double FloorZ = Corner.Z + Generator->FloorZOffset;
				// Four points one unit inside the corners, so a floor that stops more than a unit
				// short of its cell is missed by at least one trace.
				for (const FVector& Inset : {FVector(1.0, 1.0, 0.0), FVector(Size - 1.0, 1.0, 0.0), FVector(1.0, Size - 1.0, 0.0),
						 FVector(Size - 1.0, Size - 1.0, 0.0)})
				{
					const FVector Point(Corner.X + Inset.X, Corner.Y + Inset.Y, FloorZ);
					FHitResult Hit;
					const bool bHit = World->LineTraceSingleByChannel(Hit, Point + FVector(0.0, 0.0, 80.0), Point - FVector(0.0, 0.0, 80.0), ECC_Pawn, Params);
					TestTrue(TEXT("Floor supports the player channel to each streamed cell edge"), bHit);
					TestTrue(TEXT("Edge trace hits the intended structural floor"), bHit && Hit.GetComponent() == Floor);
					// A hit alone is not enough: a floor slightly too high or low would still be
					// hit within the 160-unit trace but leave a step between cells.
					TestTrue(TEXT("Streamed floor contact remains flush"), bHit && FMath::Abs(Hit.ImpactPoint.Z - FloorZ) <= 0.1);
				}
			}
		}
	}
	DestroyCheckWorld(World);
	return true;
}

// Uses bare themes made in memory, so the outcome depends on the values set here and not on
// authored levels. Both generators get the same theme and seed and may differ only in what they
// load and when.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelRegionExitBudgetTest, "Ostrel.Foundation.RegionExitBudget", 0x2000001)

bool FOstrelRegionExitBudgetTest::RunTest(const FString& Parameters)
{
	UWorld* World = CreateCheckWorld();
	UOstrelLevelTheme* Level = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	UOstrelLevelTheme* Destination = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
	Level->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Level->LevelId = EOstrelLevelId::Level0;
	Level->LevelArchetype = EOstrelLevelArchetype::Maze;
	Level->WallSpawnChance = 1.0f;
	Level->ShortWallChance = 0.0f;
	Level->bTransitionsOnWalls = true;
	// Chance 1 and no minimum distance make each cell a candidate, so the budget of 3 is the limit
	// that decides how many exits a region gets.
	Level->TransitionSpawnChance = 1.0f;
	Level->TransitionMinDistanceFromSpawn = 0;
	Level->MaxActiveTransitions = 3;
	FOstrelThemeTransition Transition;
	Transition.DestinationTheme = Destination;
	Transition.Weight = 1.0f;
	Level->PossibleTransitions = {Transition};
	AOstrelLevelGenerator* A = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	AOstrelLevelGenerator* B = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	for (AOstrelLevelGenerator* Generator : {A, B})
	{
		Generator->CurrentTheme = Level;
		Generator->SeedWorld(77321);
		Generator->ApplyTheme();
	}

	// Only B loads this region. If exits were counted over the whole level, these would use up B's
	// budget and its later regions would differ from A's.
	for (int32 X = 8; X <= 15; ++X)
	{
		for (int32 Y = 8; Y <= 15; ++Y)
		{
			B->GenerateRoom(X, Y);
		}
	}
	TestTrue(TEXT("Unrelated region has active exits"), B->GetActiveExitCount() > 2);
	// Counts from the loaded rooms, not from the generator's own counter. A cell that is not
	// loaded adds nothing.
	const auto ExitsIn = [](const AOstrelLevelGenerator& Generator, int32 Origin)
	{
		int32 Exits = 0;
		for (int32 X = Origin; X < Origin + 8; ++X)
		{
			for (int32 Y = Origin; Y < Origin + 8; ++Y)
			{
				const FRoomData* Room = Generator.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
				Exits += Room && Room->bHasExit ? 1 : 0;
			}
		}
		return Exits;
	};
	// Both origins are multiples of 8, so each block is exactly one region. The negative one, -16
	// to -9, catches region arithmetic that rounds toward zero.
	for (const int32 Origin : {16, -16})
	{
		for (int32 X = Origin; X < Origin + 8; ++X)
		{
			for (int32 Y = Origin; Y < Origin + 8; ++Y)
			{
				A->GenerateRoom(X, Y);
				// Mirrors both coordinates so B loads the block backwards: with origin 16, A
				// starts at (16, 16) while B starts at (23, 23).
				B->GenerateRoom(2 * Origin + 7 - X, 2 * Origin + 7 - Y);
			}
		}
		for (int32 X = Origin; X < Origin + 8; ++X)
		{
			for (int32 Y = Origin; Y < Origin + 8; ++Y)
			{
				const int64 Key = AOstrelLevelGenerator::MakeRoomKey(X, Y, 0);
				const FRoomData* RoomA = A->LoadedRooms.Find(Key);
				const FRoomData* RoomB = B->LoadedRooms.Find(Key);
				if (!RoomA || !RoomB)
				{
					continue;
				}
				TestEqual(TEXT("Loading order and unrelated rooms cannot change exit presence"), RoomA->bHasExit, RoomB->bHasExit);
				TestEqual(TEXT("Loading order cannot change exact route identity"), RoomA->ExitTransitionIndex, RoomB->ExitTransitionIndex);
				TestTrue(TEXT("Loading order cannot move an exit"), RoomA->ExitLocation.Equals(RoomB->ExitLocation, 0.0001));
			}
		}
		TestEqual(TEXT("Positive/negative regions respect the exact configured budget"), ExitsIn(*A, Origin), 3);
		TestEqual(TEXT("Independent generator retains the same regional budget"), ExitsIn(*B, Origin), 3);
	}

	// A copy of what must survive a reload. Pointers into LoadedRooms would not do, because the
	// unload below removes the rooms they point to.
	struct FRecord
	{
		int32 X;
		int32 Y;
		int32 Route;
		FVector Location;
	};
	TArray<FRecord> Records;
	for (const auto& Pair : A->LoadedRooms)
	{
		Records.Add({Pair.Value.GridX, Pair.Value.GridY, Pair.Value.ExitTransitionIndex, Pair.Value.ExitLocation});
	}
	// A centre this far away leaves the recorded rooms outside any retained circle, so one unload
	// pass has to drop them.
	A->SetStreamingCentre(1000, 1000);
	A->UpdateRoomUnloadSet(false);
	TestEqual(TEXT("Streaming cleanup actually unloads all fixture rooms"), A->LoadedRooms.Num(), 0);
	TestEqual(TEXT("Streaming cleanup clears the diagnostic active count"), A->GetActiveExitCount(), 0);
	for (const FRecord& Record : Records)
	{
		A->GenerateRoom(Record.X, Record.Y);
		const FRoomData* Room = A->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(Record.X, Record.Y, 0));
		// A room that failed to load is compared as -2, and the position check after it fails for
		// a missing room too.
		TestEqual(TEXT("Reloading rooms cannot reassign an exit"), Room ? Room->ExitTransitionIndex : -2, Record.Route);
		TestTrue(TEXT("Reloading rooms preserves exact exit position"), Room && Room->ExitLocation.Equals(Record.Location, 0.0001));
	}

	// What the exit-cell query costs over one region when every cell is a candidate.
	FString Report = TEXT("{\"scope\":\"dense exit probability 1; seeded metadata CPU only, not rendering or older GPU proof\",\"results\":[");
	// 63 is the largest budget below the region's 64 cells, so it still has to choose which cell
	// to leave out. A full budget would skip that work and measure nothing useful.
	for (const int32 Budget : {3, 63})
	{
		Level->MaxActiveTransitions = Budget;
		std::vector<double> Samples;
		int32 ExitCells = 0;
		// 32 passes over 64 cells give 2048 timings for each budget, enough for a steady median
		// and 95th percentile.
		for (int32 Pass = 0; Pass < 32; ++Pass)
		{
			for (int32 X = 16; X <= 23; ++X)
			{
				for (int32 Y = 16; Y <= 23; ++Y)
				{
					const double Start = FPlatformTime::Seconds();
					ExitCells += A->IsExitCell(X, Y) ? 1 : 0;
					// The time is in seconds and is stored in milliseconds. Adding up the answers
					// gives a figure to log: 96 for a budget of 3 and 2016 for 63 when the budget
					// is kept exactly.
					Samples.push_back((FPlatformTime::Seconds() - Start) * 1000.0);
				}
			}
		}
		AddInfo(FString::Printf(TEXT("Budget %d: %d exit answers"), Budget, ExitCells));
		// The median and percentile are read by position, so the samples must be sorted first.
		// With 2048 of them these are entries 1024 and 1944, and the last is the maximum.
		std::sort(Samples.begin(), Samples.end());
		const size_t Count = Samples.size();
		Report += FString::Printf(TEXT("%s{\"budget\":%d,\"calls\":%d,\"median_ms\":%.6f,\"p95_ms\":%.6f,\"max_ms\":%.6f}"), Budget == 3 ? TEXT("") : TEXT(","),
			Budget, static_cast<int32>(Count), Samples[Count / 2], Samples[static_cast<size_t>((Count - 1) * 0.95)], Samples.back());
	}
	Report += TEXT("]}");
	const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("PerformanceQA"));
	IFileManager::Get().MakeDirectory(*Folder, true);
	// Fails only when the file cannot be written. The timings are reported and not held to a
	// limit, so a slow machine does not fail the test.
	TestTrue(TEXT("Dense ranking cost report writes"), FFileHelper::SaveStringToFile(Report, *FPaths::Combine(Folder, TEXT("exit-region-ranking.json"))));
	AddInfo(Report);

	// The theme is shared and changed in place, so the generator must use the new budget without
	// being seeded or themed again.
	Level->MaxActiveTransitions = 0;
	TestFalse(TEXT("A zero region budget disables procedural exits"), A->IsExitCell(30, 30));
	// 64 is the whole 8 x 8 region, so each candidate cell gets an exit and there is nothing to
	// rank.
	Level->MaxActiveTransitions = 64;
	TestTrue(TEXT("Full budget avoids candidate enumeration"), A->IsExitCell(30, 30));
	DestroyCheckWorld(World);
	return true;
}

// Asks the theme directly, without a world or generator. Settings are changed step by step on one
// theme, so the order of the checks matters.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelExitPacingTest, "Ostrel.Foundation.ExitPacing", 0x2000001)

bool FOstrelExitPacingTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	Theme->LevelId = EOstrelLevelId::Level0;
	Theme->TransitionSpawnChance = 0.04f;
	Theme->TransitionMinDistanceFromSpawn = 4;
	// Neighbouring floats near 0.34 are about 0.00000003 apart, so this tolerance accepts only the
	// very same float and not merely a close one.
	const auto Near = [](float Chance, double Expected) { return FMath::Abs(Chance - Expected) <= 0.00000001; };
	// Asked before any ring is set. The cell lies exactly at the minimum distance of 4 and gets
	// the plain base chance, although the theme is Level 0.
	TestEqual(TEXT("Identity cannot force exit density"), Theme->GetExitSpawnChance(4, 0), 0.04f);
	Theme->ExitRingMinDistance = 4;
	Theme->ExitRingMaxDistance = 8;
	Theme->ExitRingChanceBonus = 0.3f;
	Theme->ExitRingPattern = EOstrelExitRingPattern::CardinalAndDiagonal;
	TestTrue(TEXT("Cardinal approach receives bonus"), Near(Theme->GetExitSpawnChance(-4, 0), 0.34f));
	// Distance is the sum of both coordinates: 2 + 2 = 4 just reaches the ring and leaves the dead
	// zone. Measured in a straight line it would be about 2.8 and give no exit.
	TestTrue(TEXT("Diagonal approach receives bonus"), Near(Theme->GetExitSpawnChance(2, 2), 0.34f));
	// 1 + 1 = 2 is below the minimum of 4, so the chance is zero and not the base.
	TestEqual(TEXT("Spawn area has no exits"), Theme->GetExitSpawnChance(1, 1), 0.0f);
	// 3 + 2 = 5 is inside the band from 4 to 8, but the cell is on neither an axis nor a diagonal,
	// so it gets no bonus.
	TestEqual(TEXT("Other cells keep authored base"), Theme->GetExitSpawnChance(3, 2), 0.04f);
	// On an axis, but its distance of 9 is past the band's end at 8.
	TestEqual(TEXT("Outside band keeps authored base"), Theme->GetExitSpawnChance(9, 0), 0.04f);
	Theme->ExitRingPattern = EOstrelExitRingPattern::Checkerboard;
	// The pattern goes by whether the sum of the coordinates is even: 3 + 3 = 6 gets the bonus,
	// while 3 + 2 = 5 below does not.
	TestTrue(TEXT("Checkerboard even cell receives bonus"), Near(Theme->GetExitSpawnChance(3, 3), 0.34f));
	TestEqual(TEXT("Checkerboard odd cell keeps authored base"), Theme->GetExitSpawnChance(3, 2), 0.04f);
	Theme->TransitionSpawnChance = 0.9f;
	// 0.9 plus the bonus of 0.3 would be 1.2, so this cell shows the cap at work.
	TestEqual(TEXT("Combined probability capped at one"), Theme->GetExitSpawnChance(3, 3), 1.0f);
	return true;
}
