// Pool hall dressing: the raised gallery's deck height, corner columns only where two walls meet, the same
// collision and solid pieces on a dedicated server as on a client, no slides in the Poolrooms itself, and the
// faces that close a flooded court's step.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

#include <algorithm>
#include <filesystem>

namespace
{
// Builds Poolrooms cells through the level generator and inspects the boxes and meshes that come
// out. A test first changes the shared theme, then calls Start, which prepares a generator with a
// fixed seed and notes its start cell; cells are then chosen relative to that. Some tests generate
// whole rooms and read their stored records, while others run only the decoration step on a local
// record so that nothing else is counted.
const TCHAR* const CubePath = TEXT("/Engine/BasicShapes/Cube.Cube");
const TCHAR* const PrototypeCubePath = TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube");

class PoolDressingTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		// Set before the base SetUp, so that any asset loaded there is already looked up in the
		// project's Content folder.
		FAssetLoader::SetContentDirOverride(FString::FromUtf8((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string()));
		FLevelGeneratorTest::SetUp();
		Theme->LevelId = EOstrelLevelId::Poolrooms;
		Theme->bSpawnPoolroomsDecorations = true;
		Theme->RoomSize = 1500.0f;
	}

	void TearDown() override
	{
		// The generator side is torn down while the override still holds. The override is static,
		// so it is then cleared for whichever test runs next.
		FLevelGeneratorTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	void Start(AOstrelLevelGenerator& Target) const
	{
		Prepare(Target, 12345);
		SX = Target.GetActiveStartGridX();
		SY = Target.GetActiveStartGridY();
	}

	// A cell away from the start in the X column of the block of six (2 or 3) on the gallery row.
	FIntPoint GalleryCell(int32 Column) const
	{
		// Starts twelve cells out and moves at most five more, as six neighbouring cells hold
		// every remainder. With SX at 0, X begins at 12 and column 2 is found at 14. A column
		// outside 0 to 5 would loop forever.
		int32 X = SX + 12;
		while (AOstrelLevelGenerator::PosMod(X, 6) != Column)
		{
			++X;
		}
		int32 Y = SY + 12;
		while (AOstrelLevelGenerator::PosMod(Y, 6) != 2)
		{
			++Y;
		}
		return FIntPoint(X, Y);
	}

	// The lookup is dereferenced unchecked, so the room must have been generated. Fetch the
	// reference again after generating more rooms, because a growing map may move its values.
	static const FRoomData& RoomOf(const AOstrelLevelGenerator& Target, int32 X, int32 Y) { return *Target.LoadedRooms.Find(Target.GetRoomKey(X, Y)); }

	// Mutable because Start is const. They hold the start cell of the generator prepared last, so
	// Start must run before GalleryCell.
	mutable int32 SX = 0;
	mutable int32 SY = 0;
};

TEST_F(PoolDressingTest, TheGalleryDeckStandsAtItsHeldHeight)
{
	Theme->bRaisedPoolroomsGalleries = true;
	// Pairs of requested height and expected deck: 500 comes down to 360, 100 goes up to 240, and
	// 300 lies between and is kept.
	for (const auto& [Height, Deck] : {std::pair{500.0f, 360.0}, std::pair{100.0f, 240.0}, std::pair{300.0f, 300.0}})
	{
		Theme->PoolroomsGalleryHeight = Height;
		// A new generator for each height, so no room built with the previous one is reused.
		AOstrelLevelGenerator* Target = SpawnGenerator(Theme);
		Start(*Target);
		for (const int32 Column : {2, 3})
		{
			const FIntPoint Cell = GalleryCell(Column);
			ASSERT_TRUE(Target->IsUpperGalleryCell(Cell.X, Cell.Y));
			Target->GenerateRoom(Cell.X, Cell.Y);
			// Starts far below any deck, so a gallery without a walkable box fails the height
			// check.
			double Top = -1.0e9;
			int32 Guards = 0;
			for (const TObjectPtr<UBoxComponent>& Box : RoomOf(*Target, Cell.X, Cell.Y).CollisionBoxes)
			{
				if (Box->ComponentHasTag(FName(TEXT("PoolGalleryWalkable"))))
				{
					EXPECT_TRUE(Box->ComponentHasTag(FName(TEXT("GeneratedWalkable"))));
					Top = std::max(Top, Box->Bounds.GetBox().Max.Z);
				}
				Guards += Box->ComponentHasTag(FName(TEXT("PoolGalleryGuard"))) ? 1 : 0;
			}
			const double FloorZ = Target->GetCellWorldLocation(Cell.X, Cell.Y).Z + Target->FloorZOffset;
			EXPECT_NEAR(Top - FloorZ, Deck, 1e-3) << Height << " column " << Column;
			EXPECT_GT(Guards, 0);
		}
	}
}

TEST_F(PoolDressingTest, CornerColumnsStandOnlyWhereTwoWallsMeet)
{
	Theme->ColumnMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(PrototypeCubePath));
	// Random pillars are turned off so that they cannot disturb the count of corner columns.
	Theme->PillarSpawnChance = 0.0f;
	Theme->bSpawnCornerColumns = true;
	Start(*Generator);
	const UStaticMesh* Column = Generator->ColumnMesh;
	ASSERT_NE(Column, nullptr);
	int32 WithCorners = 0;
	int32 Opposite = 0;
	// A block of ten by ten cells, three away from the start on both axes: index 37 is X + 7 and Y
	// + 3 from its corner.
	for (int32 Index = 0; Index < 100; ++Index)
	{
		const int32 X = SX + 3 + Index % 10;
		const int32 Y = SY + 3 + Index / 10;
		FRoomData Room;
		Generator->SpawnPoolroomsDecorations(X, Y, Generator->GetCellWorldLocation(X, Y), 600.0f, Room);
		const FOstrelWallFlags Walls = Generator->GetWallFlags(X, Y);
		// One column for each pair of adjoining walls: north and east give 1, three walls give 2,
		// four give 4, and north with south gives 0.
		const int32 Expected = int32(Walls.bNorth && Walls.bEast) + int32(Walls.bNorth && Walls.bWest) + int32(Walls.bSouth && Walls.bEast) +
							   int32(Walls.bSouth && Walls.bWest);
		const int32 Columns =
			static_cast<int32>(std::count_if(Room.MeshComponents.begin(), Room.MeshComponents.end(),
				[Column](const TObjectPtr<UStaticMeshComponent>& Mesh) { return Mesh && Mesh->GetStaticMesh() == Column; }));
		EXPECT_EQ(Columns, Expected) << X << "," << Y;
		WithCorners += Expected > 0 ? 1 : 0;
		// Counts cells whose two walls face each other, to prove that the sample includes the case
		// where two walls must give no column.
		Opposite += (Walls.Count() == 2 && ((Walls.bNorth && Walls.bSouth) || (Walls.bEast && Walls.bWest))) ? 1 : 0;
	}
	EXPECT_GT(WithCorners, 0);
	EXPECT_GT(Opposite, 0);
}

