// The dedicated server's navigation while players walk apart through streamed rooms: a server world with the level
// generator of Level 0 (built of the engine's cube) or of the outdoor template, N player pawns walking outward from
// the start in their own directions, and the world ticked at 30 Hz. Each measured frame records the navigation's
// own game-thread time (claims, changed geometry, gathering, swapping finished tiles in) and the whole world tick;
// frames are paced at 30 Hz in real time, as the server's loop paces them, and the worker threads build the tiles
// beside them. Goal with 8 players apart: a mean under 0.5 ms and no frame over 4 ms.
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "BenchmarkStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>
#include <vector>

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;
constexpr double WalkSpeed = 300.0;
constexpr int32 MeasuredFrames = 300;

enum class ELevel : int64
{
	Level0,
	OutdoorTemplate,
};

UOstrelLevelTheme* MakeTheme(ELevel Level)
{
	if (Level == ELevel::OutdoorTemplate)
	{
		return LoadObject<UOstrelLevelTheme>(nullptr, TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain"));
	}
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	Theme->LevelId = EOstrelLevelId::Level0;
	const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
	Theme->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->LightFixtureMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	return Theme;
}

APawn* SpawnPawnAt(UWorld* World, const FVector& Location)
{
	APawn* Pawn = Cast<APawn>(World->SpawnActor(APawn::StaticClass()));
	USceneComponent* Root = NewObject<USceneComponent>(Pawn);
	Pawn->SetRootComponent(Root);
	Root->RegisterComponent();
	Pawn->SetActorLocation(Location);
	return Pawn;
}

void BM_NavigationAroundWalkingPlayers(benchmark::State& State)
{
	const ELevel Level = static_cast<ELevel>(State.range(0));
	const int32 NumPlayers = static_cast<int32>(State.range(1));
	UOstrelLevelTheme* Theme = MakeTheme(Level);
	if (!Theme)
	{
		State.SkipWithError("the outdoor template did not load");
		return;
	}
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetNetMode(NM_DedicatedServer);
	UNavigationSystemV1* Navigation = UNavigationSystemV1::CreateForWorld(*World);
	Navigation->bGenerateNavigationOnlyAroundNavigationInvokers = true;
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	Generator->CurrentTheme = Theme;
	Generator->ApplyTheme();
	Generator->SeedWorld(12345);
	World->InitializeActorsForPlay(FURL());
	World->BeginPlay();

	// Players start 40 rooms apart on a ring (one at the centre when alone) and walk straight outward.
	const double Room = Theme->RoomSize;
	const FVector Centre = Generator->GetCellWorldLocation(0, 0) + FVector(Room / 2.0, Room / 2.0, 90.0);
	const double Ring = NumPlayers > 1 ? 40.0 * Room * NumPlayers / (2.0 * 3.14159265358979) : 0.0;
	TArray<APawn*> Pawns;
	TArray<FVector> Starts;
	TArray<FVector> Directions;
	for (int32 Player = 0; Player < NumPlayers; ++Player)
	{
		const double Heading = 2.0 * 3.14159265358979 * Player / NumPlayers;
		Directions.Add(FVector(std::cos(Heading), std::sin(Heading), 0.0));
		Starts.Add(Centre + Directions.Last() * Ring);
		Pawns.Add(SpawnPawnAt(World, Starts.Last()));
		Generator->RegisterPlayerPawn(Pawns.Last());
	}
	double Time = 0.0;
	const auto Frame = [&] {
		Time += FrameSeconds;
		for (int32 Player = 0; Player < NumPlayers; ++Player)
		{
			Pawns[Player]->SetActorLocation(Starts[Player] + Directions[Player] * (WalkSpeed * Time));
		}
		const auto Start = std::chrono::steady_clock::now();
		World->Tick(LEVELTICK_All, static_cast<float>(FrameSeconds));
		const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		// The server waits out the rest of its frame, as its loop does: the worker builds meanwhile.
		std::this_thread::sleep_until(Start + std::chrono::duration<double>(FrameSeconds));
		return Seconds;
	};
	// Settled: the rooms around everyone streamed in, their navigation built.
	for (int32 Settle = 0; Settle < 30 * 15 && (Settle < 60 || Navigation->IsNavigationBuildInProgress()); ++Settle)
	{
		Frame();
	}
	Navigation->Build();

	const FNavigationTileStats Before = Navigation->GetTileStats();
	std::vector<double> NavigationMs;
	std::vector<double> FrameMs;
	for (auto _ : State)
	{
		NavigationMs.clear();
		FrameMs.clear();
		for (int32 Measured = 0; Measured < MeasuredFrames; ++Measured)
		{
			FrameMs.push_back(Frame() * 1e3);
			NavigationMs.push_back(Navigation->GetTileStats().LastTickSeconds * 1e3);
		}
		State.SetIterationTime(std::accumulate(NavigationMs.begin(), NavigationMs.end(), 0.0) * 1e-3 / MeasuredFrames);
	}
	const FNavigationTileStats After = Navigation->GetTileStats();
	State.counters["NavMeanMs"] = std::accumulate(NavigationMs.begin(), NavigationMs.end(), 0.0) / NavigationMs.size();
	State.counters["NavP95Ms"] = Percentile(NavigationMs, 0.95);
	State.counters["NavWorstMs"] = Percentile(NavigationMs, 1.0);
	State.counters["FrameP50Ms"] = Percentile(FrameMs, 0.5);
	State.counters["FrameWorstMs"] = Percentile(FrameMs, 1.0);
	State.counters["Tiles"] = After.NumTiles;
	State.counters["TilesBuiltPerSecond"] = static_cast<double>(After.NumTilesBuilt - Before.NumTilesBuilt) / (MeasuredFrames * FrameSeconds * State.iterations());
	State.counters["TilesPending"] = After.NumPending;
	State.counters["WorkerMsPerTile"] = After.NumTilesBuilt > Before.NumTilesBuilt
											? (After.TileBuildSeconds - Before.TileBuildSeconds) * 1e3 / static_cast<double>(After.NumTilesBuilt - Before.NumTilesBuilt)
											: 0.0;
	State.counters["LoadedRooms"] = Generator->LoadedRooms.Num();
	World->DestroyWorld(false);
	CollectGarbage();
}
} // namespace

BENCHMARK(BM_NavigationAroundWalkingPlayers)
	->ArgNames({"outdoor", "players"})
	->ArgsProduct({{0, 1}, {1, 4, 8, 64}})
	->Iterations(1)
	->UseManualTime()
	->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
