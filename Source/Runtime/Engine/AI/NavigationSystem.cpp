#include "Engine/AI/NavigationSystem.h"

#include "Core/Logging.h"
#include "Engine/AI/NavTileBuilder.h"
#include "Engine/AI/NavTileWorker.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <chrono>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

DEFINE_LOG_CATEGORY_STATIC(LogNavigation, Log, All);

namespace
{
constexpr int32 MaxPathPolys = 512;
constexpr int32 MaxNodes = 4096;
// Tiles gathered but not yet built: bounds the geometry waiting in memory.
constexpr int32 MaxTilesInFlight = 64;
// Tiles build side by side on this many threads, beside the game thread.
constexpr int32 NumWorkerThreads = 2;
// Rooms stream in a few a frame: a built tile they change is rebuilt once they stop, not once per room.
constexpr double GeometrySettleSeconds = 0.5;

// Detour works in a Y-up frame: (x, y, z) of ours is (x, z, y) of its.
void ToRecast(const FVector& V, float* Out)
{
	Out[0] = static_cast<float>(V.X);
	Out[1] = static_cast<float>(V.Z);
	Out[2] = static_cast<float>(V.Y);
}

FVector FromRecast(const float* V)
{
	return FVector(V[0], V[2], V[1]);
}

struct FMeshDeleter
{
	void operator()(dtNavMesh* Mesh) const { dtFreeNavMesh(Mesh); }
	void operator()(dtNavMeshQuery* Query) const { dtFreeNavMeshQuery(Query); }
};

uint64 TileKey(int32 X, int32 Y)
{
	return (static_cast<uint64>(static_cast<uint32>(X)) << 32) | static_cast<uint32>(Y);
}

int32 KeyX(uint64 Key)
{
	return static_cast<int32>(static_cast<uint32>(Key >> 32));
}

int32 KeyY(uint64 Key)
{
	return static_cast<int32>(static_cast<uint32>(Key));
}

// Tiles are columns from the volume's floor to its top, rounded out to whole steps of this height, so that a volume
// growing or shrinking by a room's height does not make every tile out of date.
constexpr double ColumnHeightStep = 1000.0;

bool ContainsXY(const FBox& Outer, const FBox& Inner)
{
	return Inner.Min.X >= Outer.Min.X && Inner.Max.X <= Outer.Max.X && Inner.Min.Y >= Outer.Min.Y && Inner.Max.Y <= Outer.Max.Y;
}

double Now()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

struct UNavigationSystemV1::FMeshSet
{
	struct FTile
	{
		dtTileRef Ref = 0;
		// Each need of a build takes a new stamp, unique in the system (so a build for a tile dropped and claimed again
		// is never taken for the new one's); the tile is current when the build swapped in carries it.
		uint32 Stamp = 0;
		uint32 BuiltStamp = 0;
		bool bQueued = false;
		bool bInFlight = false;
		// A built tile whose geometry changes waits until it has been still this long (seconds of Tick).
		double SettledAt = 0.0;
		bool IsCurrent() const { return BuiltStamp == Stamp; }
	};
	struct FVolumeMesh
	{
		TWeakObjectPtr<ANavMeshBoundsVolume> Volume;
		uint32 Id = 0;
		FBox Box;
		// The tiles' columns span these heights.
		double MinZ = 0.0;
		double MaxZ = 0.0;
		std::unique_ptr<dtNavMesh, FMeshDeleter> Mesh;
		std::unique_ptr<dtNavMeshQuery, FMeshDeleter> Query;
		std::unordered_map<uint64, FTile> Tiles;
		int32 NumTiles = 0;
	};
	struct FQueued
	{
		uint32 VolumeId = 0;
		uint64 Key = 0;
	};

	FVolumeMesh* FindVolume(uint32 Id)
	{
		for (const std::unique_ptr<FVolumeMesh>& Entry : Volumes)
		{
			if (Entry->Id == Id)
			{
				return Entry.get();
			}
		}
		return nullptr;
	}

	// The tile needs a (new) build; a build already under way for it will not count as current when it arrives.
	void NeedBuild(FVolumeMesh& Volume, uint64 Key, FTile& Tile)
	{
		Tile.Stamp = ++LastStamp;
		Enqueue(Volume, Key, Tile);
	}

