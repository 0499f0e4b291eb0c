// The pool level's ceiling bays: one height per three-by-three block of cells on both sides of the origin, whatever
// the generator's stream has drawn, standing room above the upper gallery, three distinct heights, an explicitly
// continuous ceiling kept; roof tiles, risers and boundary walls exactly where those heights put them; an authored
// roof mesh covering exactly one cell and meeting its neighbour without a gap or an overlap.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

using namespace OstrelChecks;

namespace
{
constexpr int32 Seed = 123456;
const FName CeilingTileTag(TEXT("PoolroomsCeilingTile"));
const FName CeilingRiserTag(TEXT("PoolroomsCeilingRiser"));
// Steps in the order +Y, -Y, +X, -X. The Closed array in RunTest lists north, south, east, west in
// that same order, so one index picks both a side's wall flag and the neighbour behind it.
constexpr int32 Sides[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// Looks the cell up on layer 0 and gives null when it is not loaded. The pointer leads into
// LoadedRooms itself, so fetch it again after each GenerateRoom call instead of keeping it across
// one.
const FRoomData* RoomAt(const AOstrelLevelGenerator& Generator, int32 X, int32 Y)
{
	return Generator.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0));
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelPoolCeilingBaysTest, "Ostrel.Foundation.PoolroomsCeilingBays", OstrelChecks::EditorCheckFlags)

