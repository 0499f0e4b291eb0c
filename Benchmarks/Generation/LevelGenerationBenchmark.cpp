// The cost of rooms: one Level 0 room built on a client and on a dedicated server with 0, 500 and 2,000 rooms
// already loaded (median and 95th percentile over repetitions, and rooms per second), and one streaming pass of a dedicated server with 64 players spread over the
// level (goal: under 1 ms, so 64 players fit in a tenth of a 30 Hz frame beside the room building). Beside them, a
// room's 85 collision boxes registered as components and removed again, one by one and in one collision batch, in a
// world that already holds a few hundred rooms' boxes. Last, one rebuild of a client's distant maze walls (the
// sightline cells, their wall queries and the instances) around rooms loaded at a render radius.
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "BenchmarkStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
constexpr int32 NumPlayers = 64;
// An unloaded room's pieces stay in the object tables as garbage until a collection. A run builds tens of thousands
// of rooms, so the room benchmarks collect (untimed) every few dozen rooms: left to pile up, that garbage would grow
// the tables while rooms are timed and make the figure drift with the iteration count.
constexpr int32 GarbageInterval = 50;

// A generator of a Level 0 theme built of the engine's cube, seeded as a server's start-up seeds it.
AOstrelLevelGenerator* MakeGenerator(UWorld* World)
{
	UOstrelLevelTheme* Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage());
	Theme->LevelId = EOstrelLevelId::Level0;
	const FSoftObjectPath Cube(TEXT("/Engine/BasicShapes/Cube.Cube"));
	Theme->FloorMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->WallMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->CeilingMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->LightFixtureMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	AOstrelLevelGenerator* Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	Generator->CurrentTheme = Theme;
	Generator->ApplyTheme();
	Generator->SeedWorld(12345);
	return Generator;
}

// Each iteration builds one room at a fresh cell beside a block of rooms already loaded (the benchmark's argument),
// then unloads it untimed, so the loaded count stays what the argument says however many iterations run; the garbage
// it leaves is collected untimed too, so the object count does not grow with the iterations either.
void BuildRooms(benchmark::State& State, ENetMode NetMode)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetNetMode(NetMode);
	AOstrelLevelGenerator* Generator = MakeGenerator(World);
	const int32 Loaded = static_cast<int32>(State.range(0));
	for (int32 Room = 0; Room < Loaded; ++Room)
	{
		Generator->GenerateRoom(-100 - Room % 50, 40 + Room / 50);
	}
	int32 Cell = 0;
	for (auto _ : State)
	{
		const int32 X = 40 + Cell % 200;
		const int32 Y = 40 + Cell / 200;
		const auto Start = std::chrono::steady_clock::now();
		Generator->GenerateRoom(X, Y);
		State.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
		const int64 Key = AOstrelLevelGenerator::MakeRoomKey(X, Y, 0);
		if (FRoomData* Room = Generator->LoadedRooms.Find(Key))
		{
			Generator->DestroyRoomContents(*Room);
			Generator->LoadedRooms.Remove(Key);
		}
		++Cell;
		if (Cell % GarbageInterval == 0)
		{
			CollectGarbage();
		}
	}
	State.counters["loaded_rooms"] = static_cast<double>(Generator->LoadedRooms.Num());
	State.counters["rooms_per_second"] = benchmark::Counter(static_cast<double>(Cell), benchmark::Counter::kIsRate);
	World->DestroyWorld(false);
	CollectGarbage();
}

void BM_BuildLevel0Room_Client(benchmark::State& State)
{
	BuildRooms(State, NM_Client);
}