	// A tile newly claimed, queued for its first build.
	void Claim(FVolumeMesh& Volume, uint64 Key)
	{
		if (auto [It, bAdded] = Volume.Tiles.try_emplace(Key); bAdded)
		{
			NeedBuild(Volume, Key, It->second);
		}
	}

	void Enqueue(const FVolumeMesh& Volume, uint64 Key, FTile& Tile)
	{
		if (!Tile.bQueued)
		{
			Tile.bQueued = true;
			Queue.push_back({Volume.Id, Key});
		}
	}

	// Takes the tile's data off the mesh; Dropped counts it as a tile gone rather than one being replaced.
	void RemoveTile(FVolumeMesh& Volume, FTile& Tile, bool bDropped = true)
	{
		if (Tile.Ref != 0)
		{
			Volume.Mesh->removeTile(Tile.Ref, nullptr, nullptr);
			Tile.Ref = 0;
			--Volume.NumTiles;
			Stats.NumTilesRemoved += bDropped ? 1 : 0;
		}
	}

	// The build of a tile with the given stamp is swapped in. One overtaken by a later change still replaces what
	// the tile had (it is newer), and the tile goes back to the queue: under a stream of changes (rooms arriving at
	// the edge of a claim) a tile keeps getting better instead of waiting for the changes to stop.
	void Apply(FVolumeMesh& Volume, uint64 Key, FTile& Tile, uint32 Stamp, NavTile::FOutput&& Output, double BuildSeconds)
	{
		Stats.TileBuildSeconds += BuildSeconds;
		if (Stamp != Tile.Stamp)
		{
			Enqueue(Volume, Key, Tile);
		}
		RemoveTile(Volume, Tile, false);
		Tile.BuiltStamp = Stamp;
		++Stats.NumTilesBuilt;
		if (Output.NumPolys > NavTile::MaxPolysPerTile)
		{
			UE_LOG(LogNavigation, Warning, TEXT("Navigation tile (%d, %d) has %d polygons, more than a tile holds (%d); it is left out."),
				KeyX(Key), KeyY(Key), Output.NumPolys, NavTile::MaxPolysPerTile);
		}
		if (!Output.Data)
		{
			return;
		}
		dtTileRef Ref = 0;
		if (dtStatusFailed(Volume.Mesh->addTile(Output.Data.get(), Output.DataSize, DT_TILE_FREE_DATA, 0, &Ref)))
		{
			UE_LOG(LogNavigation, Warning, TEXT("Navigation tile (%d, %d) could not be added to its mesh."), KeyX(Key), KeyY(Key));
			return;
		}
		// The mesh owns the data now.
		Output.Data.release();
		Tile.Ref = Ref;
		++Volume.NumTiles;
	}

	std::vector<std::unique_ptr<FVolumeMesh>> Volumes;
	TArray<TWeakObjectPtr<ANavMeshBoundsVolume>> Announced;
	uint32 NextVolumeId = 1;
	uint32 LastStamp = 0;
	std::deque<FQueued> Queue;
	// Seconds of Tick so far, for tiles settling after a change.
	double Clock = 0.0;
	FNavTileWorker Worker{NumWorkerThreads};
	std::vector<FNavTileWorker::FResult> Finished;
	TArray<FBox> ChangedGeometry;
	dtQueryFilter Filter;
	FNavigationTileStats Stats;
};

UNavigationSystemV1::UNavigationSystemV1() : Meshes(std::make_unique<FMeshSet>()) {}

UNavigationSystemV1::~UNavigationSystemV1()
{
	if (UWorld* World = OwningWorld.Get())
	{
		World->GetCollisionScene().SetRecordStaticChanges(false);
	}
}

UNavigationSystemV1* UNavigationSystemV1::GetCurrent(const UWorld* World)
{
	return World ? World->GetNavigationSystem() : nullptr;
}

UNavigationSystemV1* UNavigationSystemV1::CreateForWorld(UWorld& World)
{
	if (!World.NavigationSystem)
	{
		World.NavigationSystem = NewObject<UNavigationSystemV1>(&World);
		World.NavigationSystem->OwningWorld = &World;
		World.GetCollisionScene().SetRecordStaticChanges(true);
	}
	return World.NavigationSystem;
}

UWorld* UNavigationSystemV1::GetWorld() const
{
	return OwningWorld.Get();
}

FNavigationTileStats UNavigationSystemV1::GetTileStats() const
{
	FNavigationTileStats Stats = Meshes->Stats;
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Meshes->Volumes)
	{
		Stats.NumTiles += Volume->NumTiles;
	}
	Stats.NumPending = static_cast<int32>(Meshes->Queue.size() + Meshes->Finished.size()) + Meshes->Worker.GetNumInFlight();
	return Stats;
}

