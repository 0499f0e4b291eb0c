#include "Engine/AI/NavigationSystem.h"

#include "Core/Logging.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <utility>
#include <vector>

namespace
{
// The walking agent: the player-sized capsule (radius 34, height 192) with its 45 cm step.
constexpr float CellSize = 20.0f;
constexpr float CellHeight = 10.0f;
constexpr float AgentRadius = 34.0f;
constexpr float AgentHeight = 192.0f;
constexpr float AgentClimb = 45.0f;
constexpr float WalkableSlopeDegrees = 44.0f;
constexpr int32 MaxPathPolys = 512;
constexpr int32 MaxNodes = 4096;
// Invokers ask for whole tiles, so a point just beyond an invoker's radius can still be on the mesh.
constexpr double InvokerTileSize = 1600.0;

double SnapDown(double Value)
{
	return FMath::FloorToDouble(Value / InvokerTileSize) * InvokerTileSize;
}

double SnapUp(double Value)
{
	return FMath::CeilToDouble(Value / InvokerTileSize) * InvokerTileSize;
}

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

// The triangles of one collision body, in world space, appended to the Recast soup.
void AppendBodyTriangles(const FCollisionBodyDesc& Desc, std::vector<float>& Vertices, std::vector<int>& Triangles)
{
	const auto AddMesh = [&](const FTransform& Transform, const TArray<FVector>& Local, const TArray<int32>& Indices) {
		const int Base = static_cast<int>(Vertices.size() / 3);
		for (const FVector& Vertex : Local)
		{
			float Out[3];
			ToRecast(Transform.TransformPosition(Vertex), Out);
			Vertices.insert(Vertices.end(), Out, Out + 3);
		}
		// Our winding is counter-clockwise seen from outside in a Z-up frame; the axis swap mirrors it.
		for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
		{
			Triangles.push_back(Base + Indices[Index]);
			Triangles.push_back(Base + Indices[Index + 2]);
			Triangles.push_back(Base + Indices[Index + 1]);
		}
	};
	const auto AddBox = [&](const FTransform& Transform, const FVector& E) {
		const TArray<FVector> Corners = {FVector(-E.X, -E.Y, -E.Z), FVector(E.X, -E.Y, -E.Z), FVector(E.X, E.Y, -E.Z), FVector(-E.X, E.Y, -E.Z),
			FVector(-E.X, -E.Y, E.Z), FVector(E.X, -E.Y, E.Z), FVector(E.X, E.Y, E.Z), FVector(-E.X, E.Y, E.Z)};
		const TArray<int32> Faces = {4, 5, 6, 4, 6, 7, 0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
		AddMesh(Transform, Corners, Faces);
	};
	const FCollisionGeometry& Geometry = Desc.Geometry;
	switch (Geometry.Shape)
	{
	case ECollisionBodyShape::Box:
		AddBox(Desc.Transform, Geometry.BoxHalfExtent);
		break;
	case ECollisionBodyShape::TriangleMesh:
	{
		// A collision mesh comes in the engine's winding (front face (V2 - V0) x (V1 - V0)), the reverse of ours.
		TArray<int32> Indices = Geometry.Indices;
		for (int32 Index = 0; Index + 2 < Indices.Num(); Index += 3)
		{
			std::swap(Indices[Index + 1], Indices[Index + 2]);
		}
		AddMesh(Desc.Transform, Geometry.Vertices, Indices);
		break;
	}
	case ECollisionBodyShape::InstancedBoxes:
		for (const FTransform& Instance : Geometry.Instances)
		{
			AddBox(Instance * Desc.Transform, Geometry.BoxHalfExtent);
		}
		break;
	default:
		break;
	}
}
} // namespace

struct UNavigationSystemV1::FMeshSet
{
	struct FMesh
	{
		FBox Bounds;
		std::unique_ptr<dtNavMesh, FMeshDeleter> Mesh;
		std::unique_ptr<dtNavMeshQuery, FMeshDeleter> Query;
	};
	TArray<std::unique_ptr<FMesh>> Entries;
	dtQueryFilter Filter;
};

namespace
{
// One single-tile mesh over Bounds from the blocking collision inside it; null when nothing walkable is there.
std::unique_ptr<UNavigationSystemV1::FMeshSet::FMesh> BuildMesh(const UWorld& World, const FBox& Bounds);
} // namespace

UNavigationSystemV1::UNavigationSystemV1() : Meshes(std::make_unique<FMeshSet>()) {}

UNavigationSystemV1::~UNavigationSystemV1() = default;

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
	}
	return World.NavigationSystem;
}

