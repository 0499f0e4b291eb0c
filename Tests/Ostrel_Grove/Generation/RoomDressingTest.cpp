// Dressing rooms: deep pool basins with their steps, rims and open rails, office furniture built of prototype cubes,
// batched visual decorations, outdoor terrain chunks that meet at their edges, blackouts and their countdown, the
// noclip glitch and its fade, and the stalker cadence.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include <cmath>
#include <filesystem>

namespace
{
// The furniture test gives this one mesh to chair, table and cabinet alike, so their parts can be
// told apart only by scale.
const TCHAR* const PrototypeCubePath = TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube");

class RoomDressingTest : public FLevelGeneratorTest
{
protected:
	// The content folder is set before the base set-up, so anything loaded there already resolves
	// against the project's own Content folder.
	void SetUp() override
	{
		FAssetLoader::SetContentDirOverride(FString::FromUtf8((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string()));
		FLevelGeneratorTest::SetUp();
	}

	void TearDown() override
	{
		// The base tears down first, while the override still stands; it is cleared last so that
		// it does not carry over into later tests.
		FLevelGeneratorTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	// Prepares a generator with the shared seed and notes its start cell. Call it before reading
	// SX or SY; a later call for another generator overwrites both.
	void Start(AOstrelLevelGenerator& Target) const
	{
		Prepare(Target, 12345);
		SX = Target.GetActiveStartGridX();
		SY = Target.GetActiveStartGridY();
	}

	// The result of the lookup is dereferenced unchecked, so the cell must have been generated and
	// not unloaded. Fetch the reference again after generating further rooms, as a growing map may
	// move its entries.
	static const FRoomData& RoomOf(const AOstrelLevelGenerator& Target, int32 X, int32 Y)
	{
		return *Target.LoadedRooms.Find(Target.GetRoomKey(X, Y));
	}

	// Needs the full name, cell coordinates included. A missing box gives null, which the step
	// count uses as a plain "no such step" and the other callers assert against.
	static const UBoxComponent* FindBox(const FRoomData& Room, const FString& Name)
	{
		for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
		{
			if (Box && Box->GetName() == Name)
			{
				return Box;
			}
		}
		return nullptr;
	}

	// The extent is half the height, so centre plus extent is the upper face. This holds for boxes
	// that are not tilted.
	static double BoxTop(const UBoxComponent& Box) { return Box.GetComponentLocation().Z + Box.GetScaledBoxExtent().Z; }

	// A theme with deep pools in every cell away from the start, outside Poolrooms so the depth is the theme's.
	void UseDeepPools(float Depth) const
	{
		Theme->bSpawnPoolroomsDecorations = true;
		Theme->bSpawnWater = true;
		Theme->bSpawnDeepPools = true;
		// A chance of 1 takes the draw out of the test, and switching off varied depths below
		// keeps one depth for each pool.
		Theme->DeepPoolChance = 1.0f;
		Theme->DeepPoolDepth = Depth;
		Theme->bVaryDeepPoolDepths = false;
		Theme->RailingMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	}

	// Mutable because Start is const but still has to record the start cell.
	mutable int32 SX = 0;
	mutable int32 SY = 0;
};

// Transforms the eight corners of the mesh's local bounds and encloses them, so rotation and scale
// are both taken into account. The mesh must not be null.
FBox WorldBoxOf(const UStaticMesh& Mesh, const FTransform& Transform)
{
	const FBoxSphereBounds Bounds = Mesh.GetBounds();
	FBox Box(ForceInit);
	// Bits 1, 2 and 4 of the index choose the side on X, Y and Z. Corner 5 is 4 + 1, which gives
	// +X, -Y, +Z.
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		const FVector Local(Bounds.Origin.X + ((Corner & 1) ? 1 : -1) * Bounds.BoxExtent.X, Bounds.Origin.Y + ((Corner & 2) ? 1 : -1) * Bounds.BoxExtent.Y,
			Bounds.Origin.Z + ((Corner & 4) ? 1 : -1) * Bounds.BoxExtent.Z);
		Box += Transform.TransformPosition(Local);
	}
	return Box;
}

// Height is ignored, because a rail above the steps would block them just as well. The 0.01 margin
// lets boxes that merely touch count as apart.
bool OverlapsHorizontally(const FBox& A, const FBox& B)
{
	return A.Min.X < B.Max.X - 0.01 && B.Min.X < A.Max.X - 0.01 && A.Min.Y < B.Max.Y - 0.01 && B.Min.Y < A.Max.Y - 0.01;
}

TEST_F(RoomDressingTest, APoolsStepsRimsAndFloorFollowItsDepth)
{
	// Both cases fit a rise of at most 40: 80 / 40 gives 2 steps, while 300 / 40 = 7.5 needs 8
	// steps of 300 / 8 = 37.5 each.
	const struct
	{
		float Depth;
		int32 Steps;
		double Rise;
	} Cases[] = {{80.0f, 2, 40.0}, {300.0f, 8, 37.5}};
	for (const auto& Case : Cases)
	{
		UseDeepPools(Case.Depth);
		// Each depth gets a fresh generator, so no room or cached depth from the previous case is
		// reused.
		AOstrelLevelGenerator* Target = SpawnGenerator(Theme);
		ASSERT_NE(Target, nullptr);
		Start(*Target);
		// Pool decorations hold a theme's depth at 320 or more; the cache is set past that floor.
		Target->ThemeCache.Pool.DeepPoolDepth = Case.Depth;
		const int32 X = SX + 3;
		const int32 Y = SY + 4;
		Target->GenerateRoom(X, Y);
		const FRoomData& Room = RoomOf(*Target, X, Y);
		// Rim, steps and pool floor are all measured from the room's floor, which lies
		// FloorZOffset away from the cell's location.
		const double FloorZ = Target->GetCellWorldLocation(X, Y).Z + Target->FloorZOffset;

		int32 Steps = 0;
		double HighestTop = -1.0e9;
		// The search goes well past the eight steps expected at most, so surplus steps would be
		// counted too and fail the test.
		for (int32 Index = 0; Index < 20; ++Index)
		{
			if (const UBoxComponent* Step = FindBox(Room, FString::Printf(TEXT("PoolStep_%d_%d_%d"), X, Y, Index)))
			{
				++Steps;
				// Each step's box is one rise high and does not reach down to the pool floor, so a
				// stack of eight at 37.5 spans exactly 300.
				EXPECT_NEAR(2.0 * Step->GetScaledBoxExtent().Z, Case.Rise, 1e-3) << Case.Depth;
				EXPECT_TRUE(Step->ComponentHasTag(FName(TEXT("GeneratedWalkable"))));
				HighestTop = FMath::Max(HighestTop, BoxTop(*Step));
			}
		}
		EXPECT_EQ(Steps, Case.Steps) << Case.Depth;
		EXPECT_NEAR(HighestTop, FloorZ, 1e-3) << "the top step meets the rim";
		for (const TCHAR* Rim : {TEXT("RimBoxN"), TEXT("RimBoxS"), TEXT("RimBoxE"), TEXT("RimBoxW")})
		{
			const UBoxComponent* Box = FindBox(Room, FString::Printf(TEXT("%s_%d_%d"), Rim, X, Y));
			ASSERT_NE(Box, nullptr) << FString(Rim).ToUtf8();
			EXPECT_NEAR(BoxTop(*Box), FloorZ, 1e-3) << FString(Rim).ToUtf8();
		}
		const UBoxComponent* PoolFloor = FindBox(Room, FString::Printf(TEXT("PoolFloorBox_%d_%d"), X, Y));
		ASSERT_NE(PoolFloor, nullptr);
		// Together with the rise and the top step, this closes the flight: number of steps times
		// rise equals the distance from pool floor to rim.
		EXPECT_NEAR(BoxTop(*PoolFloor), FloorZ - Case.Depth, 1e-3);
		ASSERT_NE(Room.Light, nullptr);
		EXPECT_TRUE(Room.Light->GetName().StartsWith(TEXT("PoolLight_G")));
	}
}

TEST_F(RoomDressingTest, RailsAndCopingLeaveTheAccessFlightOpen)
{
	// The cached depth is left alone here, unlike in the depth test, since only horizontal
	// footprints are compared.
	UseDeepPools(300.0f);
	Start(*Generator);
	int32 Checked = 0;
	// Offsets 2 to 9 give eight cells along a diagonal, so the opening is checked in more than one
	// room layout.
	for (int32 Offset = 2; Offset < 10; ++Offset)
	{
		const int32 X = SX + Offset;
		const int32 Y = SY - Offset;
		Generator->GenerateRoom(X, Y);
		const FRoomData& Room = RoomOf(*Generator, X, Y);
		// The flight's footprint, widened past the basin edge to the rails' and coping's lines.
		FBox Flight(ForceInit);
		// The flight has no component of its own; its footprint is the union of the bounds of its
		// step boxes.
		for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
		{
			if (Box->GetName().StartsWith(TEXT("PoolStep_")))
			{
				Flight += Box->Bounds.GetBox();
			}
		}
		// Without a single step the box would stay invalid and the overlap checks below would
		// prove nothing.
		ASSERT_TRUE(Flight.IsValid);
		// Only X and Y grow. Z stays as it is because the overlap test does not read it.
		Flight = Flight.ExpandBy(FVector(20.0, 20.0, 0.0));
		int32 Rails = 0;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			// Rails are recognised as instanced meshes, coping as plain meshes with the PoolCoping
			// tag. A new instanced mesh in pool rooms would be counted as a rail here.
			if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh.Get()))
			{
				for (int32 Index = 0; Index < Instanced->GetInstanceCount(); ++Index)
				{
					FTransform Transform;
					// The last argument asks for the transform in world space, the space in which
					// the flight's box is held.
					ASSERT_TRUE(Instanced->GetInstanceTransform(Index, Transform, true));
					EXPECT_FALSE(OverlapsHorizontally(WorldBoxOf(*Instanced->GetStaticMesh(), Transform), Flight)) << "rail " << Index;
					++Rails;
				}
			}
			else if (Mesh && Mesh->ComponentHasTag(FName(TEXT("PoolCoping"))))
			{
				EXPECT_FALSE(OverlapsHorizontally(Mesh->Bounds.GetBox(), Flight)) << "coping";
			}
		}
		// At least one rail per room is required; otherwise a room without rails would pass the
		// opening check for nothing.
		EXPECT_GT(Rails, 0);
		++Checked;
	}
	EXPECT_EQ(Checked, 8);
}