void UNavigationSystemV1::OnNavigationBoundsUpdated(ANavMeshBoundsVolume* Volume)
{
	if (Volume)
	{
		Meshes->Announced.AddUnique(Volume);
	}
	bVolumesChanged = true;
}

void UNavigationSystemV1::RegisterNavigationInvoker(AActor& Invoker, float TileGenerationRadius, float TileRemovalRadius)
{
	for (FInvoker& Entry : Invokers)
	{
		if (Entry.Actor.Get() == &Invoker)
		{
			bClaimsChanged |= Entry.GenerationRadius != TileGenerationRadius || Entry.RemovalRadius != TileRemovalRadius;
			Entry.GenerationRadius = TileGenerationRadius;
			Entry.RemovalRadius = TileRemovalRadius;
			return;
		}
	}
	FInvoker& Added = Invokers.AddDefaulted_GetRef();
	Added.Actor = &Invoker;
	Added.GenerationRadius = TileGenerationRadius;
	Added.RemovalRadius = TileRemovalRadius;
	// A newcomer only adds claims: its own columns, without going over everyone else's.
	if (bClaimsChanged || !bBuiltOnlyAroundInvokers || !bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		bClaimsChanged = true;
		return;
	}
	Added.Generation = RectAround(Invoker.GetActorLocation(), Added.GenerationRadius);
	Added.Removal = RectAround(Invoker.GetActorLocation(), FMath::Max(Added.RemovalRadius, Added.GenerationRadius));
	AddClaims(Added);
}

void UNavigationSystemV1::UnregisterNavigationInvoker(AActor& Invoker)
{
	const int32 Index = Invokers.IndexOfByPredicate([&Invoker](const FInvoker& Entry) { return Entry.Actor.Get() == &Invoker; });
	if (Index == INDEX_NONE)
	{
		return;
	}
	const FTileRect Released = Invokers[Index].Removal;
	Invokers.RemoveAt(Index);
	// Only the columns it kept can go, where no one else keeps them.
	if (bClaimsChanged || !bBuiltOnlyAroundInvokers || !bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		bClaimsChanged = true;
		return;
	}
	ReleaseClaims(Released, FTileRect());
}

void UNavigationSystemV1::MarkDirty()
{
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Meshes->Volumes)
	{
		for (auto& [Key, Tile] : Volume->Tiles)
		{
			Meshes->NeedBuild(*Volume, Key, Tile);
		}
	}
}

UNavigationSystemV1::FTileRect UNavigationSystemV1::RectAround(const FVector& Location, double Radius)
{
	return TilesInside(FBox(Location - FVector(Radius, Radius, 0.0), Location + FVector(Radius, Radius, 0.0)));
}

bool UNavigationSystemV1::IsNavigationBuildInProgress() const
{
	return bVolumesChanged || bClaimsChanged || !Meshes->Queue.empty() || Meshes->Worker.GetNumInFlight() > 0 || !Meshes->Finished.empty();
}

void UNavigationSystemV1::Tick(float DeltaSeconds)
{
	if (!bBuildEnabled)
	{
		return;
	}
	const double Start = Now();
	Meshes->Clock += DeltaSeconds;
	ApplyFinishedTiles(TickBuildBudgetSeconds * 0.5);
	Refresh();
	DispatchQueuedTiles(FMath::Max(TickBuildBudgetSeconds - (Now() - Start), 0.0));
	Meshes->Stats.LastTickSeconds = Now() - Start;
}