UWorld* UNavigationSystemV1::GetWorld() const
{
	return OwningWorld.Get();
}

int32 UNavigationSystemV1::GetNumMeshes() const
{
	return Meshes->Entries.Num();
}

void UNavigationSystemV1::OnNavigationBoundsUpdated(ANavMeshBoundsVolume* Volume)
{
	if (Volume)
	{
		Volumes.AddUnique(Volume);
	}
	bDirty = true;
}

void UNavigationSystemV1::RegisterNavigationInvoker(AActor& Invoker, float TileGenerationRadius, float TileRemovalRadius)
{
	for (FInvoker& Entry : Invokers)
	{
		if (Entry.Actor.Get() == &Invoker)
		{
			bDirty |= Entry.GenerationRadius != TileGenerationRadius;
			Entry.GenerationRadius = TileGenerationRadius;
			Entry.RemovalRadius = TileRemovalRadius;
			return;
		}
	}
	Invokers.Add({&Invoker, TileGenerationRadius, TileRemovalRadius, Invoker.GetActorLocation()});
	bDirty = true;
}

void UNavigationSystemV1::UnregisterNavigationInvoker(AActor& Invoker)
{
	bDirty |= Invokers.RemoveAll([&Invoker](const FInvoker& Entry) { return Entry.Actor.Get() == &Invoker; }) > 0;
}

bool UNavigationSystemV1::InvokersMovedFar() const
{
	// An invoker that walked more than half its generation radius from where the mesh was built needs more of it.
	for (const FInvoker& Entry : Invokers)
	{
		const AActor* Actor = Entry.Actor.Get();
		if (Actor && FVector::DistSquared2D(Actor->GetActorLocation(), Entry.BuiltLocation) > FMath::Square(0.5 * Entry.GenerationRadius))
		{
			return true;
		}
	}
	return false;
}

void UNavigationSystemV1::Tick(float DeltaSeconds)
{
	if (bBuildEnabled && (bDirty || (bGenerateNavigationOnlyAroundNavigationInvokers && InvokersMovedFar())))
	{
		Rebuild();
	}
}

void UNavigationSystemV1::Build()
{
	if (bDirty || (bGenerateNavigationOnlyAroundNavigationInvokers && InvokersMovedFar()))
	{
		Rebuild();
	}
}

void UNavigationSystemV1::Rebuild()
{
	bDirty = false;
	Meshes->Entries.Reset();
	const UWorld* World = GetWorld();
	Volumes.RemoveAll([](const TWeakObjectPtr<ANavMeshBoundsVolume>& Volume) { return !Volume.IsValid() || Volume->IsActorBeingDestroyed(); });
	Invokers.RemoveAll([](const FInvoker& Entry) { return !Entry.Actor.IsValid(); });
	if (!World)
	{
		return;
	}
	// Each invoker claims whole columns of tiles around it (every floor above and below); claims that touch merge,
	// so players far apart get meshes of their own rather than one spanning the ground between them.
	TArray<FBox> Claims;
	for (FInvoker& Entry : Invokers)
	{
		Entry.BuiltLocation = Entry.Actor->GetActorLocation();
		const FVector Reach(Entry.GenerationRadius, Entry.GenerationRadius, 0.0);
		const FVector Min = Entry.BuiltLocation - Reach;
		const FVector Max = Entry.BuiltLocation + Reach;
		FBox Claim(FVector(SnapDown(Min.X), SnapDown(Min.Y), 0.0), FVector(SnapUp(Max.X), SnapUp(Max.Y), 0.0));
		for (int32 Index = 0; Index < Claims.Num();)
		{
			if (Claims[Index].Min.X <= Claim.Max.X && Claim.Min.X <= Claims[Index].Max.X && Claims[Index].Min.Y <= Claim.Max.Y &&
				Claim.Min.Y <= Claims[Index].Max.Y)
			{
				Claim += Claims[Index];
				Claims.RemoveAt(Index);
				Index = 0;
				continue;
			}
			++Index;
		}
		Claims.Add(Claim);
	}
	for (const TWeakObjectPtr<ANavMeshBoundsVolume>& Volume : Volumes)
	{
		const FBox VolumeBox = Volume->GetComponentsBoundingBox();
		if (!VolumeBox.IsValid)
		{
			continue;
		}
		TArray<FBox> Areas;
		if (!bGenerateNavigationOnlyAroundNavigationInvokers)
		{
			Areas.Add(VolumeBox);
		}
		for (const FBox& Claim : bGenerateNavigationOnlyAroundNavigationInvokers ? Claims : TArray<FBox>())
		{
			const FBox Columns(FVector(Claim.Min.X, Claim.Min.Y, VolumeBox.Min.Z), FVector(Claim.Max.X, Claim.Max.Y, VolumeBox.Max.Z));
			if (VolumeBox.Intersect(Columns))
			{
				Areas.Add(VolumeBox.Overlap(Columns));
			}
		}
		for (const FBox& Area : Areas)
		{
			if (std::unique_ptr<FMeshSet::FMesh> Mesh = BuildMesh(*World, Area))
			{
				Meshes->Entries.Add(std::move(Mesh));
			}
		}
	}
}