TEST_F(RoomDressingTest, PrototypeCubeFurnitureHasItsPartsAndHeights)
{
	Theme->bSpawnLevel0Decorations = true;
	const FSoftObjectPath Cube(PrototypeCubePath);
	Theme->ChairMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->TableMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	Theme->FilingCabinetMesh = TSoftObjectPtr<UStaticMesh>(Cube);
	// With all three chances at 1, the number of pieces depends on no draw.
	Theme->ChairSpawnChance = 1.0f;
	Theme->TableSpawnChance = 1.0f;
	Theme->FilingCabinetSpawnChance = 1.0f;
	Start(*Generator);
	// A cell away from the start with a wall for the cabinet.
	int32 X = SX + 3;
	int32 Y = SY + 3;
	// The wall flags can be read for a cell that has not been generated, so the search moves along
	// X without building rooms.
	while (Generator->GetWallFlags(X, Y).Count() == 0)
	{
		++X;
	}
	TArray<TObjectPtr<UStaticMeshComponent>> Pieces;
	const FVector Corner = Generator->GetCellWorldLocation(X, Y);
	// Furniture is spawned straight into a local array, not through GenerateRoom, so the count
	// below holds no floor, wall or light parts.
	Generator->SpawnRoomFurniture(X, Y, Corner, 300.0f, Pieces);
	// One term for each of the three kinds of furniture, 15 pieces in all; a cube mesh makes the
	// generator assemble each from several parts.
	ASSERT_EQ(Pieces.Num(), 6 + 5 + 4);
	// The furniture's base height lies 2 units above the floor. A seat top at 46 over this base is
	// therefore 48 above the floor, and the table top at 73 is 75 above it.
	const double Z0 = Corner.Z + Generator->FloorZOffset + 2.0;
	int32 Legs = 0;
	for (const TObjectPtr<UStaticMeshComponent>& Piece : Pieces)
	{
		EXPECT_EQ(Piece->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
		const FVector Scale = Piece->GetComponentScale();
		const FBox Box = Piece->Bounds.GetBox();
		// All parts share one mesh, so the scale is what identifies the seat here, and the table
		// top and legs below.
		if (Scale.Equals(FVector(0.42, 0.42, 0.08), 1e-6))
		{
			EXPECT_NEAR(Box.Max.Z - Z0, 46.0, 1e-3) << "seat top";
		}
		if (Scale.Equals(FVector(0.85, 0.55, 0.1), 1e-6))
		{
			EXPECT_NEAR(Box.Max.Z - Z0, 73.0, 1e-3) << "table top";
		}
		if (Scale.X == 0.04 && Scale.Y == 0.04)
		{
			// -2 from the raised base is the floor itself: legs reach down through the 2 units by
			// which the base is lifted.
			EXPECT_NEAR(Box.Min.Z - Z0, -2.0, 1e-3) << "a leg stands on the floor";
			++Legs;
		}
	}
	// Four legs each for the chair and the table. The count also shows that the scale test above
	// did match parts, so the height checks ran.
	EXPECT_EQ(Legs, 8);

	// The start area stays bare.
	TArray<TObjectPtr<UStaticMeshComponent>> StartPieces;
	Generator->SpawnRoomFurniture(SX, SY, Generator->GetCellWorldLocation(SX, SY), 300.0f, StartPieces);
	EXPECT_TRUE(StartPieces.IsEmpty());
}

// Tests of batched decorations. Entries go into the theme's list, then the generator places them
// in a room the test owns, which is never registered among the loaded rooms, so the same cell can
// be built again and again.
class VisualDecorationTest : public RoomDressingTest
{
protected:
	// By default the piece hangs in the middle of the room at half size and needs no wall, so
	// nothing but what a test changes can get it refused. A null material leaves the entry without
	// one.
	FOstrelVisualDecoration MakeEntry(const TCHAR* Group, UMaterialInterface* Material) const
	{
		FOstrelVisualDecoration Entry;
		Entry.GroupId = FName(Group);
		Entry.Mesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
		if (Material)
		{
			Entry.Material = TSoftObjectPtr<UMaterialInterface>(Material);
		}
		Entry.RoomFraction = FVector(0.5, 0.5, 0.5);
		Entry.Scale = FVector(0.5, 0.5, 0.5);
		return Entry;
	}

	// The index makes the name unique within the transient package; each call must therefore use a
	// different one to get a separate material.
	UMaterial* NewMaterial(int32 Index) const
	{
		return NewObject<UMaterial>(GetTransientPackage(), FName(*FString::Printf(TEXT("DecorationMaterial%d"), Index)));
	}

	// Picks out the instanced components; in these rooms each one is a batch of pieces sharing
	// mesh and material.
	static TArray<const UInstancedStaticMeshComponent*> Batches(const FRoomData& Room)
	{
		TArray<const UInstancedStaticMeshComponent*> Found;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Mesh.Get()))
			{
				Found.Add(Instanced);
			}
		}
		return Found;
	}

	// Start must have run, since the cell is placed relative to the start. The room is returned by
	// value and holds just what this one call spawned.
	FRoomData BuildDecorations(AOstrelLevelGenerator& Target) const
	{
		FRoomData Room;
		const int32 X = SX + 4;
		const int32 Y = SY + 4;
		Target.SpawnVisualDecorations(X, Y, Target.GetCellWorldLocation(X, Y), 300.0f, Room);
		return Room;
	}
};

