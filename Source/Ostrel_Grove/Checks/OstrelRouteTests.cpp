// Checks of how players find their way between levels and of how authored level templates bound the generated grid.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Map.h"
#include "Core/Math/IntPoint.h"
#include "Core/Set.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "PhysicsCore/HitResult.h"

namespace
{
using namespace OstrelChecks;

const TCHAR* const LobbyPath = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
const TCHAR* const FunPath = TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun");
const TCHAR* const RunPath = TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run");

// The start cell is the level's own origin on the shared grid, so an authored cell is the world
// cell minus the start. With a start of (100, -100), world cell (101, -99) is authored cell (1,
// 1).
FLevelLayerInfo MakeLayer(UOstrelLevelTheme* Theme, int32 StartGridX, int32 StartGridY, int32 LayerIndex)
{
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.StartingGridX = StartGridX;
	Layer.StartingGridY = StartGridY;
	Layer.LayerIndex = LayerIndex;
	return Layer;
}

// Counts, by destination level, the routes of the exits that a theme generates in the 17 x 17 cells around the
// origin from one seed, checking each route on the way.
void CountGeneratedRoutes(FAutomationTestBase& Check, UOstrelLevelTheme& Theme, int32 Seed, TMap<EOstrelLevelId, int32>& OutRoutes)
{
	// A new world for each call means LoadedRooms holds only the rooms of this theme and seed when
	// they are counted.
	FCheckWorld World(true);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, &Theme);
	// The seed and start cell are set before the theme is applied and before the first room is
	// generated, since the rooms are meant to follow from them.
	SeedGenerator(*Generator, Seed, 0, 0);
	Generator->ApplyTheme();
	for (int32 X = -8; X <= 8; ++X)
	{
		for (int32 Y = -8; Y <= 8; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	for (const TPair<int64, FRoomData>& Entry : Generator->LoadedRooms)
	{
		const FRoomData& Room = Entry.Value;
		if (!Room.bHasExit)
		{
			continue;
		}
		// The room stores only an index into the theme's transitions, so it is checked before use.
		// A bad index is reported and skipped, and the remaining exits are still counted.
		const bool bAuthored = Theme.PossibleTransitions.IsValidIndex(Room.ExitTransitionIndex);
		Check.TestTrue(TEXT("Generated exit resolves an authored route"), bAuthored);
		if (!bAuthored)
		{
			continue;
		}
		const FOstrelThemeTransition& Route = Theme.PossibleTransitions[Room.ExitTransitionIndex];
		const UOstrelLevelTheme* Destination = Route.DestinationTheme.LoadSynchronous();
		if (!Check.TestNotNull(TEXT("Generated route has a loadable destination"), Destination))
		{
			continue;
		}
		// A destination seen for the first time starts at 0. Counting by level id adds up separate
		// routes that lead to the same level.
		OutRoutes.FindOrAdd(Destination->LevelId) += 1;
		Check.TestTrue(TEXT("Discovery uses a wall-mounted interactive door"), Route.bPlaceMeshOnWallSurface && Route.bRequiresInteraction);
		Check.TestFalse(TEXT("Generated route has a visible destination label"), Route.TransitionLabel.IsEmpty());
	}
}
} // namespace

// The same two themes are examined twice: first as bare footprints through FindAuthoredCell, then
// as rooms on layers whose start cells lie far from the grid origin. The second part would expose
// a mix-up of world and authored coordinates.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelTemplateFootprintTest, "Ostrel.Foundation.TemplateFootprints", OstrelChecks::EditorCheckFlags)

bool FOstrelTemplateFootprintTest::RunTest(const FString& Parameters)
{
	// The Hub's footprint: tunnels and junctions, through negative coordinates too.
	UOstrelLevelTheme* Hub = NewTransientTheme(TEXT("TemplateFootprintHub"));
	Hub->LevelArchetype = EOstrelLevelArchetype::Hub;
	// Random wall variation is turned off so that the wall checks and the boundary trace further
	// down do not depend on a roll.
	Hub->WallMaxJitterPercent = 0.0f;
	Hub->ShortWallChance = 0.0f;
	TestTrue(TEXT("Hub arrival junction exists"), Hub->FindAuthoredCell(1, 1));
	TestFalse(TEXT("Hub does not become a maze outside its tunnels"), Hub->FindAuthoredCell(2, 2));
	TestTrue(TEXT("Hub tunnels extend through negative coordinates"), Hub->FindAuthoredCell(-6, -19));

	// Every Hub cell of the sample connects to the arrival.
	TSet<FIntPoint> Footprint;
	for (int32 X = -12; X <= 12; ++X)
	{
		for (int32 Y = -12; Y <= 12; ++Y)
		{
			if (Hub->FindAuthoredCell(X, Y))
			{
				Footprint.Add(FIntPoint(X, Y));
			}
		}
	}
	// This is a breadth-first search. The queue never shrinks; Next walks along it while new cells
	// are added behind. If (0, 0) is not in the footprint, Visited stays empty and the comparison
	// fails for a non-empty footprint.
	TSet<FIntPoint> Visited;
	TArray<FIntPoint> Queue;
	if (Footprint.Contains(FIntPoint(0, 0)))
	{
		Visited.Add(FIntPoint(0, 0));
		Queue.Add(FIntPoint(0, 0));
	}
	for (int32 Next = 0; Next < Queue.Num(); ++Next)
	{
		for (const FIntPoint Step : {FIntPoint(1, 0), FIntPoint(-1, 0), FIntPoint(0, 1), FIntPoint(0, -1)})
		{
			const FIntPoint Neighbour(Queue[Next].X + Step.X, Queue[Next].Y + Step.Y);
			// Cells outside the 25 x 25 sample are not in Footprint, so each cell has to connect
			// within the sample. Marking a cell as visited when it is queued keeps it from being
			// queued twice.
			if (Footprint.Contains(Neighbour) && !Visited.Contains(Neighbour))
			{
				Visited.Add(Neighbour);
				Queue.Add(Neighbour);
			}
		}
	}
	// Visited only ever takes cells from Footprint, so equal counts mean the two sets are the
	// same.
	TestEqual(TEXT("Every generated Hub cell connects to arrival"), Visited.Num(), Footprint.Num());

	// A static template is exactly its authored cells.
	UOstrelLevelTheme* Static = NewTransientTheme(TEXT("TemplateFootprintStatic"));
	Static->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	// Three cells in a row along X, with a branch at (2, 1). Cell (0, 1) touches the row but is
	// not listed, which makes it the test for a finite footprint.
	Static->AuthoredCells = {FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(2, 0), FIntPoint(2, 1)};
	TestTrue(TEXT("Static authored branch exists"), Static->FindAuthoredCell(2, 1));
	TestFalse(TEXT("Static footprint is finite"), Static->FindAuthoredCell(0, 1));

	// The Hub generated around a far start cell.
	FCheckWorld World(true);
	// The footprint checks needed no geometry; from here on rooms are built and traced, so the
	// theme gets its meshes first.
	UseCubeMeshes(*Hub);
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Hub);
	Generator->LevelLayers.Add(MakeLayer(Hub, 100, -100, 0));
	Generator->SetStartCell(100, -100);
	Generator->ApplyTheme();
	// Relative to the start this is cell (2, 2), which was shown above to lie outside the tunnels,
	// so no room may be stored.
	Generator->GenerateRoom(102, -98);
	TestEqual(TEXT("Generator skips void cells"), Generator->LoadedRooms.Num(), 0);
	// Asked before the room exists: the flags come from the footprint and not from a generated
	// room. World cell (101, -99) is the junction at (1, 1).
	const FOstrelWallFlags Junction = Generator->GetWallFlags(101, -99);
	TestTrue(TEXT("Plaza north edge is sealed"), Junction.bNorth);
	TestTrue(TEXT("Plaza east edge is sealed"), Junction.bEast);
	TestFalse(TEXT("Plaza remains connected west"), Junction.bWest);
	Generator->GenerateRoom(101, -99);
	TestEqual(TEXT("Generator builds an actual junction cell"), Generator->LoadedRooms.Num(), 1);
	const double HubSize = Hub->RoomSize;
	const FVector JunctionCorner = Generator->GetCellWorldLocation(101, -99);
	FHitResult Hit;
	// The cell location is the cell's corner, so the trace runs from this cell's centre to the
	// next one's along X and crosses the shared east border halfway, where the wall must stop it.
	TestTrue(TEXT("Boundary collision survives spawn-safe-zone clearing"),
		World->LineTraceSingleByChannel(Hit, JunctionCorner + FVector(0.5 * HubSize, 0.5 * HubSize, 100.0),
			JunctionCorner + FVector(1.5 * HubSize, 0.5 * HubSize, 100.0), ECC_Visibility));

