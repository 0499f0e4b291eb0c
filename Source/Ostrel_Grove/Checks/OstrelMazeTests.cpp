// Checks of generated mazes: neighbours agree on their shared walls, connected and staggered mazes reach every room,
// exits go where a theme asks, and the generated collision matches the wall decisions.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Map.h"
#include "Core/Math/IntPoint.h"
#include "Core/Set.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "PhysicsCore/HitResult.h"

namespace
{
using namespace OstrelChecks;

// The first two tests repeat their wall checks for every seed here. The last entry stays in the
// generator when a loop ends, so the rooms built afterwards use its walls.
const int32 MazeSeeds[] = {42, 77321, -906, 123456};

// The four sides in the order North (+Y), South (-Y), East (+X), West (-X), with the step to the neighbour across
// each and the neighbour's side that faces back.
struct FMazeSide
{
	int32 DX;
	int32 DY;
	bool FOstrelWallFlags::*Wall;
	bool FOstrelWallFlags::*Opposite;
};
const FMazeSide MazeSides[] = {
	{0, 1, &FOstrelWallFlags::bNorth, &FOstrelWallFlags::bSouth},
	{0, -1, &FOstrelWallFlags::bSouth, &FOstrelWallFlags::bNorth},
	{1, 0, &FOstrelWallFlags::bEast, &FOstrelWallFlags::bWest},
	{-1, 0, &FOstrelWallFlags::bWest, &FOstrelWallFlags::bEast},
};

bool IsInSquare(const FIntPoint& Cell, int32 Min, int32 Max)
{
	return Cell.X >= Min && Cell.X <= Max && Cell.Y >= Min && Cell.Y <= Max;
}

// A 100 cm visibility trace along +X across the boundary between (X, Y) and (X + 1, Y) at a height: true when a wall
// stands on that boundary.
bool ProbeEastBoundary(const UWorld& World, const AOstrelLevelGenerator& Generator, int32 X, int32 Y, double Height)
{
	const double Size = Generator.RoomSize;
	// Room X spans X * Size to (X + 1) * Size, negative rooms included: for X = -1 the boundary
	// lies at 0.
	const double BoundaryX = (X + 1) * Size;
	const double CentreY = (Y + 0.5) * Size;
	FHitResult Hit;
	// Any blocking hit counts as a wall, and Hit itself is not read. The trace crosses only the
	// middle of the shared edge.
	return World.LineTraceSingleByChannel(Hit, FVector(BoundaryX - 50.0, CentreY, Height), FVector(BoundaryX + 50.0, CentreY, Height),
		ECC_Visibility);
}
} // namespace

// Runs in two stages on one generator: first it compares wall flags alone over a wide square for
// every seed, then it builds rooms around the origin and traces their collision against the same
// flags.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSharedWallsTest, "Ostrel.Foundation.SharedMazeWalls", OstrelChecks::EditorCheckFlags)