void BM_BuildLevel0Room_DedicatedServer(benchmark::State& State)
{
	BuildRooms(State, NM_DedicatedServer);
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

// 64 players 30 cells apart with their rooms loaded: a pass lists what each wants and what no one keeps.
void BM_StreamingPass_64Players_DedicatedServer(benchmark::State& State)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetNetMode(NM_DedicatedServer);
	AOstrelLevelGenerator* Generator = MakeGenerator(World);
	Generator->RenderRadius = 3;
	for (int32 Player = 0; Player < NumPlayers; ++Player)
	{
		const FVector Location = Generator->GetCellWorldLocation((Player % 8) * 30, (Player / 8) * 30) + FVector(400.0, 400.0, 90.0);
		Generator->RegisterPlayerPawn(SpawnPawnAt(World, Location));
	}
	Generator->UpdateRoomStreaming();
	Generator->MaxRoomsPerFrame = 1 << 20;
	while (!Generator->GetGenerationQueue().IsEmpty())
	{
		Generator->ProcessRoomGenerationQueue();
	}
	for (auto _ : State)
	{
		Generator->UpdateRoomStreaming();
		Generator->UpdateRoomUnloadSet(true);
		benchmark::DoNotOptimize(Generator->GetUnloadQueue().Num());
	}
	State.counters["loaded_rooms"] = static_cast<double>(Generator->LoadedRooms.Num());
	World->DestroyWorld(false);
	CollectGarbage();
}

// A client's room-light pass over its own rooms at a render radius.
void BM_RoomLightUpdate_Client(benchmark::State& State)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetNetMode(NM_Client);
	AOstrelLevelGenerator* Generator = MakeGenerator(World);
	Generator->RenderRadius = static_cast<int32>(State.range(0));
	Generator->RegisterPlayerPawn(SpawnPawnAt(World, Generator->GetCellWorldLocation(0, 0) + FVector(400.0, 400.0, 90.0)));
	Generator->UpdateRoomStreaming();
	Generator->MaxRoomsPerFrame = 1 << 20;
	while (!Generator->GetGenerationQueue().IsEmpty())
	{
		Generator->ProcessRoomGenerationQueue();
	}
	const TArray<FOstrelStreamingCell> Cells = Generator->CollectPawnCells();
	for (auto _ : State)
	{
		Generator->UpdateRoomLights(Cells);
		benchmark::ClobberMemory();
	}
	State.counters["loaded_rooms"] = static_cast<double>(Generator->LoadedRooms.Num());
	World->DestroyWorld(false);
	CollectGarbage();
}

// The distant walls of a connected maze, rebuilt as a room streaming in forces it, with the near rooms loaded.
void BM_DistantMazeWallRebuild_Client(benchmark::State& State)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetNetMode(NM_Client);
	AOstrelLevelGenerator* Generator = MakeGenerator(World);
	UOstrelLevelTheme* Theme = Generator->CurrentTheme;
	Theme->bConnectedMazeTopology = true;
	Theme->bEnableDistantMazeWalls = true;
	Theme->DistantMazeWallMesh = Theme->WallMesh;
	const FSoftObjectPath Grid(TEXT("/Engine/EngineMaterials/WorldGridMaterial.WorldGridMaterial"));
	Theme->DistantMazeWallMaterial = TSoftObjectPtr<UMaterialInterface>(Grid);
	Generator->ApplyTheme();
	Generator->PrepareDistantIndoorAssets(*Theme);
	Generator->RenderRadius = static_cast<int32>(State.range(0));
	const FVector Centre = Generator->GetCellWorldLocation(0, 0) + FVector(400.0, 400.0, 0.0);
	Generator->RegisterPlayerPawn(SpawnPawnAt(World, Centre + FVector(0.0, 0.0, 90.0)));
	Generator->UpdateRoomStreaming();
	Generator->MaxRoomsPerFrame = 1 << 20;
	while (!Generator->GetGenerationQueue().IsEmpty())
	{
		Generator->ProcessRoomGenerationQueue();
	}
	for (auto _ : State)
	{
		Generator->DistantWallsRoomCount = -1;
		Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, FVector2D(Centre.X, Centre.Y));
		benchmark::ClobberMemory();
	}
	State.counters["cells"] = static_cast<double>(Generator->DistantWallCells.Num());
	State.counters["walls"] = Generator->DistantMazeWalls ? static_cast<double>(Generator->DistantMazeWalls->GetInstanceCount()) : 0.0;
	World->DestroyWorld(false);
	CollectGarbage();
}