void UNavigationSystemV1::Build()
{
	do
	{
		Meshes->Worker.WaitUntilIdle();
		ApplyFinishedTiles(-1.0);
		Refresh();
		DispatchQueuedTiles(-1.0);
	} while (!Meshes->Queue.empty() || Meshes->Worker.GetNumInFlight() > 0 || !Meshes->Finished.empty());
}

void UNavigationSystemV1::Refresh()
{
	if (Invokers.RemoveAll([](const FInvoker& Entry) { return !Entry.Actor.IsValid(); }) > 0)
	{
		bClaimsChanged = true;
	}
	if (bVolumesChanged)
	{
		RefreshVolumes();
	}
	if (bClaimsChanged || bBuiltOnlyAroundInvokers != bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		RefreshClaims();
	}
	else if (bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		MoveClaims();
	}
	MarkChangedGeometry();
}

void UNavigationSystemV1::RefreshVolumes()
{
	bVolumesChanged = false;
	FMeshSet& Set = *Meshes;
	bool bExtentChanged = false;
	Set.Announced.RemoveAll([](const TWeakObjectPtr<ANavMeshBoundsVolume>& Volume) { return !Volume.IsValid() || Volume->IsActorBeingDestroyed(); });
	// Volumes gone (or emptied) take their meshes with them.
	std::erase_if(Set.Volumes, [&Set](const std::unique_ptr<FMeshSet::FVolumeMesh>& Entry) {
		return !Set.Announced.Contains(Entry->Volume) || !Entry->Volume->GetComponentsBoundingBox().IsValid;
	});
	for (const TWeakObjectPtr<ANavMeshBoundsVolume>& Volume : Set.Announced)
	{
		const FBox Box = Volume->GetComponentsBoundingBox();
		if (!Box.IsValid)
		{
			continue;
		}
		FMeshSet::FVolumeMesh* Entry = nullptr;
		for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Existing : Set.Volumes)
		{
			Entry = Existing->Volume == Volume ? Existing.get() : Entry;
		}
		if (!Entry)
		{
			auto Created = std::make_unique<FMeshSet::FVolumeMesh>();
			Created->Volume = Volume;
			Created->Id = Set.NextVolumeId++;
			Created->Mesh.reset(dtAllocNavMesh());
			Created->Query.reset(dtAllocNavMeshQuery());
			dtNavMeshParams Params{};
			Params.tileWidth = static_cast<float>(TileSize);
			Params.tileHeight = static_cast<float>(TileSize);
			Params.maxTiles = NavTile::MaxTiles;
			Params.maxPolys = NavTile::MaxPolysPerTile;
			if (!Created->Mesh || dtStatusFailed(Created->Mesh->init(&Params)) || !Created->Query ||
				dtStatusFailed(Created->Query->init(Created->Mesh.get(), MaxNodes)))
			{
				UE_LOG(LogNavigation, Error, TEXT("A navigation mesh could not be made for %s."), *Volume->GetName());
				continue;
			}
			Created->Box = Box;
			Created->MinZ = FMath::FloorToDouble(Box.Min.Z / ColumnHeightStep) * ColumnHeightStep;
			Created->MaxZ = FMath::CeilToDouble(Box.Max.Z / ColumnHeightStep) * ColumnHeightStep;
			Set.Volumes.push_back(std::move(Created));
			bExtentChanged = true;
			continue;
		}
		// Tiles no longer over the volume go; the claims reach any new columns below.
		if (const FTileRect Inside = TilesInside(Box); !(Inside == TilesInside(Entry->Box)))
		{
			bExtentChanged = true;
			for (auto It = Entry->Tiles.begin(); It != Entry->Tiles.end();)
			{
				if (Inside.Contains(KeyX(It->first), KeyY(It->first)))
				{
					++It;
					continue;
				}
				Set.RemoveTile(*Entry, It->second);
				It = Entry->Tiles.erase(It);
			}
		}
		// A new height of the columns makes every tile out of date.
		const double MinZ = FMath::FloorToDouble(Box.Min.Z / ColumnHeightStep) * ColumnHeightStep;
		const double MaxZ = FMath::CeilToDouble(Box.Max.Z / ColumnHeightStep) * ColumnHeightStep;
		if (MinZ != Entry->MinZ || MaxZ != Entry->MaxZ)
		{
			for (auto& [Key, Tile] : Entry->Tiles)
			{
				Set.NeedBuild(*Entry, Key, Tile);
			}
		}
		// Tiles reaching past a moved side see a different cut of walkable space.
		else if (Box.Min != Entry->Box.Min || Box.Max != Entry->Box.Max)
		{
			for (auto& [Key, Tile] : Entry->Tiles)
			{
				const FBox Column = NavTile::TileColumn(KeyX(Key), KeyY(Key), MinZ, MaxZ).ExpandBy(FVector(NavTile::BorderReach(), NavTile::BorderReach(), 0.0));
				if (!ContainsXY(Box, Column) || !ContainsXY(Entry->Box, Column))
				{
					Set.NeedBuild(*Entry, Key, Tile);
				}
			}
		}
		Entry->MinZ = MinZ;
		Entry->MaxZ = MaxZ;
		Entry->Box = Box;
	}
	if (!bExtentChanged)
	{
		return;
	}
	// Around invokers a volume reaching new columns adds the claims there; over whole volumes every claim is new.
	if (bClaimsChanged || !bBuiltOnlyAroundInvokers || !bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		bClaimsChanged = true;
		return;
	}
	for (const FInvoker& Entry : Invokers)
	{
		AddClaims(Entry);
	}
}