bool UNavigationSystemV1::ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent) const
{
	bool bFound = false;
	double BestDistance = 0.0;
	for (const std::unique_ptr<FMeshSet::FMesh>& Entry : Meshes->Entries)
	{
		if (!Entry->Bounds.ExpandBy(Extent).IsInside(Point))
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
	for (const std::unique_ptr<FMeshSet::FMesh>& Entry : Meshes->Entries)
	{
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

namespace
{
std::unique_ptr<UNavigationSystemV1::FMeshSet::FMesh> BuildMesh(const UWorld& World, const FBox& Bounds)
{
	// The blocking collision of the area.
	TArray<FOverlapResult> Overlaps;
	const FCollisionObjectQueryParams Objects(FCollisionObjectQueryParams::AllStaticObjects);
	World.OverlapMultiByObjectType(Overlaps, Bounds.GetCenter(), FQuat::Identity, Objects, FCollisionShape::MakeBox(Bounds.GetExtent()));
	std::vector<float> Vertices;
	std::vector<int> Triangles;
	TArray<const UPrimitiveComponent*> Seen;
	const FCollisionScene& Scene = World.GetCollisionScene();
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const UPrimitiveComponent* Component = Overlap.GetComponent();
		// What blocks a walking pawn shapes the mesh; volumes only bound it.
		if (!Component || Seen.Contains(Component) || !Component->CanEverAffectNavigation() || Cast<ANavMeshBoundsVolume>(Component->GetOwner()) ||
			Component->GetCollisionResponseToChannel(ECC_Pawn) != ECR_Block)
		{
			continue;
		}
		Seen.Add(Component);
		for (const FCollisionBodyHandle& Handle : Component->GetCollisionBodies())
		{
			if (const FCollisionBodyDesc* Desc = Scene.GetBodyDesc(Handle))
			{
				AppendBodyTriangles(*Desc, Vertices, Triangles);
			}
		}
	}
	if (Triangles.empty())
	{
		return nullptr;
	}

	rcConfig Config{};
	Config.cs = CellSize;
	Config.ch = CellHeight;
	Config.walkableSlopeAngle = WalkableSlopeDegrees;
	Config.walkableHeight = static_cast<int>(FMath::CeilToFloat(AgentHeight / CellHeight));
	Config.walkableClimb = static_cast<int>(FMath::FloorToFloat(AgentClimb / CellHeight));
	Config.walkableRadius = static_cast<int>(FMath::CeilToFloat(AgentRadius / CellSize));
	Config.maxEdgeLen = static_cast<int>(1200.0f / CellSize);
	Config.maxSimplificationError = 1.3f;
	Config.minRegionArea = 8;
	Config.mergeRegionArea = 20 * 20;
	Config.maxVertsPerPoly = 6;
	Config.detailSampleDist = CellSize * 6.0f;
	Config.detailSampleMaxError = CellHeight;
	ToRecast(Bounds.Min, Config.bmin);
	ToRecast(Bounds.Max, Config.bmax);
	rcCalcGridSize(Config.bmin, Config.bmax, Config.cs, &Config.width, &Config.height);

	rcContext Context(false);
	const int NumVertices = static_cast<int>(Vertices.size() / 3);
	const int NumTriangles = static_cast<int>(Triangles.size() / 3);
	std::vector<unsigned char> Areas(NumTriangles, 0);
	rcHeightfield* Solid = rcAllocHeightfield();
	rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
	rcContourSet* Contours = rcAllocContourSet();
	rcPolyMesh* Polys = rcAllocPolyMesh();
	rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();
	const auto Free = [&] {
		rcFreeHeightField(Solid);
		rcFreeCompactHeightfield(Compact);
		rcFreeContourSet(Contours);
		rcFreePolyMesh(Polys);
		rcFreePolyMeshDetail(Detail);
	};
	bool bBuilt = rcCreateHeightfield(&Context, *Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch);
	if (bBuilt)
	{
		rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Vertices.data(), NumVertices, Triangles.data(), NumTriangles, Areas.data());
		bBuilt = rcRasterizeTriangles(&Context, Vertices.data(), NumVertices, Triangles.data(), Areas.data(), NumTriangles, *Solid, Config.walkableClimb);
	}
	if (bBuilt)
	{
		rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Solid);
		rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Solid);
		rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Solid);
		bBuilt = rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Solid, *Compact) &&
				 rcErodeWalkableArea(&Context, Config.walkableRadius, *Compact) && rcBuildDistanceField(&Context, *Compact) &&
				 rcBuildRegions(&Context, *Compact, 0, Config.minRegionArea, Config.mergeRegionArea) &&
				 rcBuildContours(&Context, *Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours) &&
				 rcBuildPolyMesh(&Context, *Contours, Config.maxVertsPerPoly, *Polys) &&
				 rcBuildPolyMeshDetail(&Context, *Polys, *Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Detail);
	}
	if (!bBuilt || Polys->npolys == 0)
	{
		Free();
		return nullptr;
	}
	for (int Poly = 0; Poly < Polys->npolys; ++Poly)
	{
		Polys->flags[Poly] = 1;
	}

	dtNavMeshCreateParams Params{};
	Params.verts = Polys->verts;
	Params.vertCount = Polys->nverts;
	Params.polys = Polys->polys;
	Params.polyAreas = Polys->areas;
	Params.polyFlags = Polys->flags;
	Params.polyCount = Polys->npolys;
	Params.nvp = Polys->nvp;
	Params.detailMeshes = Detail->meshes;
	Params.detailVerts = Detail->verts;
	Params.detailVertsCount = Detail->nverts;
	Params.detailTris = Detail->tris;
	Params.detailTriCount = Detail->ntris;
	Params.walkableHeight = AgentHeight;
	Params.walkableRadius = AgentRadius;
	Params.walkableClimb = AgentClimb;
	dtVcopy(Params.bmin, Polys->bmin);
	dtVcopy(Params.bmax, Polys->bmax);
	Params.cs = Config.cs;
	Params.ch = Config.ch;
	Params.buildBvTree = true;
	unsigned char* Data = nullptr;
	int DataSize = 0;
	const bool bCreated = dtCreateNavMeshData(&Params, &Data, &DataSize);
	Free();
	if (!bCreated)
	{
		return nullptr;
	}
	auto Mesh = std::make_unique<UNavigationSystemV1::FMeshSet::FMesh>();
	Mesh->Bounds = Bounds;
	Mesh->Mesh.reset(dtAllocNavMesh());
	Mesh->Query.reset(dtAllocNavMeshQuery());
	if (!Mesh->Mesh || dtStatusFailed(Mesh->Mesh->init(Data, DataSize, DT_TILE_FREE_DATA)))
	{
		dtFree(Data);
		return nullptr;
	}
	if (dtStatusFailed(Mesh->Query->init(Mesh->Mesh.get(), MaxNodes)))
	{
		return nullptr;
	}
	return Mesh;
}
} // namespace