TEST_F(PoolDressingTest, ADedicatedServerBuildsTheSameSolidPiecesWithoutVisualBatches)
{
	Theme->bRaisedPoolroomsGalleries = true;
	Theme->PillarMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubePath));
	Theme->PillarSpawnChance = 1.0f;
	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
	// Set before the generator is spawned, so it is in a dedicated server's world from the start.
	ServerWorld->SetNetMode(NM_DedicatedServer);
	AOstrelLevelGenerator* Server = Cast<AOstrelLevelGenerator>(ServerWorld->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	ASSERT_NE(Server, nullptr);
	Server->CurrentTheme = Theme;
	Start(*Server);
	Start(*Generator);
	// Describes a room by its boxes and its colliding single meshes, in stored order, so comparing
	// two lists also compares the order of construction. Instanced meshes are left out as visual
	// batches.
	const auto Solid = [](const FRoomData& Room)
	{
		TArray<FString> Pieces;
		for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
		{
			Pieces.Add(TEXT("box ") + Box->GetComponentLocation().ToString() + TEXT(" ") + Box->GetScaledBoxExtent().ToString());
		}
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Room.MeshComponents)
		{
			if (Mesh && Mesh->GetCollisionEnabled() != ECollisionEnabled::NoCollision && !Cast<UInstancedStaticMeshComponent>(Mesh.Get()))
			{
				Pieces.Add(TEXT("solid ") + Mesh->GetComponentLocation().ToString());
			}
		}
		return Pieces;
	};
	const FIntPoint Gallery = GalleryCell(2);
	for (const FIntPoint& Cell : {Gallery, FIntPoint(SX + 4, SY + 5), FIntPoint(SX + 7, SY + 3)})
	{
		Server->GenerateRoom(Cell.X, Cell.Y);
		Generator->GenerateRoom(Cell.X, Cell.Y);
		const FRoomData& ServerRoom = RoomOf(*Server, Cell.X, Cell.Y);
		const FRoomData& ClientRoom = RoomOf(*Generator, Cell.X, Cell.Y);
		EXPECT_EQ(Solid(ServerRoom), Solid(ClientRoom)) << Cell.X << "," << Cell.Y;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : ServerRoom.MeshComponents)
		{
			EXPECT_EQ(Cast<UInstancedStaticMeshComponent>(Mesh.Get()), nullptr) << "no visual batch on the server";
		}
	}
	const FRoomData& ClientGallery = RoomOf(*Generator, Gallery.X, Gallery.Y);
	EXPECT_TRUE(std::any_of(ClientGallery.MeshComponents.begin(), ClientGallery.MeshComponents.end(),
		[](const TObjectPtr<UStaticMeshComponent>& Mesh) { return Mesh && Mesh->ComponentHasTag(FName(TEXT("PoolGalleryCeramic"))); }));
	ServerWorld->DestroyWorld(false);
}