UNavigationSystemV1::FTileRect UNavigationSystemV1::TilesInside(const FBox& Box)
{
	FTileRect Rect;
	NavTile::TileRangeOf(Box.Min.X, Box.Max.X, Rect.MinX, Rect.MaxX);
	NavTile::TileRangeOf(Box.Min.Y, Box.Max.Y, Rect.MinY, Rect.MaxY);
	return Rect;
}

void UNavigationSystemV1::AddClaims(const FInvoker& Entry)
{
	FMeshSet& Set = *Meshes;
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Set.Volumes)
	{
		const FTileRect Inside = TilesInside(Volume->Box);
		for (int32 X = FMath::Max(Entry.Generation.MinX, Inside.MinX); X <= FMath::Min(Entry.Generation.MaxX, Inside.MaxX); ++X)
		{
			for (int32 Y = FMath::Max(Entry.Generation.MinY, Inside.MinY); Y <= FMath::Min(Entry.Generation.MaxY, Inside.MaxY); ++Y)
			{
				Set.Claim(*Volume, TileKey(X, Y));
			}
		}
	}
}

void UNavigationSystemV1::ReleaseClaims(const FTileRect& Released, const FTileRect& Still)
{
	FMeshSet& Set = *Meshes;
	const auto KeptByAny = [this](int32 X, int32 Y) {
		return Invokers.ContainsByPredicate([X, Y](const FInvoker& Other) { return Other.Removal.Contains(X, Y); });
	};
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Set.Volumes)
	{
		for (int32 X = Released.MinX; X <= Released.MaxX; ++X)
		{
			for (int32 Y = Released.MinY; Y <= Released.MaxY; ++Y)
			{
				auto It = Still.Contains(X, Y) ? Volume->Tiles.end() : Volume->Tiles.find(TileKey(X, Y));
				if (It != Volume->Tiles.end() && !KeptByAny(X, Y))
				{
					Set.RemoveTile(*Volume, It->second);
					Volume->Tiles.erase(It);
				}
			}
		}
	}
}

void UNavigationSystemV1::MoveClaims()
{
	for (FInvoker& Entry : Invokers)
	{
		const FVector Location = Entry.Actor->GetActorLocation();
		const FTileRect Generation = RectAround(Location, Entry.GenerationRadius);
		if (Generation == Entry.Generation)
		{
			continue;
		}
		// Only the columns this invoker newly claims, and those it let go of that no one else keeps, change.
		const FTileRect OldRemoval = Entry.Removal;
		Entry.Generation = Generation;
		Entry.Removal = RectAround(Location, FMath::Max(Entry.RemovalRadius, Entry.GenerationRadius));
		AddClaims(Entry);
		ReleaseClaims(OldRemoval, Entry.Removal);
	}
}