TEST_F(VisualDecorationTest, OneMeshAndMaterialShareABatchAndANinthBatchIsSkipped)
{
	// The three entries differ only in their group, so one batch of three instances shows that the
	// group does not split batches.
	for (const TCHAR* Group : {TEXT("Vent"), TEXT("Stain"), TEXT("Tile")})
	{
		Theme->VisualDecorations.Add(MakeEntry(Group, nullptr));
	}
	Start(*Generator);
	FRoomData Shared = BuildDecorations(*Generator);
	ASSERT_EQ(Batches(Shared).Num(), 1);
	EXPECT_EQ(Batches(Shared)[0]->GetInstanceCount(), 3);
	EXPECT_EQ(Batches(Shared)[0]->GetCollisionEnabled(), ECollisionEnabled::NoCollision);

	Theme->VisualDecorations.Empty();
	// Nine materials on one mesh need nine batches. Eight are built and the ninth is left out,
	// while the room keeps the others.
	for (int32 Index = 0; Index < 9; ++Index)
	{
		Theme->VisualDecorations.Add(MakeEntry(*FString::Printf(TEXT("Group%d"), Index), NewMaterial(Index)));
	}
	FRoomData Nine = BuildDecorations(*Generator);
	EXPECT_EQ(Batches(Nine).Num(), 8);
}