	// A static template on its own layer, with an authored exit that no random rule may suppress.
	Static->WallMaxJitterPercent = 0.0f;
	Static->ShortWallChance = 0.0f;
	UseCubeMeshes(*Static);
	FOstrelThemeTransition Route;
	Route.DestinationTheme = Hub;
	Route.TransitionMesh = LoadCubeMesh();
	Route.Weight = 0.0f;
	// The two routes are identical, so only the index can show which one was used. The exit names
	// index 1, and a lookup by destination that stopped at the first match would give 0.
	Static->PossibleTransitions = {Route, Route};
	FOstrelAuthoredExit Exit;
	Exit.Cell = FIntPoint(2, 1);
	Exit.TransitionIndex = 1;
	Exit.Wall = EOstrelExitWall::East;
	Static->AuthoredExits = {Exit};
	TestTrue(TEXT("Authored routes remain interactable independently of random weight"), Static->HasValidTransitions());
	// These three settings and the zero weight are meant to shut out random exits: no chance, a
	// minimum distance far beyond cell (2, 1), and a cap of none. An exit that still appears must
	// come from AuthoredExits.
	Static->TransitionSpawnChance = 0.0f;
	Static->TransitionMinDistanceFromSpawn = 100;
	Static->MaxActiveTransitions = 0;
	Generator->LevelLayers.Add(MakeLayer(Static, 400, -200, 1));
	// Room generation and wall flags now refer to the static layer; the call at the end of the
	// test restores the active layer.
	Generator->SetActiveLayer(1);
	// This is authored cell (0, 1), which is not in the list, so the count stays at 1, the Hub
	// junction built earlier. The next call asks for (2, 1) and raises it to 2.
	Generator->GenerateRoom(400, -199);
	TestEqual(TEXT("Static missing cells never generate random maze floors"), Generator->LoadedRooms.Num(), 1);
	Generator->GenerateRoom(402, -199);
	TestEqual(TEXT("Static authored branch generates real geometry"), Generator->LoadedRooms.Num(), 2);
	// The key includes the layer index, so the same grid cell on two layers names two different
	// rooms.
	if (const FRoomData* Room = Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(402, -199, 1)))
	{
		const double StaticSize = Static->RoomSize;
		TestTrue(TEXT("Authored exit bypasses random chance, cap and minimum distance"), Room->bHasExit);
		TestEqual(TEXT("Routes sharing a destination retain their exact authored index"), Room->ExitTransitionIndex, 1);
		// The expected point is the middle of the cell's east side: for a cell of 400 units, 400
		// along X and 200 along Y from the corner.
		TestTrue(TEXT("Exit occupies its authored east boundary"),
			Room->ExitLocation.Equals(Generator->GetCellWorldLocation(402, -199) + FVector(StaticSize, 0.5 * StaticSize, Generator->FloorZOffset), 0.01));
	}
	// Of the four neighbours of authored cell (2, 1), only (2, 0) is in the list, so the south
	// side alone stays open.
	const FOstrelWallFlags Branch = Generator->GetWallFlags(402, -199);
	TestTrue(TEXT("Static branch boundaries are sealed"), Branch.bNorth && Branch.bEast && Branch.bWest);
	TestFalse(TEXT("Static branch connects back to its corridor"), Branch.bSouth);
	// The last argument asks about layer 0 while layer 1 is active. Measured from the Hub's start
	// the cell is (1, 1); measured from the static start it would be (-299, 101), which is not
	// authored.
	TestTrue(TEXT("Inactive Hub availability retains its own origin"), Generator->IsCellInsideLevel(101, -99, 0));
	Generator->RestoreActiveLayer();
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelAuthoredRouteDiscoveryTest, "Ostrel.Foundation.AuthoredRouteDiscovery", OstrelChecks::EditorCheckFlags)

