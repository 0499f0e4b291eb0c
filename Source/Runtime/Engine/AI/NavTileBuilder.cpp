/*
 * Turns the blocking collision around one grid tile into Detour tile data. GatherBodies copies
 * body descriptions out of the world, Triangulate has FTriangleSoup turn them into triangles, and
 * Build runs the Recast stages over those and packs the result. They share one FInput:
 * GatherBodies sets its Reach, which triangulation filters by, while the tile coordinates, heights
 * and Within box must be filled in before Build. A stage that fails ends the build with an output
 * that has no data.
 */
#include "Engine/AI/NavTileBuilder.h"

#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/NavMeshBoundsVolume.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace
{
// The walking agent: the player-sized capsule (radius 34, height 192) with its 45 cm step.
constexpr float CellHeight = 10.0f;
constexpr float AgentRadius = 34.0f;
constexpr float AgentHeight = 192.0f;
constexpr float AgentClimb = 45.0f;
constexpr float WalkableSlopeDegrees = 44.0f;
// Two cells of 20 cm erode 40 cm, the smallest whole number of cells that covers the 34 cm radius.
constexpr int WalkableRadiusCells = 2;
// Erosion and region building look this many cells past the tile's edge.
constexpr int BorderCells = WalkableRadiusCells + 3;

// Swaps Y and Z: (100, 200, 50) becomes (100, 50, 200). The swap mirrors space, so it also
// reverses a triangle's winding.
void ToRecast(const FVector& V, float* Out)
{
	Out[0] = static_cast<float>(V.X);
	Out[1] = static_cast<float>(V.Z);
	Out[2] = static_cast<float>(V.Y);
}

// Gathers the world-space triangles of bodies near one tile, keeping only those whose bounds touch the tile's
// reach, so a large terrain mesh costs a tile only its own part.
class FTriangleSoup
{
public:
	FTriangleSoup(const FBox& InReach, NavTile::FInput& InOut) : Reach(InReach), Out(InOut) {}

	void AddBody(const FCollisionBodyDesc& Desc)
	{
		const FCollisionGeometry& Geometry = Desc.Geometry;
		switch (Geometry.Shape)
		{
		case ECollisionBodyShape::Box:
			AddBox(Desc.Transform, Geometry.BoxHalfExtent);
			break;
		case ECollisionBodyShape::TriangleMesh:
			// A collision mesh comes in the engine's winding (front face (V2 - V0) x (V1 - V0)), the reverse of ours.
			AddMesh(Desc.Transform, Geometry.Vertices.GetData(), Geometry.Vertices.Num(), Geometry.Indices.GetData(), Geometry.Indices.Num(), true);
			break;
		case ECollisionBodyShape::InstancedBoxes:
			for (const FTransform& Instance : Geometry.Instances)
			{
				AddBox(Instance * Desc.Transform, Geometry.BoxHalfExtent);
			}
			break;
		// Other shapes add no triangles, so they neither carry nor obstruct the agent.
		default:
			break;
		}
	}

private:
	void AddBox(const FTransform& Transform, const FVector& E)
	{
		// Corners 0 to 3 go round the bottom and 4 to 7 round the top in the same order, so corner
		// N + 4 lies above corner N.
		const FVector Corners[] = {FVector(-E.X, -E.Y, -E.Z), FVector(E.X, -E.Y, -E.Z), FVector(E.X, E.Y, -E.Z), FVector(-E.X, E.Y, -E.Z),
			FVector(-E.X, -E.Y, E.Z), FVector(E.X, -E.Y, E.Z), FVector(E.X, E.Y, E.Z), FVector(-E.X, E.Y, E.Z)};
		// Two triangles a face, counter-clockwise from outside. For 4, 5, 6 the edges from corner
		// 4 run along +X and then diagonally to +X +Y, so their cross product points up, out of
		// the top face.
		static constexpr int32 Faces[] = {4, 5, 6, 4, 6, 7, 0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
		AddMesh(Transform, Corners, 8, Faces, 36);
	}

	void AddMesh(const FTransform& Transform, const FVector* Local, int32 NumVertices, const int32* Indices, int32 NumIndices,
		bool bEngineWinding = false)
	{
		FBox LocalReach;
		const bool bPrefilter = LocalReachOf(Transform, LocalReach);
		World.resize(static_cast<size_t>(NumVertices));
		// Placed and Remap start afresh for each mesh, because they are indexed by that mesh's own
		// vertex numbers.
		Placed.assign(static_cast<size_t>(NumVertices), 0);
		Remap.assign(static_cast<size_t>(NumVertices), -1);
		for (int32 Index = 0; Index + 2 < NumIndices; Index += 3)
		{
			const int32 Corner[3] = {Indices[Index], Indices[Index + 1], Indices[Index + 2]};
			if (bPrefilter && !TouchesLocally(Local, Corner, LocalReach))
			{
				continue;
			}
			FBox Bounds(Place(Transform, Local, Corner[0]), Place(Transform, Local, Corner[0]));
			Bounds += Place(Transform, Local, Corner[1]);
			Bounds += Place(Transform, Local, Corner[2]);
			// This compares bounding boxes, so a triangle that only passes near a corner of the
			// reach may be kept; rasterising clips it to the heightfield.
			if (!Bounds.Intersect(Reach))
			{
				continue;
			}
			// Our winding is counter-clockwise seen from outside in a Z-up frame; the axis swap mirrors it. The engine's
			// is the reverse of ours, so the swap leaves it as Recast wants it.
			const int32 Order[3] = {Corner[0], bEngineWinding ? Corner[1] : Corner[2], bEngineWinding ? Corner[2] : Corner[1]};
			for (const int32 Which : Order)
			{
				int& Mapped = Remap[static_cast<size_t>(Which)];
				if (Mapped < 0)
				{
					// The index is taken before the vertex is appended: 12 floats already stored
					// are four vertices, so this one becomes number 4. Counting from the whole
					// output keeps indices right across several bodies.
					Mapped = static_cast<int>(Out.Vertices.size() / 3);
					float Vertex[3];
					ToRecast(World[static_cast<size_t>(Which)], Vertex);
					Out.Vertices.insert(Out.Vertices.end(), Vertex, Vertex + 3);
				}
				Out.Triangles.push_back(Mapped);
			}
		}
	}

	// A mesh only moved and scaled keeps its axes, so its triangles can be tested against the reach in its own space
	// first: a large terrain mesh then moves into the world only the few vertices around the tile, not all of them.
	// The local reach is a centimetre wider than the exact one, and what passes is tested again in the world, so the
	// tile gets exactly the triangles the world test alone would give it.
	bool LocalReachOf(const FTransform& Transform, FBox& OutLocal) const
	{
		const FQuat& Rotation = Transform.GetRotation();
		const FVector& Scale = Transform.GetScale3D();
		// A zero vector part means no rotation, whatever the sign of W. A zero scale would divide
		// by zero below, so such a mesh is tested only in the world.
		if (Rotation.X != 0.0 || Rotation.Y != 0.0 || Rotation.Z != 0.0 || Scale.X == 0.0 || Scale.Y == 0.0 || Scale.Z == 0.0)
		{
			return false;
		}
		// A negative scale swaps the ends, hence the min and max below: a reach of 100 to 200 with
		// scale -2 and no translation gives -50 and -100.
		const FVector A = (Reach.Min - Transform.GetTranslation()) / Scale;
		const FVector B = (Reach.Max - Transform.GetTranslation()) / Scale;
		// One world centimetre in local units, for instance 0.25 at a scale of 4.
		const FVector Slack(1.0 / std::abs(Scale.X), 1.0 / std::abs(Scale.Y), 1.0 / std::abs(Scale.Z));
		OutLocal = FBox(FVector(std::min(A.X, B.X), std::min(A.Y, B.Y), std::min(A.Z, B.Z)) - Slack,
			FVector(std::max(A.X, B.X), std::max(A.Y, B.Y), std::max(A.Z, B.Z)) + Slack);
		return true;
	}

	static bool TouchesLocally(const FVector* Local, const int32 (&Corner)[3], const FBox& LocalReach)
	{
		FBox Bounds(Local[Corner[0]], Local[Corner[0]]);
		Bounds += Local[Corner[1]];
		Bounds += Local[Corner[2]];
		return Bounds.Intersect(LocalReach);
	}

	// Transforms a vertex on its first use and returns the stored result afterwards. AddMesh sizes
	// World beforehand, so the returned reference stays valid while other vertices of the mesh are
	// placed.
	const FVector& Place(const FTransform& Transform, const FVector* Local, int32 Index)
	{
		const size_t At = static_cast<size_t>(Index);
		if (!Placed[At])
		{
			World[At] = Transform.TransformPosition(Local[Index]);
			Placed[At] = 1;
		}
		return World[At];
	}

	FBox Reach;
	NavTile::FInput& Out;
	// Scratch for one mesh at a time, kept as members so that the next mesh can reuse the memory.
	std::vector<FVector> World;
	std::vector<unsigned char> Placed;
	// Position of each mesh vertex in the output, or -1 while no kept triangle has used it.
	std::vector<int> Remap;
};

// The Recast intermediates of one build, freed together.
struct FRecastStages
{
	rcHeightfield* Solid = rcAllocHeightfield();
	rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
	rcContourSet* Contours = rcAllocContourSet();
	rcPolyMesh* Polys = rcAllocPolyMesh();
	rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();

	// Runs on each return from Build once the stages exist, so a failed stage needs no cleanup of
	// its own.
	~FRecastStages()
	{
		rcFreeHeightField(Solid);
		rcFreeCompactHeightfield(Compact);
		rcFreeContourSet(Contours);
		rcFreePolyMesh(Polys);
		rcFreePolyMeshDetail(Detail);
	}
};

// Walkable space of the tile's heightfield outside the bounds volume is cut away, before erosion keeps the agent's
// radius from the cut, as it would from the edge of a mesh built over the volume alone.
void CutOutside(rcContext& Context, const float* HeightMin, const float* HeightMax, const FBox& Within, rcCompactHeightfield& Compact)
{
	float Min[3];
	float Max[3];
	ToRecast(Within.Min, Min);
	ToRecast(Within.Max, Max);
	// An empty or inverted strip is skipped, so a side where the volume reaches past the
	// heightfield cuts nothing.
	const auto Cut = [&](float X0, float Z0, float X1, float Z1) {
		if (X0 < X1 && Z0 < Z1)
		{
			const float BoxMin[3] = {X0, HeightMin[1], Z0};
			const float BoxMax[3] = {X1, HeightMax[1], Z1};
			rcMarkBoxArea(&Context, BoxMin, BoxMax, RC_NULL_AREA, Compact);
		}
	};
	// Two strips of full depth beside the volume, then two between them in front and behind. With
	// a heightfield from 0 to 1000 and a volume from 300 to 900, the X strips are 0 to 300 and 900
	// to 1000. Nothing is cut above or below the volume's own footprint.
	Cut(HeightMin[0], HeightMin[2], Min[0], HeightMax[2]);
	Cut(Max[0], HeightMin[2], HeightMax[0], HeightMax[2]);
	Cut(Min[0], HeightMin[2], Max[0], Min[2]);
	Cut(Min[0], Max[2], Max[0], HeightMax[2]);
}
} // namespace

namespace NavTile
{
void FDataDeleter::operator()(unsigned char* Data) const
{
	// Detour allocated the data with its own allocator, so it must go back through dtFree rather
	// than delete.
	dtFree(Data);
}

int32 TileIndexOf(double Coordinate)
{
	// A plain cast would round towards zero and put a coordinate half a tile below the origin in
	// tile 0 instead of -1.
	return static_cast<int32>(std::floor(Coordinate / TileSize));
}

void TileRangeOf(double Min, double Max, int32& OutFirst, int32& OutLast)
{
	OutFirst = TileIndexOf(Min);
	// An end exactly on a tile's edge does not claim the next tile: from 0 to two tile widths
	// gives tiles 0 and 1. An empty span on an edge gives a last tile below the first.
	OutLast = static_cast<int32>(std::ceil(Max / TileSize)) - 1;
}

FBox TileColumn(int32 TileX, int32 TileY, double MinZ, double MaxZ)
{
	return FBox(FVector(TileX * TileSize, TileY * TileSize, MinZ), FVector((TileX + 1) * TileSize, (TileY + 1) * TileSize, MaxZ));
}

double BorderReach()
{
	return BorderCells * CellSize;
}

void GatherBodies(const UWorld& World, const FBox& Column, FInput& InOut)
{
	// Only X and Y are widened. Build widens the tile's own column the same way, so Column must be
	// the one that belongs to the input's tile and heights.
	InOut.Reach = Column.ExpandBy(FVector(BorderReach(), BorderReach(), 0.0));
	TArray<FOverlapResult> Overlaps;
	const FCollisionObjectQueryParams Objects(FCollisionObjectQueryParams::AllStaticObjects);
	World.OverlapMultiByObjectType(Overlaps, InOut.Reach.GetCenter(), FQuat::Identity, Objects, FCollisionShape::MakeBox(InOut.Reach.GetExtent()));
	// A component can turn up in several overlaps; without this set its bodies would be copied
	// once for each.
	std::unordered_set<const UPrimitiveComponent*> Seen;
	const FCollisionScene& Scene = World.GetCollisionScene();
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const UPrimitiveComponent* Component = Overlap.GetComponent();
		// What blocks a walking pawn shapes the mesh; volumes only bound it.
		if (!Component || !Component->CanEverAffectNavigation() || Cast<ANavMeshBoundsVolume>(Component->GetOwner()) ||
			Component->GetCollisionResponseToChannel(ECC_Pawn) != ECR_Block || !Seen.insert(Component).second)
		{
			continue;
		}
		// Bodies beyond the reach are copied too; triangulation drops their triangles later.
		for (const FCollisionBodyHandle& Handle : Component->GetCollisionBodies())
		{
			if (const FCollisionBodyDesc* Desc = Scene.GetBodyDesc(Handle))
			{
				InOut.Bodies.push_back(*Desc);
			}
		}
	}
}

void Triangulate(FInput& InOut)
{
	FTriangleSoup Soup(InOut.Reach, InOut);
	for (const FCollisionBodyDesc& Body : InOut.Bodies)
	{
		Soup.AddBody(Body);
	}
	// Emptied so that Build, which triangulates again, does not add the same triangles twice after
	// GatherGeometry.
	InOut.Bodies.clear();
}

void GatherGeometry(const UWorld& World, const FBox& Column, FInput& InOut)
{
	GatherBodies(World, Column, InOut);
	Triangulate(InOut);
}

FOutput Build(FInput& Input)
{
	Triangulate(Input);
	FOutput Output;
	if (Input.Triangles.empty())
	{
		return Output;
	}
	rcConfig Config{};
	Config.cs = static_cast<float>(CellSize);
	Config.ch = CellHeight;
	Config.walkableSlopeAngle = WalkableSlopeDegrees;
	// Rounded against the agent: the height goes up from 19.2 to 20 cells, and the climb below
	// goes down from 4.5 to 4.
	Config.walkableHeight = static_cast<int>(std::ceil(AgentHeight / CellHeight));
	Config.walkableClimb = static_cast<int>(std::floor(AgentClimb / CellHeight));
	Config.walkableRadius = WalkableRadiusCells;
	Config.maxEdgeLen = static_cast<int>(1200.0 / CellSize);
	Config.maxSimplificationError = 1.3f;
	// Both areas count cells: isolated regions under 8 cells (0.32 square metres) are dropped, and
	// those under 400 (16 square metres) are merged into a neighbour where possible.
	Config.minRegionArea = 8;
	Config.mergeRegionArea = 20 * 20;
	// Detour polygons hold at most six vertices, and dtCreateNavMeshData refuses a larger number.
	Config.maxVertsPerPoly = 6;
	Config.detailSampleDist = static_cast<float>(CellSize) * 6.0f;
	Config.detailSampleMaxError = CellHeight;
	Config.tileSize = TileCells;
	Config.borderSize = BorderCells;
	Config.width = Config.tileSize + 2 * Config.borderSize;
	Config.height = Config.width;
	const FBox Bordered = TileColumn(Input.TileX, Input.TileY, Input.MinZ, Input.MaxZ).ExpandBy(FVector(BorderReach(), BorderReach(), 0.0));
	ToRecast(Bordered.Min, Config.bmin);
	ToRecast(Bordered.Max, Config.bmax);

	rcContext Context(false);
	const int NumVertices = static_cast<int>(Input.Vertices.size() / 3);
	const int NumTriangles = static_cast<int>(Input.Triangles.size() / 3);
	// Recast writes only the walkable triangles' entries, so the rest must start as 0, the null
	// area. Those are still rasterised, as obstacles.
	std::vector<unsigned char> Areas(static_cast<size_t>(NumTriangles), 0);
	FRecastStages Stages;
	if (!rcCreateHeightfield(&Context, *Stages.Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch))
	{
		return Output;
	}
	rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Input.Vertices.data(), NumVertices, Input.Triangles.data(), NumTriangles, Areas.data());
	if (!rcRasterizeTriangles(&Context, Input.Vertices.data(), NumVertices, Input.Triangles.data(), Areas.data(), NumTriangles, *Stages.Solid,
			Config.walkableClimb))
	{
		return Output;
	}
	// The order matters: this filter makes low obstacles walkable again, and the next two then
	// remove ledges and spans without headroom, also among those.
	rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Stages.Solid);
	rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Stages.Solid);
	rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Stages.Solid);
	if (!rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Stages.Solid, *Stages.Compact))
	{
		return Output;
	}
	CutOutside(Context, Config.bmin, Config.bmax, Input.Within, *Stages.Compact);
	// Each stage reads what earlier ones produced, so the chain stops at the first failure.
	const bool bBuilt = rcErodeWalkableArea(&Context, Config.walkableRadius, *Stages.Compact) && rcBuildDistanceField(&Context, *Stages.Compact) &&
						rcBuildRegions(&Context, *Stages.Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea) &&
						rcBuildContours(&Context, *Stages.Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Stages.Contours) &&
						rcBuildPolyMesh(&Context, *Stages.Contours, Config.maxVertsPerPoly, *Stages.Polys) &&
						rcBuildPolyMeshDetail(&Context, *Stages.Polys, *Stages.Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Stages.Detail);
	rcPolyMesh& Polys = *Stages.Polys;
	// Set before the limit is checked, so a tile left out for having 300 polygons, say, still
	// reports that number and the navigation system can log it.
	Output.NumPolys = bBuilt ? Polys.npolys : 0;
	if (!bBuilt || Polys.npolys == 0 || Polys.npolys > MaxPolysPerTile)
	{
		return Output;
	}
	for (int Poly = 0; Poly < Polys.npolys; ++Poly)
	{
		// Recast leaves the flags at zero, and Detour's default filter passes only polygons with a
		// flag set; without this, queries would find nothing on the tile.
		Polys.flags[Poly] = 1;
	}

	dtNavMeshCreateParams Params{};
	Params.verts = Polys.verts;
	Params.vertCount = Polys.nverts;
	Params.polys = Polys.polys;
	Params.polyAreas = Polys.areas;
	Params.polyFlags = Polys.flags;
	Params.polyCount = Polys.npolys;
	Params.nvp = Polys.nvp;
	Params.detailMeshes = Stages.Detail->meshes;
	Params.detailVerts = Stages.Detail->verts;
	Params.detailVertsCount = Stages.Detail->nverts;
	Params.detailTris = Stages.Detail->tris;
	Params.detailTriCount = Stages.Detail->ntris;
	// Detour takes the agent's sizes in world units here, not in cells as Config does.
	Params.walkableHeight = AgentHeight;
	Params.walkableRadius = AgentRadius;
	Params.walkableClimb = AgentClimb;
	Params.tileX = Input.TileX;
	Params.tileY = Input.TileY;
	Params.tileLayer = 0;
	// The polygon mesh's bounds no longer include the border, while those in Config still do.
	dtVcopy(Params.bmin, Polys.bmin);
	dtVcopy(Params.bmax, Polys.bmax);
	Params.cs = Config.cs;
	Params.ch = Config.ch;
	Params.buildBvTree = true;
	unsigned char* Data = nullptr;
	int DataSize = 0;
	if (dtCreateNavMeshData(&Params, &Data, &DataSize))
	{
		// The output owns the data from here until a mesh takes it over.
		Output.Data.reset(Data);
		Output.DataSize = DataSize;
	}
	return Output;
}
} // namespace NavTile