TEST_F(VisualDecorationTest, PiecesOutsideTheRoomOrWithoutTheirWallAreNotPlaced)
{
	FOstrelVisualDecoration Outside = MakeEntry(TEXT("Outside"), nullptr);
	// At 0.99 the centre is still inside the room, but the 100-unit cube at scale 0.5 reaches 25
	// units to either side of it, so the piece's extent has to be counted.
	Outside.RoomFraction = FVector(0.99, 0.5, 0.5);
	FOstrelVisualDecoration Invalid = MakeEntry(TEXT("Invalid"), nullptr);
	// One zero axis is enough to make the scale unusable, even though the other two are valid.
	Invalid.Scale = FVector(1.0, 0.0, 1.0);
	Theme->VisualDecorations = {Outside, Invalid};
	Start(*Generator);
	// Built only after Start, because the wall flags that decide its attachment depend on the
	// prepared grid.
	FOstrelVisualDecoration NeedsWall = MakeEntry(TEXT("NeedsWall"), nullptr);
	NeedsWall.bRequiresWall = true;
	const FOstrelWallFlags Walls = Generator->GetWallFlags(SX + 4, SY + 4);
	// Takes the first side without a wall in the order north, south, east; west is what remains
	// when those three stand. With north walled and south open, for example, the piece asks for
	// the south wall and must be refused.
	NeedsWall.AttachmentWall = !Walls.bNorth ? EOstrelExitWall::North : !Walls.bSouth ? EOstrelExitWall::South
														  : !Walls.bEast	 ? EOstrelExitWall::East
																			 : EOstrelExitWall::West;
	Theme->VisualDecorations.Add(NeedsWall);
	// All three entries are in the list, so an empty result shows that each was refused for its
	// own reason.
	EXPECT_TRUE(Batches(BuildDecorations(*Generator)).IsEmpty());
}

TEST_F(VisualDecorationTest, ADedicatedServerBuildsNoDecorationsAndADroppedListEmptiesTheCache)
{
	Theme->VisualDecorations.Add(MakeEntry(TEXT("Vent"), nullptr));
	// The mode is changed on the same world and later switched back, so the difference between
	// zero batches and one comes from the net mode alone.
	World->SetNetMode(NM_DedicatedServer);
	Start(*Generator);
	EXPECT_TRUE(Batches(BuildDecorations(*Generator)).IsEmpty());
	World->SetNetMode(NM_Standalone);
	EXPECT_EQ(Batches(BuildDecorations(*Generator)).Num(), 1);
	// Building fills the generator's mesh cache. Emptying the theme's list must clear that cache
	// at the next build, or meshes no longer used would stay referenced.
	EXPECT_EQ(Generator->VisualDecorationMeshes.Num(), 1);
	Theme->VisualDecorations.Empty();
	EXPECT_TRUE(Batches(BuildDecorations(*Generator)).IsEmpty());
	EXPECT_TRUE(Generator->VisualDecorationMeshes.IsEmpty());
}

// Tests of outdoor ground. Each generated cell gets a procedural mesh chunk, kept in the
// generator's TerrainChunks under the same key as its room.
class TerrainTest : public RoomDressingTest
{
protected:
	void UseTerrain(int32 Resolution) const
	{
		// The level is Unknown, so terrain is asked for by the two flags and not by a particular
		// level.
		Theme->LevelId = EOstrelLevelId::Unknown;
		Theme->bOutdoorLevel = true;
		Theme->bProceduralTerrain = true;
		Theme->TerrainResolution = Resolution;
	}

	// The ground is section 0 of the chunk. The cell must already be generated, because
	// FindChecked does not allow a missing key.
	static const FProcMeshSection& SectionOf(const AOstrelLevelGenerator& Target, int32 X, int32 Y)
	{
		return *Target.TerrainChunks.FindChecked(Target.GetRoomKey(X, Y))->GetProcMeshSection(0);
	}
};

TEST_F(TerrainTest, ResolutionIsHeldBetweenEightAnd128VerticesASide)
{
	// Pairs of requested and expected vertices per side: 4 is raised to 8, 500 is lowered to 128
	// and 32 is kept.
	for (const auto& [Resolution, Side] : {std::pair{4, 8}, std::pair{500, 128}, std::pair{32, 32}})
	{
		UseTerrain(Resolution);
		AOstrelLevelGenerator* Target = SpawnGenerator(Theme);
		Start(*Target);
		Target->GenerateRoom(SX + 1, SY);
		ASSERT_TRUE(Target->TerrainChunks.Contains(Target->GetRoomKey(SX + 1, SY))) << Resolution;
		const FProcMeshSection& Section = SectionOf(*Target, SX + 1, SY);
		EXPECT_EQ(Section.Vertices.Num(), Side * Side) << Resolution;
		// A grid of Side vertices has Side - 1 squares each way, with two triangles and so six
		// indices per square. For 8 a side that is 7 * 7 * 6 = 294.
		EXPECT_EQ(Section.Triangles.Num(), (Side - 1) * (Side - 1) * 6) << Resolution;
		EXPECT_TRUE(Section.bEnableCollision);
		// Only the chunk: no walls, boxes or lights.
		const FRoomData& Room = RoomOf(*Target, SX + 1, SY);
		EXPECT_TRUE(Room.CollisionBoxes.IsEmpty());
		EXPECT_TRUE(Room.RoomLights.IsEmpty());
	}
}