constexpr int32 BoxesPerRoom = 85;

// One room's boxes on a grid cell: floor tiles, wall pieces and fittings of assorted sizes.
void SpawnRoomBoxes(AActor* Owner, int32 CellX, int32 CellY, TArray<UBoxComponent*>& OutBoxes)
{
	for (int32 Index = 0; Index < BoxesPerRoom; ++Index)
	{
		UBoxComponent* Box = NewObject<UBoxComponent>(Owner);
		Box->SetRelativeLocation_Direct(FVector(CellX * 1000.0 + (Index % 9) * 110.0, CellY * 1000.0 + (Index / 9) * 110.0, (Index % 3) * 90.0));
		Box->SetBoxExtent(FVector(50.0 + Index % 5 * 4.0, 40.0, 10.0 + Index % 4 * 20.0), false);
		Box->SetupAttachment(Owner->GetRootComponent());
		Box->RegisterComponent();
		OutBoxes.Add(Box);
	}
}

// An actor with a root of its own to hold one room's boxes.
AActor* SpawnRoomOwner(UWorld* World)
{
	AActor* Owner = World->SpawnActor<AActor>();
	USceneComponent* Root = NewObject<USceneComponent>(Owner);
	Owner->SetRootComponent(Root);
	Root->RegisterComponent();
	return Owner;
}

void RegisterRooms(benchmark::State& State, bool bBatch)
{
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	TArray<UBoxComponent*> Standing;
	for (int32 Room = 0; Room < 300; ++Room)
	{
		SpawnRoomBoxes(SpawnRoomOwner(World), Room % 20, Room / 20, Standing);
	}
	AActor* Owner = SpawnRoomOwner(World);
	int32 Cell = 0;
	for (auto _ : State)
	{
		TArray<UBoxComponent*> Boxes;
		{
			FPrimitiveCollisionBatch Batch(bBatch ? World : nullptr);
			SpawnRoomBoxes(Owner, Cell % 20, 20 + Cell / 20 % 20, Boxes);
		}
		{
			FPrimitiveCollisionBatch Batch(bBatch ? World : nullptr);
			for (UBoxComponent* Box : Boxes)
			{
				Box->DestroyComponent();
			}
		}
		++Cell;
	}
	World->DestroyWorld(false);
	CollectGarbage();
}

void BM_RegisterAndRemoveRoomComponents_OneByOne(benchmark::State& State)
{
	RegisterRooms(State, false);
}

void BM_RegisterAndRemoveRoomComponents_InOneBatch(benchmark::State& State)
{
	RegisterRooms(State, true);
}
} // namespace

// A room built beside 0, 500 and 2,000 loaded rooms, 15 times each, with the 95th percentile beside the mean.
void RoomBuildRuns(benchmark::internal::Benchmark* Runs)
{
	Runs->ArgName("loaded")
		->Arg(0)
		->Arg(500)
		->Arg(2000)
		->UseManualTime()
		->Unit(benchmark::kMicrosecond)
		->Repetitions(15)
		->ComputeStatistics("p95", [](const std::vector<double>& V) { return Percentile(V, 0.95); });
}

BENCHMARK(BM_RegisterAndRemoveRoomComponents_OneByOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegisterAndRemoveRoomComponents_InOneBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildLevel0Room_Client)->Apply(RoomBuildRuns);
BENCHMARK(BM_BuildLevel0Room_DedicatedServer)->Apply(RoomBuildRuns);
BENCHMARK(BM_StreamingPass_64Players_DedicatedServer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomLightUpdate_Client)->Arg(6)->Arg(12)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DistantMazeWallRebuild_Client)->Arg(3)->Arg(8)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