bool FOstrelAuthoredRouteDiscoveryTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Lobby = LoadTheme(LobbyPath);
	if (!TestNotNull(TEXT("Actual Level 0 routes"), Lobby))
	{
		return false;
	}
	UOstrelLevelTheme* Fun = LoadTheme(FunPath);
	if (!TestNotNull(TEXT("Actual Fun routes"), Fun))
	{
		return false;
	}
	UOstrelLevelTheme* Run = LoadTheme(RunPath);
	if (!TestNotNull(TEXT("Actual Level ! exits"), Run))
	{
		return false;
	}

	// Every destination a theme is meant to reach turns up within the sample of each seed.
	const TPair<UOstrelLevelTheme*, TArray<EOstrelLevelId>> Expectations[] = {
		{Lobby, {EOstrelLevelId::Poolrooms, EOstrelLevelId::LevelBang, EOstrelLevelId::LevelFun}},
		{Fun, {EOstrelLevelId::Level0}},
	};
	for (const TPair<UOstrelLevelTheme*, TArray<EOstrelLevelId>>& Expected : Expectations)
	{
		// Each seed gets its own world and its own counts, so a destination missing under one seed
		// is not made up for by another. Two themes and three seeds make six generated samples.
		for (const int32 Seed : {123456, 77321, 42017})
		{
			TMap<EOstrelLevelId, int32> Routes;
			CountGeneratedRoutes(*this, *Expected.Key, Seed, Routes);
			for (const EOstrelLevelId Level : Expected.Value)
			{
				// Find returns null for a level that no exit led to, so the pointer is tested
				// before the count is read.
				const int32* Count = Routes.Find(Level);
				TestTrue(FString::Printf(TEXT("Actual theme %s seed%d generates route to level%d within sampled cells"), *Expected.Key->GetName(), Seed,
							 static_cast<int32>(Level)),
					Count && *Count > 0);
			}
		}
	}

	// The chase level's other routes all lead somewhere.
	const TCHAR* const ChaseRoutes = TEXT("Every Level ! finish/shortcut/emergency route has a loadable destination");
	TestNotNull(ChaseRoutes, Run->FinishDoorDestination.Get());
	TestNotNull(ChaseRoutes, Run->ShortcutDoorDestination.Get());
	TestNotNull(ChaseRoutes, Run->EmergencyExitDestination.Get());
	return true;
}

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPlayableRouteAssetsTest, "Ostrel.Foundation.PlayableRouteAssets", OstrelChecks::EditorCheckFlags)