TEST_F(TerrainTest, NeighbouringChunksMeetInHeightAndNormal)
{
	UseTerrain(16);
	// A large amplitude gives the seams real height differences to match; flat ground would meet
	// at its edges whatever the sampling.
	Theme->TerrainNoiseAmplitude = 800.0f;
	Start(*Generator);
	Generator->GenerateRoom(SX + 2, SY + 2);
	Generator->GenerateRoom(SX + 3, SY + 2);
	Generator->GenerateRoom(SX + 2, SY + 3);
	// The first cell is asked for a second time. It must not get another chunk, which is why three
	// chunks are expected after four calls.
	Generator->GenerateRoom(SX + 2, SY + 2);
	EXPECT_EQ(Generator->TerrainChunks.Num(), 3);
	const FProcMeshSection& Base = SectionOf(*Generator, SX + 2, SY + 2);
	const FProcMeshSection& East = SectionOf(*Generator, SX + 3, SY + 2);
	const FProcMeshSection& North = SectionOf(*Generator, SX + 2, SY + 3);
	const int32 N = 16;
	bool bVaries = false;
	for (int32 Index = 0; Index < N; ++Index)
	{
		// Vertices are stored row by row along Y, with X running within a row. In row 2 of 16, the
		// last vertex is 2 * 16 + 15 = 47 and meets vertex 32 of the eastern chunk.
		const int32 EastEdge = Index * N + (N - 1);
		const int32 WestEdge = Index * N;
		EXPECT_NEAR(Base.Vertices[EastEdge].Z, East.Vertices[WestEdge].Z, 1e-3);
		// Equal normals need more than equal heights: the slope at an edge must take in the ground
		// beyond the chunk, or lighting would show a seam.
		EXPECT_TRUE(Base.Normals[EastEdge].Equals(East.Normals[WestEdge], 1e-4)) << Index;
		// North is the larger Y, so the last row, starting at 15 * 16 = 240, meets row 0 of the
		// northern chunk.
		const int32 NorthEdge = (N - 1) * N + Index;
		const int32 SouthEdge = Index;
		EXPECT_NEAR(Base.Vertices[NorthEdge].Z, North.Vertices[SouthEdge].Z, 1e-3);
		EXPECT_TRUE(Base.Normals[NorthEdge].Equals(North.Normals[SouthEdge], 1e-4)) << Index;
		// Compares the eastern edge with the first corner; one difference above 1 unit is enough
		// to show that the matching above was not of flat ground.
		bVaries = bVaries || std::abs(Base.Vertices[EastEdge].Z - Base.Vertices[0].Z) > 1.0;
	}
	EXPECT_TRUE(bVaries) << "the ground is not flat";
	EXPECT_TRUE(Generator->TerrainChunks.FindChecked(Generator->GetRoomKey(SX + 2, SY + 2))->ComponentHasTag(FName(TEXT("GeneratedWalkable"))));
}

// Each higher ground found moves the castle there; the castle standing is always the level's "G<n>_Castle".
TEST_F(TerrainTest, TheCastleMovesToHigherGroundUnderItsOwnName)
{
	UseTerrain(16);
	Theme->TerrainNoiseAmplitude = 800.0f;
	Theme->bCastleOnHighestPoint = true;
	Theme->CastleMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Start(*Generator);
	// The capture must exist before the first room is generated, so that a name clash on any of
	// the moves is recorded.
	const FLogCapture Log;
	// Each move builds a new component, so more than one pointer in the set means that the castle
	// has moved.
	TSet<const UStaticMeshComponent*> Castles;
	for (int32 Offset = 0; Offset < 12; ++Offset)
	{
		// Walks twelve cells along X while Y cycles through 0, 1 and 2, giving the highest point
		// several chances to change.
		Generator->GenerateRoom(SX + Offset, SY + Offset % 3);
		ASSERT_NE(Generator->CastleMeshComponent, nullptr);
		Castles.Add(Generator->CastleMeshComponent);
		// The name is the same after each move, so the old castle has to give it up before the new
		// one is made. The log check at the end covers that order.
		EXPECT_EQ(Generator->CastleMeshComponent->GetName(), FString::Printf(TEXT("G%d_Castle"), Generator->GetLevelGeneration()));
		FVector Highest;
		ASSERT_TRUE(Generator->GetHighestTerrainPoint(Highest));
		// Checked after each room, not just at the end, so the castle may never lag behind the
		// highest point found so far.
		EXPECT_TRUE(Generator->CastleMeshComponent->GetComponentLocation().Equals(Highest, 1e-3));
	}
	EXPECT_GT(Castles.Num(), 1) << "the ground never rose, so the castle never moved";
	EXPECT_FALSE(Log.Contains(TEXT("already holds the name"), ELogVerbosity::Warning));
}

TEST_F(TerrainTest, TheCastleTakesTheThemesScaleItsMaterialOnSlotZeroAndSaysWhereItStands)
{
	UseTerrain(16);
	Theme->TerrainNoiseAmplitude = 800.0f;
	Theme->bCastleOnHighestPoint = true;
	Theme->CastleMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/Ostrel/Meshes/Level94/SM_CastleGateway.SM_CastleGateway")));
	UMaterial* CastleMaterial = NewObject<UMaterial>(GetTransientPackage());
	Theme->CastleMaterial = TSoftObjectPtr<UMaterialInterface>(CastleMaterial);
	// Three different factors, so that swapped axes would be noticed.
	Theme->CastleScale = FVector(2.0, 2.5, 3.0);
	Start(*Generator);
	// The placement message is logged at Verbose, so the category is opened for this one call. The
	// old level is restored before any assertion can leave the test early.
	const ELogVerbosity::Type Verbosity = LogTemp.GetVerbosity();
	LogTemp.SetVerbosity(ELogVerbosity::Verbose);
	const FLogCapture Log;
	Generator->GenerateRoom(SX + 2, SY);
	LogTemp.SetVerbosity(Verbosity);
	const UStaticMeshComponent* Castle = Generator->CastleMeshComponent;
	ASSERT_NE(Castle, nullptr);
	EXPECT_TRUE(Castle->GetComponentScale().Equals(FVector(2.0, 2.5, 3.0), 1e-6));
	ASSERT_EQ(Castle->GetStaticMesh()->GetNumMaterialSlots(), 3);
	// The theme's material belongs on slot 0 alone; the mesh must have more slots for the two
	// checks after this to mean anything.
	EXPECT_EQ(Castle->GetMaterial(0), CastleMaterial);
	EXPECT_NE(Castle->GetMaterial(1), CastleMaterial) << "the trim keeps its own material";
	EXPECT_NE(Castle->GetMaterial(2), CastleMaterial) << "the moss keeps its own material";
	EXPECT_TRUE(Log.Contains(TEXT("Castle placed at (X="), ELogVerbosity::Verbose));
}

