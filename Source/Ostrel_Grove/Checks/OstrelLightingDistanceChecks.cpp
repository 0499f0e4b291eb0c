// Foundation check of the room lights' viewer distances: one viewer entry per player, each measured in its own
// level's tile size, distances only to viewers of the same layer and without overflow far from the origin, and a
// distance fade that changes smoothly when a player crosses a cell boundary.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
bool HasCell(const TArray<FOstrelStreamingCell>& Cells, int32 X, int32 Y, int32 Layer)
{
	return Cells.Contains(FOstrelStreamingCell{X, Y, Layer});
}

APawn* SpawnViewer(const OstrelChecks::FCheckWorld& World, AOstrelLevelGenerator& Generator, const FVector& Location, UOstrelLevelTheme* Theme,
	int32 LayerIndex)
{
	APawn* Pawn = World.Spawn<APawn>();
	if (!Pawn)
	{
		return nullptr;
	}
	// A bare pawn has no place until it has a root.
	USceneComponent* Root = NewObject<USceneComponent>(Pawn);
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	Pawn->SetActorLocation(Location);
	FPlayerThemeState State;
	State.PlayerPawn = Pawn;
	State.CurrentTheme = Theme;
	State.LayerIndex = LayerIndex;
	Generator.PlayerThemeStates.Add(State);
	Generator.AllPlayerPawns.Add(Pawn);
	return Pawn;
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelLightingDistanceTest, "Ostrel.Foundation.LightingDistance", OstrelChecks::EditorCheckFlags)

bool FOstrelLightingDistanceTest::RunTest(const FString& Parameters)
{
	constexpr double Tolerance = OstrelChecks::Tolerance;
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Lighting distance fixture world"), World.Get()))
	{
		return false;
	}
	AOstrelLevelGenerator* Generator = OstrelChecks::SpawnGenerator(World, nullptr);
	if (!TestNotNull(TEXT("Lighting distance fixture generator"), Generator))
	{
		return false;
	}
	AOstrelLevelGenerator& G = *Generator;
	G.SetActorLocation(FVector(100.0, 200.0, 0.0));

	// Two players in levels of different tile sizes; the first is also the generator's local pawn.
	UOstrelLevelTheme* A = OstrelChecks::NewTransientTheme(TEXT("LightingDistanceA"));
	UOstrelLevelTheme* B = OstrelChecks::NewTransientTheme(TEXT("LightingDistanceB"));
	A->RoomSize = 1000.0f;
	B->RoomSize = 2000.0f;
	APawn* P1 = SpawnViewer(World, G, FVector(10100.0, 200.0, 100.0), A, 1);
	APawn* P2 = SpawnViewer(World, G, FVector(10100.0, 200.0, 30100.0), B, 2);
	if (!TestNotNull(TEXT("First viewer fixture"), P1) || !TestNotNull(TEXT("Second viewer fixture"), P2))
	{
		return false;
	}
	G.CachedPlayerPawn = P1;

	const TArray<FOstrelStreamingCell> Cells = G.CollectPawnCells();
	TestEqual(TEXT("Primary pawn deduplicates with player list"), Cells.Num(), 2);
	TestTrue(TEXT("Small-room player uses its own tile size"), HasCell(Cells, 10, 0, 1));
	TestTrue(TEXT("Large-room player uses its own tile size"), HasCell(Cells, 5, 0, 2));
	TestEqual(TEXT("Other level cannot illuminate a nearby room"), AOstrelLevelGenerator::MinSquaredDistanceToCells(Cells, 5, 0, 1), 25.0, Tolerance);
	TestEqual(TEXT("Same-layer neighbour distance is correct"), AOstrelLevelGenerator::MinSquaredDistanceToCells(Cells, 5, 0, 2), 0.0, Tolerance);
	const TArray<FOstrelStreamingCell> FarWest{{-100000, 0, 1}};
	TestEqual(TEXT("Distant coordinates cannot overflow into nearby lighting"), AOstrelLevelGenerator::MinSquaredDistanceToCells(FarWest, 100000, 0, 1),
		4e10, Tolerance);

	// A new room's fade counts only the viewers of the layer it is built on.
	G.SetActiveLayerIndex(1);
	G.ThemeCache.Lights.LightFadeStartTiles = 2;
	G.ThemeCache.Lights.LightFadeEndTiles = 4;
	TestEqual(TEXT("Birth-time fade excludes the other level"), G.ComputeRoomLightFade(5, 0), 0.0f, static_cast<float>(Tolerance));
	G.SetActiveLayerIndex(2);
	TestEqual(TEXT("Birth-time fade includes the matching level"), G.ComputeRoomLightFade(5, 0), 1.0f, static_cast<float>(Tolerance));
	G.AllPlayerPawns.Remove(P2);
	G.PlayerThemeStates.RemoveAll([P2](const FPlayerThemeState& State) { return State.PlayerPawn.Get() == P2; });
	TestEqual(TEXT("Departed level has no lighting source"), G.ComputeRoomLightFade(5, 0), 0.0f, static_cast<float>(Tolerance));

	// Continuous positions.
	TArray<double> Points;
	G.CollectPawnPoints(Points);
	TestEqual(TEXT("Continuous positions deduplicate the primary pawn"), Points.Num(), 3);
	TestTrue(TEXT("Continuous position is relative to room centres and generator origin"),
		Points.Num() == 3 && Points[0] == 9.5 && Points[1] == -0.5 && Points[2] == 1.0);
	const TArray<double> TwoLayers{13.0, 0.0, 2.0, 10.0, 0.0, 1.0};
	TestEqual(TEXT("Continuous lighting excludes other layers"), AOstrelLevelGenerator::MinSquaredDistanceToPoints(TwoLayers, 13, 0, 1), 9.0, Tolerance);

	// A room light three cells from the player as the player steps over a cell boundary.
	A->bLightDistanceFade = true;
	A->LightFadeStartTiles = 1;
	A->LightFadeEndTiles = 4;
	G.SetActiveLayerIndex(1);
	FLevelLayerInfo Layer;
	Layer.Theme = A;
	Layer.LayerIndex = 1;
	G.LevelLayers.Add(Layer);
	FRoomData Room;
	Room.GridX = 13;
	Room.LayerIndex = 1;
	UPointLightComponent* Light = NewObject<UPointLightComponent>(&G);
	Light->SetupAttachment(G.GetRootComponent());
	Light->RegisterComponent();
	Room.Light = Light;
	Room.LightBaseIntensity = 1000.0f;
	G.LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(13, 0, 1), Room);
	P1->SetActorLocation(FVector(11099.0, 700.0, 100.0));
	G.UpdateRoomLights(G.CollectPawnCells());
	const float Before = Light->Intensity;
	P1->SetActorLocation(FVector(11101.0, 700.0, 100.0));
	G.UpdateRoomLights(G.CollectPawnCells());
	const float After = Light->Intensity;
	TestTrue(TEXT("Real room intensity changes smoothly across a streaming cell boundary"), Before < After && After - Before < 2.0f);
	TestEqual(TEXT("Birth intensity uses the same continuous distance as existing room lights"), G.ComputeRoomLightFade(13, 0) * 1000.0f, After, 0.01f);
	return true;
}