bool FOstrelSharedWallsTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	// A theme without a level id is known by its object name, which enters every cell seed: this name gives each
	// seed walls and passages inside the collision fixture's square.
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("SharedMazeWallsFixture"));
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	Theme->WallSpawnChance = 0.65f;
	Theme->CorridorBlockingChance = 0.25f;
	Theme->RoomHoleChance = 0.1f;
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	Generator->ApplyTheme();

	// The wall decisions of every seed.
	int32 Disagreements = 0;
	int32 Walls = 0;
	int32 Passages = 0;
	for (const int32 Seed : MazeSeeds)
	{
		SeedGenerator(*Generator, Seed, 0, 0);
		// 33 by 33 cells for 4 seeds give 4356 cells, and two boundary checks per cell give 8712.
		// The info message below holds these totals as fixed text, so it must change with the
		// range.
		for (int32 X = -16; X <= 16; ++X)
		{
			for (int32 Y = -16; Y <= 16; ++Y)
			{
				const FOstrelWallFlags Flags = Generator->GetWallFlags(X, Y);
				// Only the east and north sides are compared. The west and south sides of a cell
				// are the east and north sides of its neighbours, so each boundary inside the
				// square is checked once per seed.
				TestEqual(TEXT("East/west neighbours agree on their shared boundary"), Generator->GetWallFlags(X + 1, Y).bWest, Flags.bEast);
				TestEqual(TEXT("North/south neighbours agree on their shared boundary"), Generator->GetWallFlags(X, Y + 1).bSouth, Flags.bNorth);
				TestTrue(TEXT("Maze cells retain at least two passages"), Flags.Count() <= 2);
				if (Generator->IsNearSpawnCell(X, Y))
				{
					TestEqual(TEXT("Spawn footprint has no enclosing walls"), Flags.Count(), 0);
				}
				// The unshared flags serve as the counter-case: at least one pair must disagree
				// there, otherwise the agreement found above would show nothing about the sharing
				// of walls.
				Disagreements += Generator->GetUnsharedWallFlags(X + 1, Y).bWest != Generator->GetUnsharedWallFlags(X, Y).bEast ? 1 : 0;
				Walls += Flags.bEast ? 1 : 0;
				Passages += Flags.bEast ? 0 : 1;
			}
		}
	}
	TestTrue(TEXT("Fixture reproduces the former independent-wall disagreement"), Disagreements > 0);
	// Guards against an empty result: a maze with no walls, or with a wall on every east side,
	// would also agree with itself.
	TestTrue(TEXT("Consistent layout retains walls"), Walls > 0);
	TestTrue(TEXT("Consistent layout retains passages"), Passages > 0);
	AddInfo(FString::Printf(TEXT("4356 cells / 8712 shared-boundary checks; former east/west disagreements=%d, retained walls=%d, passages=%d"),
		Disagreements, Walls, Passages));

	// The generated collision of the last seed.
	UseCubeMeshes(*Theme);
	Theme->ShortWallChance = 0.0f;
	Theme->SpecialRoomChance = 0.0f;
	Generator->ApplyTheme();
	for (int32 X = -3; X <= 3; ++X)
	{
		for (int32 Y = -3; Y <= 3; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	bool bProbedWall = false;
	bool bProbedPassage = false;
	// Stops at 2 although rooms reach 3: the probed boundary lies between X and X + 1, and both of
	// its rooms have to be built before the trace means anything.
	for (int32 X = -3; X <= 2; ++X)
	{
		for (int32 Y = -3; Y <= 2; ++Y)
		{
			const bool bWall = Generator->GetWallFlags(X, Y).bEast;
			TestEqual(TEXT("Generated east/west collision agrees with the shared wall decision"),
				ProbeEastBoundary(*World.Get(), *Generator, X, Y, 150.0), bWall);
			bProbedWall |= bWall;
			bProbedPassage |= !bWall;
		}
	}
	TestTrue(TEXT("Collision fixture exercises retained walls"), bProbedWall);
	TestTrue(TEXT("Collision fixture exercises shared passages"), bProbedPassage);
	return true;
}

// Walks the maze as a graph under both topologies, then builds blocks of rooms to see where exits
// land. One theme and one generator are reused, so each stage depends on the settings left by the
// one before.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelDeadEndMazeTest, "Ostrel.Foundation.DeadEndMaze", OstrelChecks::EditorCheckFlags)

bool FOstrelDeadEndMazeTest::RunTest(const FString& Parameters)
{
	FCheckWorld World(true);
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("DeadEndFixture"));
	Theme->LevelId = EOstrelLevelId::Custom;
	Theme->CustomLevelId = FName(TEXT("DeadEndFixture"));
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	Theme->bTransitionsOnlyAtDeadEnds = true;
	Theme->WallSpawnChance = 1.0f;
	Theme->bTransitionsOnWalls = true;
	// With a chance of 1 and a budget of 64, equal to the 8 by 8 rooms of the dead-end block
	// below, neither should keep a dead end there from getting its exit.
	Theme->TransitionSpawnChance = 1.0f;
	Theme->MaxActiveTransitions = 64;
	Theme->ShortWallChance = 1.0f;
	Theme->WallMaxJitterPercent = 0.25f;
	Theme->SpecialRoomChance = 0.0f;
	UseCubeMeshes(*Theme);
	FOstrelThemeTransition Exit;
	Exit.DestinationTheme = NewTransientTheme(TEXT("DeadEndDestination"));
	Exit.Weight = 1.0f;
	Theme->PossibleTransitions = {Exit};
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	Generator->ApplyTheme();

	// Connectivity from the arrival cell: dead-end exits first, then the connected topology.
	int32 DeadEnds = 0;
	// false comes first, so the loop ends with the connected topology on, dead-end-only exits off,
	// a wall chance of 0.65 and the last seed. The branch search after the loop runs on exactly
	// that state.
	for (const bool bConnected : {false, true})
	{
		Theme->bTransitionsOnlyAtDeadEnds = !bConnected;
		Theme->bConnectedMazeTopology = bConnected;
		for (const float Chance : {1.0f, 0.65f})
		{
			Theme->WallSpawnChance = Chance;
			Generator->ApplyTheme();
			for (const int32 Seed : MazeSeeds)
			{
				SeedGenerator(*Generator, Seed, 0, 0);
				// A breadth-first walk: a cell enters Visited when it is queued, not when it is
				// read, so it is queued once and the walk ends.
				TSet<FIntPoint> Visited = {FIntPoint(0, 0)};
				TArray<FIntPoint> Queue = {FIntPoint(0, 0)};
				for (int32 Next = 0; Next < Queue.Num(); ++Next)
				{
					// Read by index and copied, because Queue.Add below may move the array's
					// storage and would leave an iterator or reference dangling.
					const FIntPoint Cell = Queue[Next];
					const FOstrelWallFlags Flags = Generator->GetWallFlags(Cell.X, Cell.Y);
					TestTrue(TEXT("No dead-end cell is sealed"), Flags.Count() < 4);
					DeadEnds += Flags.Count() == 3 ? 1 : 0;
					for (const FMazeSide& Side : MazeSides)
					{
						const FIntPoint Neighbour(Cell.X + Side.DX, Cell.Y + Side.DY);
						// The square keeps the walk finite. It also makes the check stricter: a
						// room reachable only by a path that leaves the square counts as not
						// connected.
						if (Flags.*Side.Wall || !IsInSquare(Neighbour, -18, 18) || Visited.Contains(Neighbour))
						{
							continue;
						}
						TestFalse(TEXT("Every walkable passage agrees on both sides"), Generator->GetWallFlags(Neighbour.X, Neighbour.Y).*Side.Opposite);
						Visited.Add(Neighbour);
						Queue.Add(Neighbour);
					}
				}
				TestEqual(TEXT("All 1369 positive/negative cells connect to arrival"), Visited.Num(), 1369);
			}
		}
	}
	TestTrue(TEXT("Connected layout contains actual dead ends"), DeadEnds > 0);
	TestFalse(TEXT("Connected topology does not force dead-end-only exits"), Theme->bTransitionsOnlyAtDeadEnds);

	// A connected maze may put an exit into a room that is not a dead end.
	bool bFoundBranch = false;
	for (int32 X = 32; X <= 39 && !bFoundBranch; ++X)
	{
		for (int32 Y = 32; Y <= 39 && !bFoundBranch; ++Y)
		{
			const int32 WallCount = Generator->GetWallFlags(X, Y).Count();
			// One or two walls: with none there is no wall to carry an exit, and three would make
			// the room a dead end.
			if (WallCount != 1 && WallCount != 2)
			{
				continue;
			}
			bFoundBranch = true;
			Generator->GenerateRoom(X, Y);
			// Find returns null for a room that is not loaded, which the check below reports as a
			// failure. The pointer leads into LoadedRooms, so it is used before another
			// GenerateRoom can change the map.
			const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
			TestTrue(TEXT("Connected layout permits an authored wall exit in a non-dead-end room"), Room && Room->bHasExit);
		}
	}
	TestTrue(TEXT("Connected fixture exercises a non-dead-end wall exit"), bFoundBranch);

	// Dead-end exits and full-height dead-end walls.
	Theme->bConnectedMazeTopology = false;
	Theme->bTransitionsOnlyAtDeadEnds = true;
	Theme->WallSpawnChance = 1.0f;
	Generator->ApplyTheme();
	for (int32 X = 8; X <= 15; ++X)
	{
		for (int32 Y = 8; Y <= 15; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	bool bSomeExit = false;
	bool bSomeWithoutExit = false;
	for (int32 X = 8; X <= 15; ++X)
	{
		for (int32 Y = 8; Y <= 15; ++Y)
		{
			const FOstrelWallFlags Flags = Generator->GetWallFlags(X, Y);
			const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
			const bool bHasExit = Room && Room->bHasExit;
			// Checks both directions at once: each room with three walls has an exit, and no other
			// room does.
			TestEqual(TEXT("Only actual dead ends receive exits"), bHasExit, Flags.Count() == 3);
			bSomeExit |= bHasExit;
			bSomeWithoutExit |= !bHasExit;
			// The boundary east of X = 15 also belongs to room 16, which is not built yet. Inside
			// the block both rooms exist, because the pass above built all of it first.
			if (X < 15)
			{
				TestEqual(TEXT("Dead-end wall collision matches the connected topology"),
					ProbeEastBoundary(*World.Get(), *Generator, X, Y, 150.0), Flags.bEast);
				TestEqual(TEXT("Dead-end enclosures remain full height despite short-wall settings"),
					ProbeEastBoundary(*World.Get(), *Generator, X, Y, 350.0), Flags.bEast);
			}
		}
	}
	TestTrue(TEXT("Fixture generates usable dead-end exits"), bSomeExit);
	TestTrue(TEXT("Branches are retained without extra exits"), bSomeWithoutExit);

	// A region's exit budget ranks only dead ends.
	Theme->MaxActiveTransitions = 3;
	int32 RegionExits = 0;
	for (int32 X = 16; X <= 23; ++X)
	{
		for (int32 Y = 16; Y <= 23; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
			if (Room && Room->bHasExit)
			{
				++RegionExits;
				TestTrue(TEXT("Regional budgets rank only actual dead ends"), Generator->GetWallFlags(X, Y).Count() == 3);
			}
		}
	}
	TestEqual(TEXT("A dense dead-end region retains the configured three-exit budget"), RegionExits, 3);

	// The two shipped maze starters.
	if (const UOstrelLevelTheme* DeadEnd = LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_DeadEndMaze.DA_Template_DeadEndMaze"));
		TestNotNull(TEXT("Reusable authored dead-end starter exists"), DeadEnd))
	{
		TestTrue(TEXT("Starter opts into dead-end topology"), DeadEnd->bTransitionsOnlyAtDeadEnds);
		TestEqual(TEXT("Starter has explicit stable identity"), DeadEnd->GetStableLevelId(), TEXT("TemplateDeadEndMaze"));
		TestTrue(TEXT("Starter contains a usable return route"), DeadEnd->HasValidTransitions());
	}
	if (const UOstrelLevelTheme* Connected = LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_ConnectedMaze.DA_Template_ConnectedMaze"));
		TestNotNull(TEXT("Reusable connected maze starter exists"), Connected))
	{
		TestTrue(TEXT("Connected starter enables runtime connected generation"), Connected->bConnectedMazeTopology);
		TestFalse(TEXT("Connected starter retains independent exit placement"), Connected->bTransitionsOnlyAtDeadEnds);
		TestEqual(TEXT("Connected starter has its own stable identity"), Connected->GetStableLevelId(), TEXT("TemplateConnectedMaze"));
		TestTrue(TEXT("Connected starter has a usable return route"), Connected->HasValidTransitions());
		TestEqual(TEXT("Connected starter uses aligned walls"), Connected->WallMaxJitterPercent, 0.0f, Tolerance);
		TestEqual(TEXT("Connected starter uses full-height walls"), Connected->ShortWallChance, 0.0f, Tolerance);
		TestTrue(TEXT("Connected starter enables distant enclosure"), Connected->bEnableDistantIndoorShell);
		TestTrue(TEXT("Connected starter enables runtime distant maze walls"), Connected->bEnableDistantMazeWalls);
		// With the distant enclosure and walls enabled, the mesh and the three materials must be
		// assigned as well.
		TestFalse(TEXT("Connected starter supplies distant wall mesh"), Connected->DistantMazeWallMesh.IsNull());
		TestFalse(TEXT("Connected starter supplies distant wallpaper"), Connected->DistantMazeWallMaterial.IsNull());
		TestFalse(TEXT("Connected starter supplies distant carpet"), Connected->DistantIndoorFloorMaterial.IsNull());
		TestFalse(TEXT("Connected starter supplies distant ceiling"), Connected->DistantIndoorCeilingMaterial.IsNull());
	}
	return true;
}

// Reads the wall flags of a square into a map for six combinations of seed and wall chance, then
// does all its checks on that map. No rooms are built.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelStaggeredMazeTest, "Ostrel.Foundation.StaggeredMaze", OstrelChecks::EditorCheckFlags)

bool FOstrelStaggeredMazeTest::RunTest(const FString& Parameters)
{
	constexpr int32 Read = 30;
	FCheckWorld World(false);
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("StaggeredMazeTheme"));
	Theme->bConnectedMazeTopology = true;
	Theme->bStaggeredMazeCorridors = true;
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	for (const int32 Seed : {17, 123456, -7919})
	{
		for (const float Chance : {0.9f, 1.0f})
		{
			Theme->WallSpawnChance = Chance;
			Generator->ApplyTheme();
			SeedGenerator(*Generator, Seed, 1000, 1000);

			// Read the square.
			TMap<FIntPoint, FOstrelWallFlags> Flags;
			for (int32 X = -Read; X <= Read; ++X)
			{
				for (int32 Y = -Read; Y <= Read; ++Y)
				{
					Flags.Add(FIntPoint(X, Y), Generator->GetWallFlags(X, Y));
				}
			}

			// Walk from the centre over open walls.
			TSet<FIntPoint> Visited = {FIntPoint(0, 0)};
			TArray<FIntPoint> Queue = {FIntPoint(0, 0)};
			for (int32 Next = 0; Next < Queue.Num(); ++Next)
			{
				const FIntPoint Cell = Queue[Next];
				const FOstrelWallFlags& Own = Flags[Cell];
				for (const FMazeSide& Side : MazeSides)
				{
					const FIntPoint Neighbour(Cell.X + Side.DX, Cell.Y + Side.DY);
					// Has to come before Flags[Neighbour]: the index operator of TMap needs an
					// existing key, and cells outside the square have none.
					if (!IsInSquare(Neighbour, -Read, Read))
					{
						continue;
					}
					TestEqual(TEXT("Staggered boundaries agree from both rooms"), Flags[Neighbour].*Side.Opposite, Own.*Side.Wall);
					if (!(Own.*Side.Wall) && !Visited.Contains(Neighbour))
					{
						Visited.Add(Neighbour);
						Queue.Add(Neighbour);
					}
				}
			}
			int32 Inner = 0;
			for (const FIntPoint& Cell : Visited)
			{
				// 49 by 49 = 2401 inner cells. Their paths may use the outer ring up to 30, so a
				// corridor that turns just outside the inner square does not count as a break.
				Inner += IsInSquare(Cell, -24, 24) ? 1 : 0;
			}
			TestEqual(TEXT("Turns preserve every room's connection across positive and negative coordinates"), Inner, 2401);

			// No straight open run of four cells along the sampled streets.
			for (int32 Line = -18; Line <= 18; Line += 6)
			{
				// Starts end at 15 while the scan may run on to 29, so the edge of the square
				// cannot cut a run short of the limit.
				for (int32 Start = -18; Start <= 15; ++Start)
				{
					int32 North = 0;
					// Counts open boundaries, not rooms: if the north sides of Y = 0, 1 and 2 are
					// open and that of 3 is closed, a start at 0 gives 3. The range test first
					// keeps the lookup inside the map.
					for (int32 Y = Start; Y < Read && !Flags[FIntPoint(Line, Y)].bNorth; ++Y)
					{
						++North;
					}
					int32 East = 0;
					for (int32 X = Start; X < Read && !Flags[FIntPoint(X, Line)].bEast; ++X)
					{
						++East;
					}
					TestTrue(TEXT("Grid streets no longer leave a straight sightline longer than three cells"), North < 4);
					TestTrue(TEXT("Grid streets no longer leave a straight sightline longer than three cells"), East < 4);
				}
			}
		}
	}
	return true;
}