bool FOstrelPlayableRouteAssetsTest::RunTest(const FString& Parameters)
{
	UOstrelLevelRegistry* Registry = LoadAsset<UOstrelLevelRegistry>(TEXT("/Game/Ostrel/DA_LevelRegistry.DA_LevelRegistry"));
	if (!TestNotNull(TEXT("Actual playable registry"), Registry))
	{
		return false;
	}
	UOstrelLevelTheme* Lobby = LoadTheme(LobbyPath);
	if (!TestNotNull(TEXT("Actual arrival theme"), Lobby))
	{
		return false;
	}

	// Every roll selects a valid, loadable, allowed destination behind a door that must be operated.
	TSet<FString> Reachable;
	// The rolls are the midpoints of 100 equal steps, 0.005, 0.015 and so on up to 0.995. They
	// cover the range evenly without random numbers and stay clear of exactly 0 and 1.
	for (int32 Step = 0; Step < 100; ++Step)
	{
		const int32 Index = Lobby->SelectTransitionIndex(Step * 0.01f + 0.005f);
		if (!TestTrue(TEXT("Every route roll produces a valid destination"), Lobby->PossibleTransitions.IsValidIndex(Index)))
		{
			return false;
		}
		const FOstrelThemeTransition& Route = Lobby->PossibleTransitions[Index];
		UOstrelLevelTheme* Destination = Route.DestinationTheme.LoadSynchronous();
		if (!TestNotNull(TEXT("Selected route destination loads"), Destination))
		{
			return false;
		}
		TestTrue(TEXT("All Level 0 routes are allowed by the actual server registry"), Registry->IsThemeServerAllowed(Destination));
		// Ids are lowered here and again at the lookup below, so a difference in letter case does
		// not count as a missing route.
		Reachable.Add(Destination->GetStableLevelId().ToLower());
		TestTrue(TEXT("Routes require deliberate interaction"), Route.bRequiresInteraction);
	}

	// Each destination is its own registered level on its own layer with a way back.
	for (const TCHAR* StableId : {TEXT("Poolrooms"), TEXT("LevelBang"), TEXT("LevelFun")})
	{
		// A level missing from the registry is reported and skipped, so the other ids are still
		// checked.
		UOstrelLevelTheme* Destination = Registry->FindThemeByStableId(StableId);
		if (!TestNotNull(TEXT("Requested level has a distinct registered theme"), Destination))
		{
			continue;
		}
		TestTrue(TEXT("Requested destination can actually be selected from Level 0"), Reachable.Contains(FString(StableId).ToLower()));
		// The absolute difference lets a level lie above or below the Lobby, as long as more than
		// 2000 units part them.
		TestTrue(TEXT("Separate destinations use separate physical layers"), FMath::Abs(Destination->LevelZOffset - Lobby->LevelZOffset) > 2000.0f);
		// A linear hallway leads back through its finish door, whereas the other levels need a
		// usable transition of their own.
		if (Destination->UsesLinearHallway())
		{
			TestTrue(TEXT("Chase finish has an allowed return destination"),
				Destination->FinishDoorDestination && Registry->IsThemeServerAllowed(Destination->FinishDoorDestination));
		}
		else
		{
			TestTrue(TEXT("Non-chase destinations have usable return routes"), Destination->HasValidTransitions());
		}
	}
	return true;
}