TEST_F(PoolDressingTest, ThePoolroomsGetsNoSlideOrDivingBoard)
{
	Theme->SlideMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubePath));
	Theme->DivingBoardMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(CubePath));
	// Certain to spawn where allowed, so a count of zero cannot be down to luck.
	Theme->SlideSpawnChance = 1.0f;
	Theme->DivingBoardSpawnChance = 1.0f;
	const auto CountPieces = [this](EOstrelLevelId LevelId)
	{
		Theme->LevelId = LevelId;
		AOstrelLevelGenerator* Target = SpawnGenerator(Theme);
		Start(*Target);
		int32 Pieces = 0;
		for (int32 Index = 0; Index < 30; ++Index)
		{
			FRoomData Room;
			const int32 X = SX + 3 + Index;
			Target->SpawnPoolroomsDecorations(X, SY + 4, Target->GetCellWorldLocation(X, SY + 4), 600.0f, Room);
			Pieces += Room.MeshComponents.Num();
		}
		return Pieces;
	};
	EXPECT_EQ(CountPieces(EOstrelLevelId::Poolrooms), 0);
	// The control: the same meshes and chances do produce pieces on another level, so the zero
	// above comes from the level identifier.
	EXPECT_GT(CountPieces(EOstrelLevelId::Level0), 0);
}

TEST_F(PoolDressingTest, AWallMountedPieceStandsOnTheFloorTwoCentimetresOffEveryWall)
{
	Start(*Generator);
	UStaticMesh* Mesh = LoadObject<UStaticMesh>(nullptr, PrototypeCubePath);
	ASSERT_NE(Mesh, nullptr);
	// Three different values, so a mix-up of axes or a floor height left out would show.
	const FVector Corner(100.0, 200.0, 37.0);
	const double R = Generator->RoomSize;
	// Distance from the cell edge to the wall's inner face: a half-extent of 50 scaled by 0.2
	// would give 10.
	const double Face = Generator->ThemeCache.Shape.WallThickness * Generator->WallMesh->GetBounds().BoxExtent.Y;
	for (int32 Side = 0; Side < 4; ++Side)
	{
		const FTransform Mount = Generator->GetWallMountTransform(Mesh, Corner, Side, Corner.Z);
		FBox Box(ForceInit);
		const FBoxSphereBounds Bounds = Mesh->GetBounds();
		for (int32 Index = 0; Index < 8; ++Index)
		{
			// The three bits of the index pick the signs of a corner: 5 is +X, -Y, +Z. All eight
			// are transformed, so the box is right under any rotation.
			Box += Mount.TransformPosition(Bounds.Origin + FVector((Index & 1) ? 1 : -1, (Index & 2) ? 1 : -1, (Index & 4) ? 1 : -1) * Bounds.BoxExtent);
		}
		// Ordered by side number: the +Y wall, the -Y wall, the +X wall, the -X wall. Each entry
		// is the gap between the mesh and that wall's inner face.
		const double Clearances[] = {Corner.Y + R - Face - Box.Max.Y, Box.Min.Y - (Corner.Y + Face), Corner.X + R - Face - Box.Max.X,
			Box.Min.X - (Corner.X + Face)};
		EXPECT_NEAR(Box.Min.Z, Corner.Z, 0.01) << Side;
		EXPECT_NEAR(Clearances[Side], 2.0, 0.01) << Side;
		// It faces into the room: its local +Y points from the wall towards the centre.
		const FVector Facing = Mount.GetRotation().RotateVector(FVector(0.0, 1.0, 0.0));
		const FVector ToCentre = (Corner + FVector(R / 2.0, R / 2.0, 0.0) - Box.GetCenter()).GetSafeNormal2D();
		// A dot product above 0.99 allows about 8 degrees of deviation.
		EXPECT_GT(FVector::DotProduct(Facing, ToCentre), 0.99) << Side;
	}
}
} // namespace
