// The generator's small cell rules: pawn cells and points, the keep radius, the travel budget, the sightline order,
// distant wall heights and shell meshes, and the navigation bounds.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Set.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Ostrel_Grove/Framework/OstrelNavigationBounds.h"
#include "Engine/Components/SceneComponent.h"

namespace
{
class LevelGeneratorCellRulesTest : public FLevelGeneratorTest
{
protected:
	static FRoomData Room(int32 X, int32 Y, int32 Layer)
	{
		FRoomData Data;
		Data.GridX = X;
		Data.GridY = Y;
		Data.LayerIndex = Layer;
		return Data;
	}
};

TEST_F(LevelGeneratorCellRulesTest, KeepRadiusIsRenderRadiusPlusOne)
{
	Generator->RenderRadius = 3;
	const TArray<FOstrelStreamingCell> Players = {{0, 0, 0}};
	EXPECT_TRUE(Generator->IsRoomNearPlayersLambda(Players, Room(4, 0, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Players, Room(4, 1, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Players, Room(0, 0, 1)));
	// Without players only layer 0 around the streaming centre stays.
	Generator->SeedWorld(12345);
	const TArray<FOstrelStreamingCell> Nobody;
	EXPECT_TRUE(Generator->IsRoomNearPlayersLambda(Nobody, Room(-2, 16 + 4, 0)));
	EXPECT_FALSE(Generator->IsRoomNearPlayersLambda(Nobody, Room(-2, 16, 1)));
}

TEST_F(LevelGeneratorCellRulesTest, PawnsInOneCellCountOnce)
{
	Prepare(*Generator, 12345);
	const float Size = Generator->RoomSize;
	APawn* First = SpawnPawnAt(FVector(2.5 * Size, -0.5 * Size, 100.0));
	APawn* Second = SpawnPawnAt(FVector(2.9 * Size, -0.1 * Size, 100.0));
	APawn* Edge = SpawnPawnAt(FVector(-1.0 * Size, 0.0, 100.0));
	ASSERT_TRUE(First && Second && Edge);
	Generator->RegisterPlayerPawn(First);
	Generator->RegisterPlayerPawn(First);
	EXPECT_EQ(Generator->PlayerThemeStates.Num(), 1);
	TArray<FOstrelStreamingCell> Cells;
	Generator->CollectPawnCellsLambda(Cells, First);
	Generator->CollectPawnCellsLambda(Cells, Second);
	Generator->CollectPawnCellsLambda(Cells, Edge);
	Generator->CollectPawnCellsLambda(Cells, nullptr);
	ASSERT_EQ(Cells.Num(), 2);
	EXPECT_EQ(Cells[0].X, 2);
	EXPECT_EQ(Cells[0].Y, -1);
	// A pawn exactly on a lower edge belongs to the cell whose corner it is.
	EXPECT_EQ(Cells[1].X, -1);
	EXPECT_EQ(Cells[1].Y, 0);
	const FOstrelStreamingCell Streaming = Generator->GetPawnStreamingCell(First);
	EXPECT_EQ(Streaming.X, 2);
	EXPECT_EQ(Streaming.Y, -1);
	EXPECT_EQ(Streaming.Layer, 0);
}

TEST_F(LevelGeneratorCellRulesTest, SightlineOrderRanksRadiusThenRayEnds)
{
	const TSet<FIntPoint> RayEnds = {FIntPoint(10, 0)};
	const auto Before = [&RayEnds](const FIntPoint& A, const FIntPoint& B)
	{ return AOstrelLevelGenerator::SightlineCellOrderLambda(0, 0, 3, RayEnds, A, B); };
	EXPECT_TRUE(Before(FIntPoint(3, 0), FIntPoint(10, 0)));
	EXPECT_TRUE(Before(FIntPoint(10, 0), FIntPoint(4, 0)));
	EXPECT_TRUE(Before(FIntPoint(1, 0), FIntPoint(2, 0)));
	EXPECT_TRUE(Before(FIntPoint(-1, 0), FIntPoint(0, 1)));
	EXPECT_TRUE(Before(FIntPoint(0, -1), FIntPoint(0, 1)));
	EXPECT_FALSE(Before(FIntPoint(0, 1), FIntPoint(0, 1)));
}

TEST_F(LevelGeneratorCellRulesTest, PawnPointsKeepDuplicatesOnCellCentres)
{
	Prepare(*Generator, 12345);
	const double Size = Generator->RoomSize;
	APawn* First = SpawnPawnAt(FVector(2.5 * Size, -0.5 * Size, 100.0));
	APawn* Second = SpawnPawnAt(FVector(2.5 * Size, -0.5 * Size, 100.0));
	ASSERT_TRUE(First && Second);
	Generator->RegisterPlayerPawn(First);
	Generator->RegisterPlayerPawn(Second);
	TArray<double> Points;
	Generator->CollectPawnPoints(Points);
	// The cached pawn, then every other registered pawn: two pawns on one spot give two entries of (x, y, layer), the
	// centre of cell (2, -1), and the cached pawn is not counted again as a registered one.
	ASSERT_EQ(Points.Num(), 6);
	for (int32 Index = 0; Index < 6; Index += 3)
	{
		EXPECT_DOUBLE_EQ(Points[Index], 2.0);
		EXPECT_DOUBLE_EQ(Points[Index + 1], -1.0);
		EXPECT_DOUBLE_EQ(Points[Index + 2], 0.0);
	}
	TArray<double> None;
	Generator->CollectPawnPointsLambda(None, nullptr);
	EXPECT_TRUE(None.IsEmpty());
}

TEST_F(LevelGeneratorCellRulesTest, ArrivalBudgetIsTwentyNewRooms)
{
	Prepare(*Generator, 12345);
	const int32 AtStart = Generator->LoadedRooms.Num();
	EXPECT_TRUE(Generator->IsArrivalCellAffordableLambda(0, AtStart, 100, 100));
	for (int32 X = 0; X < 20; ++X)
	{
		Generator->GenerateRoom(100 + X, 100);
	}
	// A travel that already built twenty rooms may only try cells that stand.
	EXPECT_FALSE(Generator->IsArrivalCellAffordableLambda(0, AtStart, 100, 101));
	EXPECT_TRUE(Generator->IsArrivalCellAffordableLambda(0, AtStart, 119, 100));
	EXPECT_FALSE(Generator->IsArrivalCellAffordableLambda(1, AtStart, 119, 100));
	Generator->PregenerateArrivalRoomsLambda(0, AtStart, 110, 100, 2);
	EXPECT_EQ(Generator->LoadedRooms.Num(), AtStart + 20);
	// A fresh travel gets a fresh budget: radius 2 is the 13 cells of the disc.
	Generator->PregenerateArrivalRoomsLambda(0, Generator->LoadedRooms.Num(), -100, -100, 2);
	EXPECT_EQ(Generator->LoadedRooms.Num(), AtStart + 33);
}

TEST_F(LevelGeneratorCellRulesTest, HallwayPregenerationKeepsToTheStrip)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Theme->HallwayWidthTiles = 2;
	Theme->bHordeChase = false;
	Prepare(*Generator, 12345);
	const int32 SX = Generator->GetActiveStartGridX();
	const int32 SY = Generator->GetActiveStartGridY();
	Generator->PregenerateArrivalRoomsLambda(0, 0, SX, SY + 2, 2);
	// Width 2 covers the start column and the one after it, never the one before.
	for (const auto& Pair : Generator->LoadedRooms)
	{
		EXPECT_TRUE(Pair.Value.GridX == SX || Pair.Value.GridX == SX + 1) << Pair.Value.GridX;
	}
	EXPECT_TRUE(Generator->IsRoomLoaded(SX + 1, SY + 2));
	EXPECT_TRUE(Generator->IsRoomLoaded(SX, SY));
	EXPECT_FALSE(Generator->IsRoomLoaded(SX - 1, SY + 2));
	EXPECT_EQ(Generator->LoadedRooms.Num(), 8);
}

TEST_F(LevelGeneratorCellRulesTest, SharedWallHeightSpansBothCeilingsAndFloors)
{
	Prepare(*Generator, 12345);
	EXPECT_FLOAT_EQ(Generator->GetSharedWallHeightLambda(3, 3, true, 350.0f, 0, 1), 350.0f);
	Theme->bPoolroomsCeilingBays = true;
	EXPECT_FLOAT_EQ(Generator->GetSharedWallHeightLambda(3, 3, false, 350.0f, 0, 1), 350.0f);
	const float Expected = FMath::Max(Generator->GetCellCeilingHeight(3, 3), Generator->GetCellCeilingHeight(4, 3)) + 10.0f -
						   Generator->FloorZOffset - FMath::Min(Generator->GetFloodedFloorOffset(3, 3), Generator->GetFloodedFloorOffset(4, 3));
	EXPECT_FLOAT_EQ(Generator->GetSharedWallHeightLambda(3, 3, true, 350.0f, 1, 0), Expected);
	// A dry level: the taller ceiling plus the 10 cm seal, measured from the floor offset.
	EXPECT_FLOAT_EQ(Expected, Generator->WallHeight + 10.0f + 1.0f);
}

TEST_F(LevelGeneratorCellRulesTest, DistantShellMeshesAreSeenOnly)
{
	UInstancedStaticMeshComponent* Hidden = Generator->NewMeshComponentLambda(nullptr, false, nullptr);
	ASSERT_NE(Hidden, nullptr);
	EXPECT_EQ(Hidden->GetOwner(), Generator);
	EXPECT_TRUE(Hidden->IsRegistered());
	EXPECT_FALSE(Hidden->IsCollisionEnabled());
	EXPECT_FALSE(Hidden->GetGenerateOverlapEvents());
	EXPECT_FALSE(Hidden->CastShadow);
	EXPECT_FALSE(Hidden->IsVisible());
	EXPECT_EQ(Hidden->GetMobility(), EComponentMobility::Movable);
	EXPECT_TRUE(Generator->NewMeshComponentLambda(nullptr, true, nullptr)->IsVisible());
}

TEST_F(LevelGeneratorCellRulesTest, NavigationBoundsGrowByRelevantGeometryOnly)
{
	Prepare(*Generator, 12345);
	Generator->GenerateRoom(0, 0);
	Generator->GenerateRoom(1, 0);
	const TMap<int32, FBox> Bounds = Generator->CollectLayerNavigationBounds();
	ASSERT_EQ(Bounds.Num(), 1);
	const FBox* Layer = Bounds.Find(0);
	ASSERT_NE(Layer, nullptr);
	// The floor tiles reach a little past their cells: (size - overlap) x 1.05 wide, centred on the cell.
	const double Size = Generator->RoomSize;
	const double Overhang = (Size - Generator->TileOverlap) * 1.05 / 2.0 - Size / 2.0;
	EXPECT_NEAR(Layer->Min.X, -Overhang, 1e-6);
	EXPECT_NEAR(Layer->Max.X, 2.0 * Size + Overhang, 1e-6);
	EXPECT_NEAR(Layer->Max.Y, Size + Overhang, 1e-6);

	TMap<int32, FBox> Boxes;
	UBoxComponent* Box = NewObject<UBoxComponent>(Generator, TEXT("NavProbe"));
	Box->InitBoxExtent(FVector(10.0, 10.0, 10.0));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	AOstrelLevelGenerator::UpdateNavigationBoundsLambda(Boxes, 4, Box);
	EXPECT_EQ(Boxes.Num(), 0) << "an unregistered component shapes nothing";
	Box->RegisterComponent();
	Box->SetCanEverAffectNavigation(false);
	AOstrelLevelGenerator::UpdateNavigationBoundsLambda(Boxes, 4, Box);
	EXPECT_EQ(Boxes.Num(), 0);
	Box->SetCanEverAffectNavigation(true);
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	AOstrelLevelGenerator::UpdateNavigationBoundsLambda(Boxes, 4, Box);
	EXPECT_EQ(Boxes.Num(), 0);
	Box->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	AOstrelLevelGenerator::UpdateNavigationBoundsLambda(Boxes, 4, Box);
	ASSERT_NE(Boxes.Find(4), nullptr);
	// An empty box becomes exactly the component's bounds.
	EXPECT_TRUE(Boxes.Find(4)->Min.Equals(Box->Bounds.Origin - FVector(10.0, 10.0, 10.0)));
	EXPECT_TRUE(Boxes.Find(4)->Max.Equals(Box->Bounds.Origin + FVector(10.0, 10.0, 10.0)));
	AOstrelLevelGenerator::UpdateNavigationBoundsLambda(Boxes, 4, nullptr);
	EXPECT_EQ(Boxes.Num(), 1);
}

TEST_F(LevelGeneratorCellRulesTest, EachLayerWithRoomsGetsItsNavigationVolume)
{
	Prepare(*Generator, 12345);
	Generator->GenerateRoom(0, 0);
	Generator->GenerateRoom(1, 0);
	Generator->UpdateRuntimeNavigation();
	ASSERT_EQ(Generator->RuntimeNavigationBounds.Num(), 1);
	AOstrelNavigationBounds* Volume = Generator->RuntimeNavigationBounds.FindRef(0);
	ASSERT_NE(Volume, nullptr);
	EXPECT_EQ(Volume->GetOwner(), Generator);
	const FBox Rooms = *Generator->CollectLayerNavigationBounds().Find(0);
	EXPECT_TRUE(Volume->GetComponentsBoundingBox().Min.Equals(Rooms.Min - FVector(64.0, 64.0, 250.0)));
	EXPECT_TRUE(Volume->GetComponentsBoundingBox().Max.Equals(Rooms.Max + FVector(64.0, 64.0, 250.0)));
	// The same volume follows the rooms as they change.
	Generator->GenerateRoom(5, 0);
	Generator->UpdateRuntimeNavigation();
	EXPECT_EQ(Generator->RuntimeNavigationBounds.FindRef(0), Volume);
	const double Overhang = (Generator->RoomSize - Generator->TileOverlap) * 1.05 / 2.0 - Generator->RoomSize / 2.0;
	EXPECT_NEAR(Volume->GetComponentsBoundingBox().Max.X, 6.0 * Generator->RoomSize + Overhang + 64.0, 1e-6);

	// A layer without rooms loses its volume.
	Generator->ClearLevel();
	EXPECT_TRUE(Generator->RuntimeNavigationBounds.IsEmpty());
	EXPECT_TRUE(Volume->IsActorBeingDestroyed());
	Generator->UpdateRuntimeNavigation();
	EXPECT_TRUE(Generator->RuntimeNavigationBounds.IsEmpty());
}
// The periodic job reads each room's box as the sweep between its runs last measured it; it must still end with the
// volume a full walk of the rooms gives: rooms built since the last run count at once, and a room whose geometry
// changed counts as it is now once the frames before the next run have measured it again.
TEST_F(LevelGeneratorCellRulesTest, PeriodicNavigationJobCoversWhatAFullWalkCovers)
{
	Prepare(*Generator, 12345);
	Generator->GenerateRoom(0, 0);
	Generator->GenerateRoom(1, 0);
	const auto ExpectVolumeOfAFullWalk = [this](const char* Step) {
		const AOstrelNavigationBounds* Volume = Generator->RuntimeNavigationBounds.FindRef(0);
		ASSERT_NE(Volume, nullptr) << Step;
		const FBox Rooms = *Generator->CollectLayerNavigationBounds().Find(0);
		EXPECT_TRUE(Volume->GetComponentsBoundingBox().Min.Equals(Rooms.Min - FVector(64.0, 64.0, 250.0))) << Step;
		EXPECT_TRUE(Volume->GetComponentsBoundingBox().Max.Equals(Rooms.Max + FVector(64.0, 64.0, 250.0))) << Step;
	};
	Generator->RunRuntimeNavigationJob();
	ExpectVolumeOfAFullWalk("first run");

	Generator->GenerateRoom(5, 0);
	Generator->RunRuntimeNavigationJob();
	ExpectVolumeOfAFullWalk("a room built since the last run");

	// A measured room gains colliding geometry well outside its cell; fourteen frames share the sweep, as at 30 Hz.
	UBoxComponent* Wall = NewObject<UBoxComponent>(Generator, TEXT("FarWall"));
	Wall->InitBoxExtent(FVector(10.0, 10.0, 10.0));
	Wall->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Wall->SetWorldLocation(FVector(-3000.0, -2000.0, 0.0));
	Wall->RegisterComponent();
	Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(1, 0, 0))->CollisionBoxes.Add(Wall);
	for (int32 FramesLeft = 14; FramesLeft >= 1; --FramesLeft)
	{
		Generator->SweepRoomNavigationBounds(FramesLeft);
	}
	Generator->RunRuntimeNavigationJob();
	ExpectVolumeOfAFullWalk("a room whose geometry changed, measured again");
	EXPECT_NEAR(Generator->RuntimeNavigationBounds.FindRef(0)->GetComponentsBoundingBox().Min.X, -3010.0 - 64.0, 1e-6);

	// The same room loses it again; a sweep left to its last frame measures every room in that frame.
	Wall->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Generator->SweepRoomNavigationBounds(1);
	Generator->RunRuntimeNavigationJob();
	ExpectVolumeOfAFullWalk("the geometry gone again");
}
} // namespace