bool FOstrelPoolCeilingBaysTest::RunTest(const FString& Parameters)
{
	const UOstrelLevelTheme* Source = LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));
	if (!TestNotNull(TEXT("Production Poolrooms theme"), Source))
	{
		return false;
	}
	FCheckWorld World(false);
	// Every setting below goes into this copy, so the loaded production theme keeps its own values
	// for the other checks.
	UOstrelLevelTheme* Theme = DuplicateTheme(*Source);
	Theme->bContinueAuthoredCeilingMesh = false;
	Theme->CeilingMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubeMeshPath));
	Theme->WallMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube")));
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = true;
	Theme->PoolroomsCeilingBayCells = 3;
	Theme->bRaisedPoolroomsGalleries = true;
	Theme->PoolroomsGalleryHeight = 300.0f;
	Theme->MinCeilingHeight = 520.0f;
	Theme->MaxCeilingHeight = 900.0f;
	Theme->WallMaxJitterPercent = 0.0f;
	Theme->ShortWallChance = 0.0f;
	Theme->CeilingMesh.LoadSynchronous();
	if (!TestNotNull(TEXT("Square ceramic wall mesh"), Theme->WallMesh.LoadSynchronous()))
	{
		return false;
	}
	AOstrelLevelGenerator* Generator = SpawnGenerator(World, Theme);
	if (!Generator)
	{
		return false;
	}
	SeedGenerator(*Generator, Seed, Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
	Generator->ApplyTheme();

	// Bays: one height per block of nine, whatever the stream has drawn.
	TSet<int32> Heights;
	// A counts blocks along X and B gives the first cell of each block along Y, so 9 by 9 blocks
	// cover cells -12 to 14 on both axes.
	for (int32 A = -4; A <= 4; ++A)
	{
		for (int32 B = -12; B <= 12; B += 3)
		{
			// The height comes from the block's lowest cell. For A = -1 that is cell -3, and the
			// block holds -3, -2 and -1. Plain integer division would put -3 in block -1 but -2
			// and -1 in block 0, which the inner loops would expose.
			const float Height = Generator->GetCellCeilingHeight(3 * A, B);
			// Rounding to whole centimetres keeps float noise from counting as an extra height in
			// the set.
			Heights.Add(FMath::RoundToInt(Height));
			// 560 leaves 260 cm above the 300 cm gallery. The theme's own minimum is 520, so this
			// bound is tighter than the configured range.
			TestTrue(TEXT("Ceiling bays retain standing clearance above the upper gallery"), Height >= 560.0f);
			for (int32 I = 0; I < 3; ++I)
			{
				for (int32 J = 0; J < 3; ++J)
				{
					// The stream moves on before each read, so a height that depended on the
					// stream's position would differ between cells of one block.
					Generator->AdvanceGenerationStream();
					TestEqual(TEXT("All nine cells share their bay height, including negative grid coordinates"),
						Generator->GetCellCeilingHeight(3 * A + I, B + J), Height, Tolerance);
				}
			}
		}
	}
	TestEqual(TEXT("The connected halls retain three distinct architectural heights"), Heights.Num(), 3);

	// A ceiling of one height stays that height.
	Theme->MinCeilingHeight = 720.0f;
	// With minimum equal to maximum the bay option is still on, so the bay heights themselves must
	// respect the narrowed range. ApplyTheme is not called again: the check relies on the height
	// query following the theme's present values.
	Theme->MaxCeilingHeight = 720.0f;
	bool bContinuous = true;
	for (int32 X = -6; X <= 6; ++X)
	{
		for (int32 Y = -6; Y <= 6; ++Y)
		{
			bContinuous = bContinuous && FMath::Abs(Generator->GetCellCeilingHeight(X, Y) - 720.0f) <= Tolerance;
		}
	}
	TestTrue(TEXT("An explicitly continuous ceiling is not replaced by the legacy 9m maximum"), bContinuous);
	// The varied range must be back before rooms are built. At a single height no side would step
	// up, and the riser total checked after the loop would stay at zero.
	Theme->MinCeilingHeight = 520.0f;
	Theme->MaxCeilingHeight = 900.0f;

	// Roofs, risers and boundary walls of nine rooms.
	const double R = Theme->RoomSize;
	const double Z0 = Theme->LevelZOffset;
	int32 Walls = 0;
	int32 AllRisers = 0;
	// Cells 2 to 4 straddle a bay edge on both axes: cell 2 ends the block 0 to 2, while 3 and 4
	// belong to the block 3 to 5.
	for (int32 X = 2; X <= 4; ++X)
	{
		for (int32 Y = 2; Y <= 4; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			const FRoomData* Room = RoomAt(*Generator, X, Y);
			if (!Room)
			{
				continue;
			}
			const double Height = Generator->GetCellCeilingHeight(X, Y);
			const FOstrelWallFlags Flags = Generator->IsNearSpawnCell(X, Y) ? FOstrelWallFlags() : Generator->GetWallFlags(X, Y);
			const bool Closed[4] = {Flags.bNorth, Flags.bSouth, Flags.bEast, Flags.bWest};
			int32 Expected = 0;
			for (int32 Side = 0; Side < 4; ++Side)
			{
				// The lower cell owns the step and counts two risers for each open side with a
				// higher neighbour. With 560 here and 700 to the north, this cell expects 2 and
				// the northern one 0. The 0.1 margin ignores rounding differences between equal
				// heights.
				Expected += !Closed[Side] && Generator->GetCellCeilingHeight(X + Sides[Side][0], Y + Sides[Side][1]) > Height + 0.1 ? 2 : 0;
			}
			// GetCellWorldLocation gives the cell's corner, so half a room is added on each axis
			// to reach the centre.
			const FVector Centre = Generator->GetCellWorldLocation(X, Y) + FVector(R / 2.0, R / 2.0, 0.0);
			int32 Tiles = 0;
			int32 Risers = 0;
			for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room->MeshComponents)
			{
				if (!Mesh)
				{
					continue;
				}
				const FBox Box = Mesh->Bounds.GetBox();
				if (Mesh->ComponentHasTag(CeilingTileTag))
				{
					++Tiles;
					// The roof's underside lies 3 cm below the bay height: with a level offset of
					// 0 and a height of 560 it is expected at 557.
					TestTrue(TEXT("Real roof geometry sits at its shared bay height"), FMath::Abs(Box.Min.Z - (Z0 + Height - 3.0)) < 0.1);
				}
				Risers += Mesh->ComponentHasTag(CeilingRiserTag) ? 1 : 0;
				if (Mesh->GetName().StartsWith(TEXT("WallMesh_"), ESearchCase::IgnoreCase))
				{
					++Walls;
					const FVector Offset = Box.GetCenter() - Centre;
					// The larger component of the offset tells which boundary the wall stands on,
					// and its sign tells which side. For a room of 1000, an offset of (2, 500)
					// means the +Y boundary, so the neighbour is (X, Y + 1).
					const bool bAlongY = FMath::Abs(Offset.Y) > FMath::Abs(Offset.X);
					const double Distance = bAlongY ? Offset.Y : Offset.X;
					const int32 NeighbourX = X + (bAlongY ? 0 : (Distance > 0.0 ? 1 : -1));
					const int32 NeighbourY = Y + (bAlongY ? (Distance > 0.0 ? 1 : -1) : 0);
					TestTrue(TEXT("A corner-pivot wall remains centred on the shared boundary, without a depth offset into its soffit"),
						FMath::Abs(FMath::Abs(Distance) - R / 2.0) < 0.1);
					// A shared wall has to reach the taller of its two bays, plus 8 cm. Heights of
					// 560 and 700 at level offset 0 give a top of 708, whichever of the two cells
					// built the wall.
					const double Top = Z0 + 8.0 + FMath::Max(Height, static_cast<double>(Generator->GetCellCeilingHeight(NeighbourX, NeighbourY)));
					TestTrue(TEXT("Boundary wall closes both adjoining bays without extending to unrelated tallest roofs"),
						FMath::Abs(Box.Max.Z - Top) <= 0.1);
				}
			}
			AllRisers += Risers;
			TestEqual(TEXT("Bay generation retains one sealed roof per cell"), Tiles, 1);
			TestEqual(TEXT("Only open ceiling steps need separate risers; solid walls have no intersecting soffit faces"), Risers, Expected);
		}
	}
	// Walls are recognised by name and risers by tag. Without these two totals, a changed name or
	// tag could leave the per-mesh checks with nothing to look at.
	TestTrue(TEXT("Real shared boundary walls were checked"), Walls > 0);
	TestTrue(TEXT("Open roof steps still retain sealing geometry"), AllRisers > 0);

	// An authored roof mesh covers its cell exactly and meets the next one.
	Theme->bContinueAuthoredCeilingMesh = true;
	Theme->CeilingMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubeMeshPath));
	Generator->ResolveThemeAssets();
	bool bPrevious = false;
	double PreviousMaxY = 0.0;
	// Ascending order matters: the lower Y edge of the roof in cell 11 is compared with the upper
	// Y edge remembered from cell 10.
	for (const int32 Y : {10, 11})
	{
		Generator->GenerateRoom(10, Y);
		const FRoomData* Room = RoomAt(*Generator, 10, Y);
		bool bTile = false;
		double MaxY = 0.0;
		// A missing room gives an empty list, so the loop body is skipped and bTile stays false,
		// which the check after the loop reports.
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room ? Room->MeshComponents : TArray<TObjectPtr<UStaticMeshComponent>>())
		{
			if (!Mesh || !Mesh->ComponentHasTag(CeilingTileTag))
			{
				continue;
			}
			const FBox Box = Mesh->Bounds.GetBox();
			TestEqual(TEXT("Authored near roof fits exact cell width"), Box.GetSize().X, R, 0.001);
			TestEqual(TEXT("Authored near roof fits exact cell length"), Box.GetSize().Y, R, 0.001);
			if (bPrevious)
			{
				TestEqual(TEXT("Adjacent authored roofs meet without an overlap or a gap"), Box.Min.Y, PreviousMaxY, 0.001);
			}
			bTile = true;
			MaxY = Box.Max.Y;
		}
		TestTrue(TEXT("Authored join fixture contains its real generated roof"), bTile);
		// Carrying bTile over keeps the join from being compared with the placeholder 0.0 when the
		// previous cell had no roof.
		bPrevious = bTile;
		PreviousMaxY = MaxY;
	}
	AddInfo(TEXT("Audited 81 three-by-three ceiling bays across positive and negative coordinates, preserving upper-deck headroom."));
	return true;
}