// A cell that streams out takes its ground with it; when it streams back in, the same ground, grass, tree and
// structure are built again, and the generator holds one chunk for it.
TEST_F(TerrainTest, AnUnloadedCellGetsItsGroundGrassTreeAndStructureBackWhenItReturns)
{
	UseTerrain(8);
	// Flat ground keeps slope from deciding whether the structure appears, so a missing piece can
	// only point to the reload.
	Theme->TerrainNoiseAmplitude = 0.0f;
	Theme->TerrainBaseHeight = 40.0f;
	Theme->bSpawnVegetation = true;
	Theme->GrassMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Theme->GrassSpawnDensity = 0.05f;
	Theme->TreeMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Theme->TreeSpawnChance = 1.0f;
	Theme->bSpawnStructures = true;
	Theme->StructureMeshes = {TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")))};
	Theme->StructureSpawnDensity = 1.0f;
	Start(*Generator);
	// Six cells beyond the render radius, so the cell is out of range of the start when the queue
	// is processed.
	const int32 X = SX + Generator->RenderRadius + 6;
	const int64 Key = Generator->GetRoomKey(X, SY);
	// Generates the cell and lists its meshes as kind and position. The rest of each name is left
	// out of the comparison.
	const auto Build = [&]()
	{
		Generator->GenerateRoom(X, SY);
		TArray<FString> Pieces;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : RoomOf(*Generator, X, SY).MeshComponents)
		{
			// "G<n>_Grass_...": the kind is the second part of the name.
			TArray<FString> Parts;
			Mesh->GetName().ParseIntoArray(Parts, TEXT("_"));
			Pieces.Add(FString::Printf(TEXT("%s at %s"), Parts.Num() > 1 ? *Parts[1] : TEXT("?"), *Mesh->GetComponentLocation().ToString()));
		}
		return Pieces;
	};
	const auto Has = [](const TArray<FString>& Pieces, const TCHAR* Kind)
	{ return Pieces.ContainsByPredicate([Kind](const FString& Piece) { return Piece.Contains(Kind); }); };
	const TArray<FString> First = Build();
	// Each kind must be present the first time; otherwise two lists both lacking it would still
	// compare equal.
	ASSERT_TRUE(Has(First, TEXT("Grass at")) && Has(First, TEXT("Tree at")) && Has(First, TEXT("Structure at")));
	const UProceduralMeshComponent* FirstChunk = Generator->TerrainChunks.FindChecked(Key);
	const int32 ChunksBefore = Generator->TerrainChunks.Num();

	// The key is queued by hand and processed at once, so the test needs no player walking away.
	Generator->GetUnloadQueue().Add(Key);
	Generator->ProcessRoomUnloadQueue(true);
	ASSERT_FALSE(Generator->LoadedRooms.Contains(Key));
	EXPECT_FALSE(Generator->TerrainChunks.Contains(Key)) << "the ground stayed behind its cell";
	// The chunk is held outside the room's record, so unloading has to remove its map entry and
	// destroy the component as well.
	EXPECT_TRUE(FirstChunk->IsBeingDestroyed());

	const TArray<FString> Second = Build();
	// Joining the lists compares number, order and positions together. They match only if the
	// random draws depend on the cell and not on how much was generated before.
	EXPECT_EQ(FString::Join(Second, TEXT("\n")).ToUtf8(), FString::Join(First, TEXT("\n")).ToUtf8()) << "grass, tree and structure come back as they were";
	EXPECT_EQ(Generator->TerrainChunks.Num(), ChunksBefore);
	const UProceduralMeshComponent* SecondChunk = Generator->TerrainChunks.FindChecked(Key);
	// A different component shows that the ground was rebuilt and the old chunk was not handed out
	// again.
	EXPECT_NE(SecondChunk, FirstChunk);
	EXPECT_EQ(SecondChunk->GetProcMeshSection(0)->Vertices.Num(), 8 * 8);
}

TEST_F(TerrainTest, GrassCountFollowsTheDensity)
{
	UseTerrain(32);
	Theme->bSpawnVegetation = true;
	Theme->GrassMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Theme->GrassSpawnDensity = 0.01f;
	Start(*Generator);
	Generator->GenerateRoom(SX + 1, SY + 1);
	// 32 * 32 vertices times a density of 0.01 is 10.24, and ten pieces are expected. Trees and
	// structures are not asked for, so the room's mesh list is grass alone.
	EXPECT_EQ(RoomOf(*Generator, SX + 1, SY + 1).MeshComponents.Num(), 10);
}

TEST_F(RoomDressingTest, ABlackoutStartsOnceWithItsDrawnLength)
{
	// Equal minimum and maximum leave the draw a single result, so the exact length can be
	// checked.
	Theme->BlackoutMinDuration = 10.0f;
	Theme->BlackoutMaxDuration = 10.0f;
	Start(*Generator);
	EXPECT_FALSE(Generator->IsBlackoutActive());
	Generator->StartBlackout();
	EXPECT_TRUE(Generator->IsBlackoutActive());
	EXPECT_FLOAT_EQ(Generator->GetBlackoutDuration(), 10.0f);
	EXPECT_TRUE(Generator->IsInGlobalBlackout());
	// The range is changed before the second start, so a restart would show up as 20 seconds
	// instead of 10.
	Theme->BlackoutMinDuration = 20.0f;
	Theme->BlackoutMaxDuration = 20.0f;
	Generator->StartBlackout();
	EXPECT_FLOAT_EQ(Generator->GetBlackoutDuration(), 10.0f) << "a running blackout is left alone";
}

TEST_F(RoomDressingTest, TheNoclipGlitchKeepsOneVolumeAndOneBlendable)
{
	// The first start has no material yet. The volume is made all the same, but it stays without a
	// blendable.
	Generator->StartNoclipGlitch();
	UPostProcessComponent* Volume = Generator->GetNoclipPostProcess();
	ASSERT_NE(Volume, nullptr);
	EXPECT_TRUE(Volume->Settings.WeightedBlendables.Array.IsEmpty()) << "no glitch without its material";

	Generator->VHSGlitchMaterial = NewObject<UMaterial>(GetTransientPackage(), TEXT("GlitchMaterial"));
	Generator->StartNoclipGlitch();
	// Switched off by hand, as a finished fade leaves it, so that the next start has to enable it
	// again.
	Volume->SetEnabled(false);
	Generator->StartNoclipGlitch();
	EXPECT_EQ(Generator->GetNoclipPostProcess(), Volume);
	EXPECT_TRUE(Volume->bUnbound);
	EXPECT_TRUE(Volume->bEnabled);
	EXPECT_FLOAT_EQ(Volume->Priority, 100.0f);
	// Three starts on one volume, two of them with a material, must leave a single entry; stacked
	// entries would apply the effect twice.
	ASSERT_EQ(Volume->Settings.WeightedBlendables.Array.Num(), 1);
	EXPECT_FLOAT_EQ(Volume->Settings.WeightedBlendables.Array[0].Weight, 1.0f);
	// The blendable is the dynamic instance, not the material it was made from.
	EXPECT_EQ(Volume->Settings.WeightedBlendables.Array[0].Object.Get(), Generator->VHSGlitchMID.Get());
	EXPECT_FLOAT_EQ(Generator->GetGlitchIntensity(), 1.0f);
	int32 Volumes = 0;
	for (UActorComponent* Component : Generator->GetComponents())
	{
		// Counting by name over all components would reveal a second volume, which the pointer
		// comparison above could not show.
		Volumes += Component && Component->GetName() == TEXT("NoclipPostProcess") ? 1 : 0;
	}
	EXPECT_EQ(Volumes, 1);
}
} // namespace