void UNavigationSystemV1::RefreshClaims()
{
	bClaimsChanged = false;
	// Tiles built for the other way of generating were never claimed by an invoker: only the new claims keep tiles.
	const bool bSwitched = bBuiltOnlyAroundInvokers != bGenerateNavigationOnlyAroundNavigationInvokers;
	bBuiltOnlyAroundInvokers = bGenerateNavigationOnlyAroundNavigationInvokers;
	FMeshSet& Set = *Meshes;
	for (FInvoker& Entry : Invokers)
	{
		const FVector Location = Entry.Actor->GetActorLocation();
		Entry.Generation = RectAround(Location, Entry.GenerationRadius);
		Entry.Removal = RectAround(Location, FMath::Max(Entry.RemovalRadius, Entry.GenerationRadius));
	}
	std::unordered_set<uint64> Wanted;
	std::unordered_set<uint64> Kept;
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Set.Volumes)
	{
		const FTileRect Inside = TilesInside(Volume->Box);
		const auto Claim = [&Inside](const FTileRect& Rect, std::unordered_set<uint64>& Into) {
			for (int32 X = FMath::Max(Rect.MinX, Inside.MinX); X <= FMath::Min(Rect.MaxX, Inside.MaxX); ++X)
			{
				for (int32 Y = FMath::Max(Rect.MinY, Inside.MinY); Y <= FMath::Min(Rect.MaxY, Inside.MaxY); ++Y)
				{
					Into.insert(TileKey(X, Y));
				}
			}
		};
		Wanted.clear();
		Kept.clear();
		if (!bGenerateNavigationOnlyAroundNavigationInvokers)
		{
			Claim(Inside, Wanted);
		}
		else
		{
			// Each invoker claims whole columns of tiles around it (every floor above and below).
			for (const FInvoker& Entry : Invokers)
			{
				Claim(Entry.Generation, Wanted);
				Claim(bSwitched ? Entry.Generation : Entry.Removal, Kept);
			}
		}
		// Tiles no claim keeps go; a tile only kept, never built or out of date, is not worth a build.
		for (auto It = Volume->Tiles.begin(); It != Volume->Tiles.end();)
		{
			FMeshSet::FTile& Tile = It->second;
			const bool bWanted = Wanted.contains(It->first);
			if (bWanted || (Kept.contains(It->first) && Tile.IsCurrent()))
			{
				++It;
				continue;
			}
			Set.RemoveTile(*Volume, Tile);
			It = Volume->Tiles.erase(It);
		}
		for (const uint64 Key : Wanted)
		{
			Set.Claim(*Volume, Key);
		}
	}
}

void UNavigationSystemV1::MarkChangedGeometry()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FMeshSet& Set = *Meshes;
	World->GetCollisionScene().TakeStaticChanges(Set.ChangedGeometry);
	for (const FBox& Changed : Set.ChangedGeometry)
	{
		// Every tile whose build reads geometry there.
		const FBox Reach = Changed.ExpandBy(FVector(NavTile::BorderReach(), NavTile::BorderReach(), 0.0));
		for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Volume : Set.Volumes)
		{
			if (Volume->Tiles.empty() || Reach.Max.Z < Volume->MinZ || Reach.Min.Z > Volume->MaxZ)
			{
				continue;
			}
			const FTileRect Rect = TilesInside(Reach);
			const int64 Area = static_cast<int64>(Rect.MaxX - Rect.MinX + 1) * (Rect.MaxY - Rect.MinY + 1);
			const auto Touch = [&](uint64 Key, FMeshSet::FTile& Tile) {
				const int32 X = KeyX(Key);
				const int32 Y = KeyY(Key);
				if (X >= Rect.MinX && X <= Rect.MaxX && Y >= Rect.MinY && Y <= Rect.MaxY)
				{
					Tile.SettledAt = Tile.BuiltStamp != 0 ? Set.Clock + GeometrySettleSeconds : 0.0;
					Set.NeedBuild(*Volume, Key, Tile);
				}
			};
			// A change wider than the tiles held walks the tiles rather than the change's columns.
			if (Area > static_cast<int64>(Volume->Tiles.size()))
			{
				for (auto& [Key, Tile] : Volume->Tiles)
				{
					Touch(Key, Tile);
				}
				continue;
			}
			for (int32 X = Rect.MinX; X <= Rect.MaxX; ++X)
			{
				for (int32 Y = Rect.MinY; Y <= Rect.MaxY; ++Y)
				{
					if (auto It = Volume->Tiles.find(TileKey(X, Y)); It != Volume->Tiles.end())
					{
						Touch(It->first, It->second);
					}
				}
			}
		}
	}
	Set.ChangedGeometry.Reset();
}