namespace
{
TEST_F(RoomDressingTest, TheBlackoutCountdownStartsAndEndsBlackoutsOfTheDrawnLength)
{
	Theme->bBlackoutsEnabled = true;
	Theme->BlackoutMinInterval = 4.0f;
	Theme->BlackoutMaxInterval = 4.0f;
	Theme->BlackoutMinDuration = 10.0f;
	Theme->BlackoutMaxDuration = 10.0f;
	Start(*Generator);
	ASSERT_TRUE(Generator->LevelLayers.IsEmpty()) << "the generator-wide countdown serves a generator without layers";
	EXPECT_FLOAT_EQ(Generator->GetNextBlackoutDelay(), 4.0f);

	// Advances in steps of half a second. The 0.01 margin keeps float rounding from adding a step:
	// 3.5 seconds makes exactly seven calls.
	const auto Run = [this](float Seconds)
	{
		for (float Elapsed = 0.0f; Elapsed < Seconds - 0.01f; Elapsed += 0.5f)
		{
			Generator->UpdateBlackoutSchedule(0.5f);
		}
	};
	// Seven steps reach 3.5 of the 4 seconds, and the next one completes the interval and starts
	// the blackout.
	Run(3.5f);
	EXPECT_FALSE(Generator->IsBlackoutActive());
	Run(0.5f);
	ASSERT_TRUE(Generator->IsBlackoutActive());
	EXPECT_TRUE(Generator->IsInGlobalBlackout());
	EXPECT_FLOAT_EQ(Generator->GetBlackoutDuration(), 10.0f);
	Run(9.5f);
	EXPECT_TRUE(Generator->IsBlackoutActive()) << "9.5 of 10 seconds";
	// Twentieth step of the blackout: 20 * 0.5 = 10 seconds. Its end also draws the delay until
	// the next one, checked below.
	Run(0.5f);
	EXPECT_FALSE(Generator->IsBlackoutActive());
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
	EXPECT_FLOAT_EQ(Generator->GetNextBlackoutDelay(), 4.0f);

	// A theme without blackouts stops the countdown; applying a theme ends a running blackout everywhere.
	Run(4.0f);
	ASSERT_TRUE(Generator->IsBlackoutActive());
	// The flag is cleared while a blackout is running, so applying the theme has to end that
	// blackout and also keep the countdown from starting another.
	Theme->bBlackoutsEnabled = false;
	Generator->ApplyTheme();
	EXPECT_FALSE(Generator->IsBlackoutActive());
	EXPECT_FALSE(Generator->IsInGlobalBlackout());
	// 30 seconds is over seven intervals of 4, long enough for a countdown still running to show
	// itself.
	Run(30.0f);
	EXPECT_FALSE(Generator->IsBlackoutActive());
}

TEST_F(RoomDressingTest, TheNoclipGlitchFadesOutInNinetySixtiethsOfASecond)
{
	Generator->VHSGlitchMaterial = NewObject<UMaterial>(GetTransientPackage(), TEXT("FadingGlitchMaterial"));
	// Each update is a sixtieth of a second, so 1.5 seconds takes 90 updates.
	Generator->GlitchFadeDuration = 1.5f;
	Generator->StartNoclipGlitch();
	EXPECT_TRUE(Generator->IsGlitchFading());
	UPostProcessComponent* Volume = Generator->GetNoclipPostProcess();
	ASSERT_NE(Volume, nullptr);
	// Steps 1 to 89 leave one update to go, so the intensity is 1/90, about 0.011, and the
	// blendable is still in place.
	for (int32 Step = 1; Step < 90; ++Step)
	{
		Generator->UpdateGlitchFade();
	}
	EXPECT_NEAR(Generator->GetGlitchIntensity(), 1.0f / 90.0f, 1e-4);
	EXPECT_TRUE(Generator->IsGlitchFading());
	EXPECT_EQ(Volume->Settings.WeightedBlendables.Array.Num(), 1);
	// The ninetieth update reaches zero and cleans up in the same call: the blendable is removed
	// and the volume disabled, but the component stays for the next start.
	Generator->UpdateGlitchFade();
	EXPECT_FLOAT_EQ(Generator->GetGlitchIntensity(), 0.0f);
	EXPECT_FALSE(Generator->IsGlitchFading());
	EXPECT_TRUE(Volume->Settings.WeightedBlendables.Array.IsEmpty());
	EXPECT_FALSE(Volume->bEnabled);

	// The world's timer drives the fade on its own.
	Generator->StartNoclipGlitch();
	EXPECT_FLOAT_EQ(Generator->GetGlitchIntensity(), 1.0f);
	// 120 frames are 2 seconds, longer than the fade of 1.5. The limit ends the loop even if the
	// timer never runs.
	for (int32 Frame = 0; Frame < 120 && Generator->IsGlitchFading(); ++Frame)
	{
		World->Tick(LEVELTICK_All, 1.0f / 60.0f);
	}
	EXPECT_FLOAT_EQ(Generator->GetGlitchIntensity(), 0.0f);
}

TEST_F(RoomDressingTest, StalkersComeAfterTheGraceTheFirstDelayAndThenTheInterval)
{
	Theme->EntitySpawnGracePeriod = 30.0f;
	Start(*Generator);
	Generator->StalkerClass = AOstrelStalker::StaticClass();
	Generator->NumStalkersToSpawn = 2;
	Generator->StalkerSpawnDelay = 10.0f;
	Generator->StalkerSpawnInterval = 5.0f;
	// The same half-second stepping as in the blackout test, here driving the stalker schedule.
	const auto Run = [this](float Seconds)
	{
		for (float Elapsed = 0.0f; Elapsed < Seconds - 0.01f; Elapsed += 0.5f)
		{
			Generator->UpdateStalkerSchedule(0.5f);
		}
	};
	// Grace takes 60 steps, and the sixtieth already counts towards the delay of 20 steps. The
	// first stalker is therefore due on step 79, at 39.5 seconds, and 78 steps bring none.
	Run(39.0f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 0) << "30 s of grace (its last frame counts), then the first delay of 10 s";
	Run(0.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 1);
	// Nine of the ten steps that make up the 5-second interval; the next single step brings the
	// second stalker.
	Run(4.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 1);
	Run(0.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 2);
	// Twelve more intervals pass with the wanted number reached, so the limit and not the time
	// holds the count.
	Run(60.0f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 2) << "never more than the wanted number";

	// At night a day-night level wants twice as many, twice as often.
	Theme->bDayNightCycle = true;
	// Doubling turns the wanted number from 2 into 4 and the interval from 5 into 2.5 seconds.
	Theme->NightEntitySpawnMultiplier = 2.0f;
	Generator->TimeOfDay = 0.9f;
	// One night interval brings exactly one stalker. The minute spent at the limit must not have
	// been saved up, or several would arrive together.
	Run(2.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 3);
	Run(7.5f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 4);
	// Four further night intervals add none, since the doubled number is a limit too.
	Run(10.0f);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 4);
}
} // namespace