void UNavigationSystemV1::ApplyFinishedTiles(double BudgetSeconds)
{
	FMeshSet& Set = *Meshes;
	Set.Worker.TakeResults(Set.Finished);
	const double Start = Now();
	size_t Applied = 0;
	// Swapping a tile in links it to its neighbours: a pile of them waits for the next tick rather than stall this one.
	for (; Applied < Set.Finished.size() && (BudgetSeconds < 0.0 || Applied == 0 || Now() - Start < BudgetSeconds); ++Applied)
	{
		FNavTileWorker::FResult& Result = Set.Finished[Applied];
		FMeshSet::FVolumeMesh* Volume = Set.FindVolume(Result.VolumeId);
		auto It = Volume ? Volume->Tiles.find(TileKey(Result.TileX, Result.TileY)) : decltype(Volume->Tiles.end()){};
		if (!Volume || It == Volume->Tiles.end())
		{
			continue;
		}
		It->second.bInFlight = false;
		Set.Apply(*Volume, It->first, It->second, Result.Stamp, std::move(Result.Output), Result.BuildSeconds);
	}
	Set.Finished.erase(Set.Finished.begin(), Set.Finished.begin() + static_cast<std::ptrdiff_t>(Applied));
}

void UNavigationSystemV1::DispatchQueuedTiles(double BudgetSeconds)
{
	const UWorld* World = GetWorld();
	FMeshSet& Set = *Meshes;
	const double Start = Now();
	bool bStartedOne = false;
	std::vector<FMeshSet::FQueued> Settling;
	while (World && !Set.Queue.empty() && (BudgetSeconds < 0.0 || !bStartedOne || Now() - Start < BudgetSeconds) &&
		   (BudgetSeconds < 0.0 || Set.Worker.GetNumInFlight() + static_cast<int32>(Set.Finished.size()) < MaxTilesInFlight))
	{
		const FMeshSet::FQueued Next = Set.Queue.front();
		Set.Queue.pop_front();
		FMeshSet::FVolumeMesh* Volume = Set.FindVolume(Next.VolumeId);
		auto It = Volume ? Volume->Tiles.find(Next.Key) : decltype(Volume->Tiles.end()){};
		if (!Volume || It == Volume->Tiles.end())
		{
			continue;
		}
		FMeshSet::FTile& Tile = It->second;
		Tile.bQueued = false;
		// A tile already current, or whose earlier build is still under way (its result requeues it), waits.
		if (Tile.IsCurrent() || Tile.bInFlight)
		{
			continue;
		}
		if (BudgetSeconds >= 0.0 && Tile.SettledAt > Set.Clock)
		{
			Tile.bQueued = true;
			Settling.push_back(Next);
			continue;
		}
		FNavTileWorker::FJob Job;
		Job.VolumeId = Volume->Id;
		Job.Stamp = Tile.Stamp;
		Job.Input.TileX = KeyX(Next.Key);
		Job.Input.TileY = KeyY(Next.Key);
		Job.Input.MinZ = Volume->MinZ;
		Job.Input.MaxZ = Volume->MaxZ;
		Job.Input.Within = Volume->Box;
		NavTile::GatherBodies(*World, NavTile::TileColumn(Job.Input.TileX, Job.Input.TileY, Job.Input.MinZ, Job.Input.MaxZ), Job.Input);
		bStartedOne = true;
		if (BudgetSeconds < 0.0)
		{
			const double BuildStart = Now();
			NavTile::FOutput Output = NavTile::Build(Job.Input);
			Set.Apply(*Volume, Next.Key, Tile, Job.Stamp, std::move(Output), Now() - BuildStart);
			continue;
		}
		Tile.bInFlight = true;
		Set.Worker.Push(std::move(Job));
	}
	Set.Queue.insert(Set.Queue.end(), Settling.begin(), Settling.end());
}

bool UNavigationSystemV1::ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent) const
{
	bool bFound = false;
	double BestDistance = 0.0;
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Entry : Meshes->Volumes)
	{
		if (Entry->NumTiles == 0 || !Entry->Box.ExpandBy(Extent).IsInside(Point))
		{
			continue;
		}
		float Center[3];
		float HalfExtents[3];
		float Nearest[3];
		ToRecast(Point, Center);
		ToRecast(Extent, HalfExtents);
		dtPolyRef Ref = 0;
		if (dtStatusFailed(Entry->Query->findNearestPoly(Center, HalfExtents, &Meshes->Filter, &Ref, Nearest)) || Ref == 0)
		{
			continue;
		}
		const FVector Location = FromRecast(Nearest);
		const double Distance = FVector::DistSquared(Location, Point);
		if (!bFound || Distance < BestDistance)
		{
			bFound = true;
			BestDistance = Distance;
			OutLocation.Location = Location;
			OutLocation.NodeRef = Ref;
		}
	}
	return bFound;
}

bool UNavigationSystemV1::FindPathSync(const FVector& Start, const FVector& End, TArray<FVector>& OutPoints, bool& bOutPartial) const
{
	const float SearchExtent[3] = {100.0f, 250.0f, 100.0f};
	for (const std::unique_ptr<FMeshSet::FVolumeMesh>& Entry : Meshes->Volumes)
	{
		if (Entry->NumTiles == 0)
		{
			continue;
		}
		float StartPos[3];
		float EndPos[3];
		float StartNearest[3];
		float EndNearest[3];
		ToRecast(Start, StartPos);
		ToRecast(End, EndPos);
		dtPolyRef StartRef = 0;
		dtPolyRef EndRef = 0;
		dtNavMeshQuery& Query = *Entry->Query;
		if (dtStatusFailed(Query.findNearestPoly(StartPos, SearchExtent, &Meshes->Filter, &StartRef, StartNearest)) || StartRef == 0 ||
			dtStatusFailed(Query.findNearestPoly(EndPos, SearchExtent, &Meshes->Filter, &EndRef, EndNearest)) || EndRef == 0)
		{
			continue;
		}
		dtPolyRef Polys[MaxPathPolys];
		int NumPolys = 0;
		const dtStatus Status = Query.findPath(StartRef, EndRef, StartNearest, EndNearest, &Meshes->Filter, Polys, &NumPolys, MaxPathPolys);
		if (dtStatusFailed(Status) || NumPolys == 0)
		{
			return false;
		}
		float Corners[MaxPathPolys * 3];
		unsigned char Flags[MaxPathPolys];
		dtPolyRef CornerPolys[MaxPathPolys];
		int NumCorners = 0;
		float PathEnd[3];
		dtVcopy(PathEnd, EndNearest);
		bOutPartial = Polys[NumPolys - 1] != EndRef;
		if (bOutPartial)
		{
			Query.closestPointOnPoly(Polys[NumPolys - 1], EndNearest, PathEnd, nullptr);
		}
		if (dtStatusFailed(Query.findStraightPath(StartNearest, PathEnd, Polys, NumPolys, Corners, Flags, CornerPolys, &NumCorners, MaxPathPolys)) ||
			NumCorners == 0)
		{
			return false;
		}
		OutPoints.Reset();
		for (int Corner = 0; Corner < NumCorners; ++Corner)
		{
			OutPoints.Add(FromRecast(&Corners[Corner * 3]));
		}
		if (OutPoints.Num() == 1)
		{
			OutPoints.Add(OutPoints[0]);
		}
		return true;
	}
	return false;
}

UNavigationPath* UNavigationSystemV1::FindPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart, const FVector& PathEnd)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	const UNavigationSystemV1* Navigation = GetCurrent(World);
	if (!Navigation)
	{
		return nullptr;
	}
	UNavigationPath* Path = NewObject<UNavigationPath>(World);
	bool bPartial = false;
	if (!Navigation->FindPathSync(PathStart, PathEnd, Path->PathPoints, bPartial))
	{
		Path->PathPoints.Reset();
	}
	Path->bIsPartial = bPartial;
	return Path;
}