namespace
{
TEST_F(TerrainTest, StructuresStandOnFlatGroundAwayFromTheStart)
{
	UseTerrain(8);
	Theme->TerrainNoiseAmplitude = 0.0f;
	Theme->TerrainBaseHeight = 40.0f;
	Theme->bSpawnStructures = true;
	Theme->StructureMeshes = {TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")))};
	Theme->StructureSpawnDensity = 1.0f;
	Theme->StructureScale = FVector(2.0, 3.0, 4.0);
	Start(*Generator);
	// Looks for the cell's structure by its full name, which includes the level generation. The
	// return type is written out because the two returns, a smart pointer and nullptr, would not
	// deduce to one type.
	const auto StructureOf = [this](int32 X, int32 Y) -> UStaticMeshComponent*
	{
		const FString Name = FString::Printf(TEXT("G%d_Structure_%d_%d"), Generator->GetLevelGeneration(), X, Y);
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : RoomOf(*Generator, X, Y).MeshComponents)
		{
			if (Mesh && Mesh->GetName() == Name)
			{
				return Mesh;
			}
		}
		return nullptr;
	};

	// A diagonal neighbour of the start, one cell away on both axes, is still too near; the next
	// cell along X is two away and may carry a structure.
	Generator->GenerateRoom(SX + 1, SY - 1);
	Generator->GenerateRoom(SX + 2, SY - 1);
	EXPECT_EQ(StructureOf(SX + 1, SY - 1), nullptr) << "the start's neighbours never carry one";
	const UStaticMeshComponent* Structure = StructureOf(SX + 2, SY - 1);
	ASSERT_NE(Structure, nullptr);
	const double R = Generator->RoomSize;
	// A cell's location is its corner, so half a room on X and Y gives the centre where the
	// structure stands.
	const FVector Centre = Generator->GetCellWorldLocation(SX + 2, SY - 1) + FVector(R / 2.0, R / 2.0, 0.0);
	EXPECT_NEAR(Structure->GetComponentLocation().X, Centre.X, 1e-3);
	EXPECT_NEAR(Structure->GetComponentLocation().Y, Centre.Y, 1e-3);
	// Terrain height is relative to the cell's own Z, so both are added.
	EXPECT_NEAR(Structure->GetComponentLocation().Z, Centre.Z + Generator->GetTerrainHeight(Centre.X, Centre.Y), 1e-3);
	EXPECT_TRUE(Structure->GetComponentScale().Equals(FVector(2.0, 3.0, 4.0), 1e-6));
	EXPECT_EQ(Structure->GetCollisionEnabled(), ECollisionEnabled::QueryAndPhysics);
	EXPECT_DOUBLE_EQ(Structure->GetComponentRotation().Pitch, 0.0);

	// Steep ground or a density that the cell's draw exceeds gives none.
	Theme->TerrainNoiseAmplitude = 5000.0f;
	// A required flatness of 1 leaves no tolerance, and the large amplitude makes sure that the
	// ground is sloped.
	Theme->StructureMinFlatness = 1.0f;
	// A fresh generator for each refusal, because the first one already holds this cell with its
	// structure.
	AOstrelLevelGenerator* Steep = SpawnGenerator(Theme);
	Start(*Steep);
	Steep->GenerateRoom(SX + 2, SY - 1);
	EXPECT_EQ(RoomOf(*Steep, SX + 2, SY - 1).MeshComponents.Num(), 0);
	// The ground is made flat again and the flatness limit eased, so that the density of 0 alone
	// decides the last case.
	Theme->TerrainNoiseAmplitude = 0.0f;
	Theme->StructureMinFlatness = 0.85f;
	Theme->StructureSpawnDensity = 0.0f;
	AOstrelLevelGenerator* Sparse = SpawnGenerator(Theme);
	Start(*Sparse);
	Sparse->GenerateRoom(SX + 2, SY - 1);
	EXPECT_EQ(RoomOf(*Sparse, SX + 2, SY - 1).MeshComponents.Num(), 0);
}
} // namespace
