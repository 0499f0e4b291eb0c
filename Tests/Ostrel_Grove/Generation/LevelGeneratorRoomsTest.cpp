// Building a cell's room (floor, walls, exit) and the room queries: exits near a pawn, wall and outlet placement,
// supply surfaces, the castle radius, the stock cube and the value noise.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Runtime/Core/PlatformTestSupport.h"

namespace
{
// Tag on a room's floor box. The tests use it to tell the floor from the wall boxes, as both sit
// in CollisionBoxes.
const FName Walkable(TEXT("GeneratedWalkable"));

// Builds rooms through GenerateRoom, or places them in LoadedRooms by hand, and checks the queries
// that read them. SX and SY are taken once in SetUp; a test that changes the theme and prepares
// again with the same seed keeps the same start cell.
class LevelGeneratorRoomsTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
	}

	// An exit row whose destination is a path (never loaded); with an empty path it leads nowhere.
	static FOstrelThemeTransition ExitTo(const TCHAR* Destination)
	{
		FOstrelThemeTransition Transition;
		// An empty path leaves the destination unset, which the generator treats as an exit that
		// cannot be used.
		if (FString(Destination).Len() > 0)
		{
			Transition.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(Destination));
		}
		return Transition;
	}

	// A mesh with bounds and no geometry, enough for placement code that reads just the bounds.
	// Extent is a half size, so a depth of 10 here means a mesh 20 deep.
	static UStaticMesh* MakeMesh(const FVector& Origin, const FVector& Extent)
	{
		UStaticMesh* Mesh = NewObject<UStaticMesh>(GetTransientPackage());
		Mesh->SetBounds(FBoxSphereBounds(Origin, Extent, Extent.Size()));
		return Mesh;
	}

	static int32 CountWalkable(const FRoomData& Room)
	{
		int32 Count = 0;
		for (const TObjectPtr<UBoxComponent>& Box : Room.CollisionBoxes)
		{
			Count += Box->ComponentHasTag(Walkable) ? 1 : 0;
		}
		return Count;
	}

	int32 SX = 0;
	int32 SY = 0;
};

TEST_F(LevelGeneratorRoomsTest, RoomHasAWalkableFloorAndThickWallsFromFloorToCeiling)
{
	int32 WalledRooms = 0;
	const double Size = Generator->RoomSize;
	// An 8 x 8 block beginning two cells from the start room, so that ordinary rooms with
	// differing wall flags are covered.
	for (int32 X = SX + 2; X < SX + 10; ++X)
	{
		for (int32 Y = SY + 2; Y < SY + 10; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			const FRoomData* Room = Generator->LoadedRooms.Find(Generator->GetRoomKey(X, Y));
			ASSERT_NE(Room, nullptr);
			const FOstrelWallFlags Walls = Generator->GetWallFlags(X, Y);
			// One box for the floor and one for each wall flag that is set.
			EXPECT_EQ(Room->CollisionBoxes.Num(), 1 + Walls.Count());
			EXPECT_EQ(CountWalkable(*Room), 1);
			const FVector Corner = Generator->GetCellWorldLocation(X, Y);
			for (const TObjectPtr<UBoxComponent>& Box : Room->CollisionBoxes)
			{
				if (Box->ComponentHasTag(Walkable))
				{
					continue;
				}
				// At least 100 thick, centred on the cell edge, from just below the floor to the ceiling and trim.
				const FVector Centre = Box->GetComponentLocation() - Corner;
				const FVector Extent = Box->GetUnscaledBoxExtent();
				// The extent is a half size and the box's local Y runs through the wall, so 50
				// here means 100 thick.
				EXPECT_GE(Extent.Y, 50.0 - 1e-6);
				// An unrotated box runs along X and its distance from the corner is read on Y; a
				// turned one is read on X. Its centre must then lie on one of the cell's two
				// edges, 0 or Size.
				const bool bAlongX = FMath::IsNearlyZero(Box->GetComponentRotation().Yaw, 1e-3);
				const double Across = bAlongX ? Centre.Y : Centre.X;
				EXPECT_TRUE(FMath::IsNearlyEqual(Across, 0.0, 1e-3) || FMath::IsNearlyEqual(Across, Size, 1e-3)) << Across;
				const double Bottom = Centre.Z - Extent.Z;
				// Starting 2 below the floor offset leaves no gap between wall and floor.
				EXPECT_NEAR(Bottom, Generator->FloorZOffset - 2.0, 1e-3);
				EXPECT_NEAR(Centre.Z + Extent.Z, Generator->GetCellCeilingHeight(X, Y) + 8.0, 1e-3);
			}
			WalledRooms += Walls.Count() > 0 ? 1 : 0;
		}
	}
	// Guards the loop above: without a single walled room its wall checks would pass without
	// having run.
	EXPECT_GT(WalledRooms, 0);
	// A loaded cell is never built twice, nor does a second build add a component.
	TArray<UActorComponent*> Before;
	Generator->GetComponents(Before);
	const int32 Built = Generator->GetRoomsBuiltCount();
	// This was the first cell of the loop, so it is already loaded and the call must return
	// without building.
	Generator->GenerateRoom(SX + 2, SY + 2);
	TArray<UActorComponent*> After;
	Generator->GetComponents(After);
	EXPECT_EQ(Generator->GetRoomsBuiltCount(), Built);
	EXPECT_EQ(After.Num(), Before.Num());
}

TEST_F(LevelGeneratorRoomsTest, FloorCollisionHoldsAPawnAtTheLayerFloor)
{
	Generator->GenerateRoom(SX, SY);
	const FVector Centre = Generator->GetCellWorldLocation(SX, SY) + FVector(Generator->RoomSize / 2, Generator->RoomSize / 2, 0.0);
	FHitResult Hit;
	// The line drops through the middle of the room, away from the walls on its edges, so the
	// floor box is what it meets. The hit must be that box's top, at the height GetLayerFloorZ
	// reports.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, Centre + FVector(0, 0, 200), Centre - FVector(0, 0, 200), ECC_WorldStatic));
	EXPECT_NEAR(Hit.ImpactPoint.Z, Generator->GetLayerFloorZ(0), 1e-3);
}

TEST_F(LevelGeneratorRoomsTest, CellsOutsideTheLevelGetNoRoom)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Theme->HallwayWidthTiles = 1;
	// The generator has to be prepared again for the new level and its width of one tile to take
	// effect.
	Prepare(*Generator, 12345);
	// One column beside a hallway one tile wide, and next one row before its start, both lie
	// outside and build nothing. Three rows further in is a normal cell.
	Generator->GenerateRoom(SX + 1, SY);
	Generator->GenerateRoom(SX, SY - 1);
	EXPECT_EQ(Generator->GetRoomsBuiltCount(), 0);
	Generator->GenerateRoom(SX, SY + 3);
	EXPECT_TRUE(Generator->IsRoomLoaded(SX, SY + 3));
}

TEST_F(LevelGeneratorRoomsTest, RolledExitsMatchTheGridAndStandOnABuiltWall)
{
	Theme->PossibleTransitions = {ExitTo(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere"))};
	// No minimum distance and a certain roll leave the limit per block and the choice of cells to
	// decide where exits appear.
	Theme->TransitionMinDistanceFromSpawn = 0;
	Theme->TransitionSpawnChance = 1.0f;
	Theme->MaxActiveTransitions = 2;
	Prepare(*Generator, 12345);
	int32 Exits = 0;
	// Columns 0 to 15 and rows 24 to 39 begin on multiples of 8, so the range covers whole blocks.
	// A shifted range would cut through more than four, and the limit of 8 exits below would no
	// longer follow.
	for (int32 X = 0; X < 16; ++X)
	{
		for (int32 Y = 24; Y < 40; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			const FRoomData& Room = *Generator->LoadedRooms.Find(Generator->GetRoomKey(X, Y));
			// Being a candidate is not enough: the cell must also be picked as an exit cell, and
			// the built room has to agree with both queries.
			EXPECT_EQ(Room.bHasExit, Generator->IsExitCandidate(X, Y) && Generator->IsExitCell(X, Y)) << X << "," << Y;
			if (!Room.bHasExit)
			{
				EXPECT_EQ(Room.ExitTransitionIndex, -1);
				continue;
			}
			++Exits;
			EXPECT_EQ(Room.ExitTransitionIndex, 0);
			// The exit stands in the middle of one of the room's built walls, at the floor.
			const FVector Local = Room.ExitLocation - Generator->GetCellWorldLocation(X, Y);
			const double Size = Generator->RoomSize;
			const FOstrelWallFlags Walls = Generator->GetWallFlags(X, Y);
			// North is the high Y edge and east the high X edge. A position counts just when that
			// wall's flag is set, so an exit in an open side fails.
			const bool bOnBuiltWall = (Walls.bNorth && Local.Equals(FVector(Size / 2, Size, -1.0))) ||
									  (Walls.bSouth && Local.Equals(FVector(Size / 2, 0.0, -1.0))) ||
									  (Walls.bEast && Local.Equals(FVector(Size, Size / 2, -1.0))) ||
									  (Walls.bWest && Local.Equals(FVector(0.0, Size / 2, -1.0)));
			EXPECT_TRUE(bOnBuiltWall) << Local.ToString().ToUtf8();
		}
	}
	// Four 8 x 8 blocks with at most two exits each.
	EXPECT_GT(Exits, 0);
	EXPECT_LE(Exits, 8);
}

TEST_F(LevelGeneratorRoomsTest, WithoutUsableTransitionsNoRoomHasAnExit)
{
	// The roll is certain and the distance zero, so the missing destination is what keeps the
	// exits away.
	Theme->PossibleTransitions = {ExitTo(TEXT(""))};
	Theme->TransitionMinDistanceFromSpawn = 0;
	Theme->TransitionSpawnChance = 1.0f;
	for (int32 X = 0; X < 8; ++X)
	{
		Generator->GenerateRoom(X, 30);
		EXPECT_FALSE(Generator->LoadedRooms.Find(Generator->GetRoomKey(X, 30))->bHasExit);
	}
}

TEST_F(LevelGeneratorRoomsTest, ExitsNearAPawnAndTheTravelGuard)
{
	// Index 0 leads somewhere and index 1 nowhere; the room below is switched between them.
	Theme->PossibleTransitions = {ExitTo(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere")), ExitTo(TEXT(""))};
	FRoomData Room;
	Room.GridX = 0;
	Room.GridY = 0;
	Room.bHasExit = true;
	Room.ExitLocation = FVector(400.0, 0.0, 0.0);
	Room.ExitTransitionIndex = 0;
	// Entered by hand under layer 0, so the exit's position is known exactly and no room has to be
	// built.
	Generator->LoadedRooms.Add(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0), Room);

	// 199 away in plan but 500 higher. The exit is still found, so height does not count towards
	// the reach of 200.
	APawn* Pawn = SpawnPawnAt(FVector(400.0, 199.0, 500.0));
	ASSERT_NE(Pawn, nullptr);
	EXPECT_NE(Generator->FindExitRoomNearPawn(Pawn, Theme, 0), nullptr);
	// The room is keyed to layer 0, so a search in layer 1 passes it over even at the same
	// coordinates.
	EXPECT_EQ(Generator->FindExitRoomNearPawn(Pawn, Theme, 1), nullptr);
	EXPECT_EQ(Generator->FindExitRoomNearPawn(nullptr, Theme, 0), nullptr);
	// 200 cm is already out of reach.
	Pawn->SetActorLocation(FVector(400.0, 200.0, 0.0));
	EXPECT_EQ(Generator->FindExitRoomNearPawn(Pawn, Theme, 0), nullptr);
	// An exit leading nowhere takes nobody.
	Pawn->SetActorLocation(FVector(400.0, 10.0, 0.0));
	Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0))->ExitTransitionIndex = 1;
	EXPECT_EQ(Generator->FindExitRoomNearPawn(Pawn, Theme, 0), nullptr);
	Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(0, 0, 0))->ExitTransitionIndex = 0;

	// A pawn that came by travel is not taken until it once stood away from every exit.
	Generator->TravelledPawns.Add(Pawn);
	// The pawn is 10 from a usable exit, yet its travel mark holds it back. Otherwise a traveller
	// arriving beside an exit would be sent on at once.
	EXPECT_EQ(Generator->FindExitRoomForTravel(Pawn, Theme, 0), nullptr);
	EXPECT_TRUE(Generator->TravelledPawns.Contains(Pawn));
	Pawn->SetActorLocation(FVector(-2000.0, -2000.0, 0.0));
	// This call finds no exit and, as a side effect, clears the mark. It has to run while the pawn
	// is away, or the next approach would still be refused.
	EXPECT_EQ(Generator->FindExitRoomForTravel(Pawn, Theme, 0), nullptr);
	EXPECT_FALSE(Generator->TravelledPawns.Contains(Pawn));
	Pawn->SetActorLocation(FVector(400.0, 10.0, 0.0));
	EXPECT_NE(Generator->FindExitRoomForTravel(Pawn, Theme, 0), nullptr);
}

TEST_F(LevelGeneratorRoomsTest, WallTransformStandsTheElementProudOfTheWall)
{
	const FBoxSphereBounds Bounds(FVector(0.0, 0.0, 50.0), FVector(50.0, 10.0, 50.0), 80.0);
	const FVector Anchor(100.0, 200.0, 0.0);
	const struct
	{
		int32 Wall;
		double Yaw;
		FVector Location;
	} Cases[] = {
		{0, 0.0, FVector(100.0, 183.0, 0.0)},
		{1, 180.0, FVector(100.0, 217.0, 0.0)},
		{2, 270.0, FVector(83.0, 200.0, 0.0)},
		{3, 90.0, FVector(117.0, 200.0, 0.0)},
		{9, 90.0, FVector(117.0, 200.0, 0.0)},
	};
	for (const auto& Case : Cases)
	{
		// Every wall moves the element 17 from the anchor into the room: towards -Y for 0, +Y for
		// 1, -X for 2 and +X for 3. With a half depth of 10 its back stands 7 clear of the
		// anchor's plane. Index 9 is placed like wall 3.
		const FTransform Transform = AOstrelLevelGenerator::MakeWallTransform(Bounds, FVector::OneVector, Anchor, Case.Wall, 5.0f);
		EXPECT_TRUE(Transform.GetLocation().Equals(Case.Location, 1e-6)) << Case.Wall << " " << Transform.GetLocation().ToString().ToUtf8();
		// Both angles are normalised first, so 270 and -90 count as the same turn.
		EXPECT_NEAR(FRotator::NormalizeAxis(Transform.Rotator().Yaw), FRotator::NormalizeAxis(Case.Yaw), 1e-6) << Case.Wall;
	}
	// A scaled, off-centre mesh keeps its bottom on the anchor height.
	const FBoxSphereBounds Offset(FVector(10.0, 0.0, 20.0), FVector(50.0, 10.0, 50.0), 80.0);
	const FTransform Scaled = AOstrelLevelGenerator::MakeWallTransform(Offset, FVector(2.0, 1.0, 2.0), Anchor, 0, 5.0f);
	// The bounds' centre is 10 off in X, doubled by the scale to 20, so X is 100 - 20 = 80. The
	// bottom lies at (20 - 50) * 2 = -60, so the mesh is raised by 60.
	EXPECT_TRUE(Scaled.GetLocation().Equals(FVector(80.0, 183.0, 60.0), 1e-6)) << Scaled.GetLocation().ToString().ToUtf8();
	EXPECT_EQ(Scaled.GetScale3D(), FVector(2.0, 1.0, 2.0));
}

TEST_F(LevelGeneratorRoomsTest, OutletSitsOnTheInnerWallFace)
{
	// Half depth 10 times the theme's thickness of 2 puts the inner wall face 20 from the cell
	// edge. The outlet adds its own half depth of 1 and a gap of 0.05, so on wall 1 its centre is
	// at Y = 21.05.
	Generator->WallMesh = MakeMesh(FVector::ZeroVector, FVector(400.0, 10.0, 175.0));
	Generator->OutletMesh = MakeMesh(FVector::ZeroVector, FVector(5.0, 1.0, 5.0));
	Theme->WallThickness = 2.0f;
	Theme->OutletHeight = 30.0f;
	Generator->RoomSize = 800.0f;
	const FVector Corner(1000.0, 2000.0, 0.0);
	const struct
	{
		int32 Wall;
		FVector Local;
		double Yaw;
	} Cases[] = {
		{0, FVector(250.0, 800.0 - 20.0 - 1.05, 30.0), 180.0},
		{1, FVector(250.0, 20.0 + 1.05, 30.0), 0.0},
		{2, FVector(800.0 - 20.0 - 1.05, 250.0, 30.0), 90.0},
		{3, FVector(20.0 + 1.05, 250.0, 30.0), -90.0},
	};
	for (const auto& Case : Cases)
	{
		// The yaws are half a turn from those MakeWallTransform gives for the same wall indices,
		// so the two results cannot be swapped for each other.
		const FTransform Transform = Generator->GetOutletTransform(Corner, Case.Wall, 250.0f);
		EXPECT_TRUE(Transform.GetLocation().Equals(Corner + Case.Local, 1e-4)) << Case.Wall << " " << Transform.GetLocation().ToString().ToUtf8();
		EXPECT_NEAR(Transform.Rotator().Yaw, Case.Yaw, 1e-4) << Case.Wall;
	}
}

TEST_F(LevelGeneratorRoomsTest, OutletWithoutItsMeshesIsAContractBreach)
{
	// The wall mesh is set and wall index 0 is valid, which leaves the absent outlet mesh as the
	// condition that stops the call. The expected text repeats the check's condition, so rewording
	// that check breaks this test.
	Generator->WallMesh = MakeMesh(FVector::ZeroVector, FVector(400.0, 10.0, 175.0));
	EXPECT_DEATH(Generator->GetOutletTransform(FVector::ZeroVector, 0, 100.0f), "OutletMesh && WallMesh && WallIndex>=0 && WallIndex<4");
}

TEST_F(LevelGeneratorRoomsTest, SupplySurfaceIsTheFreeWalkableTop)
{
	Generator->GenerateRoom(SX, SY);
	const FRoomData& Room = *Generator->LoadedRooms.Find(Generator->GetRoomKey(SX, SY));
	const FVector Corner = Generator->GetCellWorldLocation(SX, SY);
	const FVector Inside = Corner + FVector(300.0, 300.0, 50.0);
	FVector Point;
	// The query keeps X and Y and replaces the height of 50 with that of the floor's top.
	ASSERT_TRUE(Generator->FindSupplySurface(Room, Inside, Point));
	EXPECT_NEAR(Point.Z, Generator->GetLayerFloorZ(0), 1e-3);
	EXPECT_DOUBLE_EQ(Point.X, Inside.X);
	// Outside the floor's extent there is no surface.
	EXPECT_FALSE(Generator->FindSupplySurface(Room, Corner + FVector(-300.0, 300.0, 50.0), Point));

	// Something blocking sight just above the surface makes it unusable, though the point is still reported.
	AActor* Crate = World->SpawnActor(AActor::StaticClass());
	UBoxComponent* Box = NewObject<UBoxComponent>(Crate, TEXT("Crate"));
	// The box must be the root before SetActorLocation, since an actor's location is that of its
	// root component.
	Crate->SetRootComponent(Box);
	Box->InitBoxExtent(FVector(20.0, 20.0, 20.0));
	Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
	Box->RegisterComponent();
	// Half size 20 centred 25 above the surface: the crate spans 5 to 45 over the point, blocking
	// the view without touching the floor.
	Crate->SetActorLocation(FVector(Inside.X, Inside.Y, Point.Z + 25.0));
	FVector Blocked;
	// The output is written even when the answer is false, so a caller has to test the result
	// before using the point.
	EXPECT_FALSE(Generator->FindSupplySurface(Room, Inside, Blocked));
	EXPECT_NEAR(Blocked.Z, Point.Z, 1e-3);
}

TEST_F(LevelGeneratorRoomsTest, CastleRadiusIncludesItsEdge)
{
	APawn* Pawn = SpawnPawnAt(FVector(500.0, 0.0, 0.0));
	// Without a castle component no pawn is near it, whatever the radius.
	EXPECT_FALSE(Generator->IsPawnNearCastle(Pawn));
	Generator->CastleMeshComponent = NewObject<UStaticMeshComponent>(Generator, TEXT("Castle"));
	Generator->CastleMeshComponent->RegisterComponent();
	Theme->CastleInteractionRadius = 500.0f;
	// The castle stands at the origin, exactly 500 from the pawn, and the edge counts. At (500, 1)
	// the distance is about 500.001 and the pawn is out.
	EXPECT_TRUE(Generator->IsPawnNearCastle(Pawn));
	Pawn->SetActorLocation(FVector(500.0, 1.0, 0.0));
	EXPECT_FALSE(Generator->IsPawnNearCastle(Pawn));
	EXPECT_FALSE(Generator->IsPawnNearCastle(nullptr));
}

TEST_F(LevelGeneratorRoomsTest, StockCubeIsRecognisedByItsPath)
{
	const struct
	{
		const TCHAR* Name;
		// Case is ignored and the name may go on after SM_Cube, but the LevelPrototyping folder is
		// required. The object's own name, Mesh, plays no part.
		bool bCube;
	} Cases[] = {{TEXT("/LevelPrototyping/Meshes/SM_Cube"), true}, {TEXT("/levelprototyping/meshes/sm_cube_01"), true},
		{TEXT("/Game/Meshes/SM_Cube"), false}};
	for (const auto& Case : Cases)
	{
		UPackage* Package = CreatePackage(Case.Name);
		const UStaticMesh* Mesh = NewObject<UStaticMesh>(Package, TEXT("Mesh"));
		EXPECT_EQ(AOstrelLevelGenerator::IsStockCubeMesh(Mesh), Case.bCube) << FString(Case.Name).ToUtf8();
	}
	EXPECT_FALSE(AOstrelLevelGenerator::IsStockCubeMesh(nullptr));
}

// Whole coordinates return a corner's own value and (0.5, 0.5) mixes four of them. The case at X =
// -0.25 lies between corners -1 and 0, so the cell must be found by rounding down, not towards
// zero.
TEST(LevelGeneratorNoiseTest, ValueNoiseBlendsTheHashedCorners)
{
	const struct
	{
		float X;
		float Y;
		float Value;
	} Cases[] = {
		{0.0f, 0.0f, -0.28179098f},
		{1.0f, 0.0f, -0.22637305f},
		{0.0f, 1.0f, 0.20434398f},
		{0.5f, 0.5f, -0.02002374f},
		{-0.25f, 1.75f, -0.48375579f},
		{3.0f, 2.0f, 0.17258375f},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_NEAR(AOstrelLevelGenerator::ValueNoise2D(Case.X, Case.Y), Case.Value, 1e-5) << Case.X << "," << Case.Y;
	}
}

// Theme meshes from content files: the room surfaces follow the theme, and the engine's cube is recognised.
class LevelGeneratorThemeMeshesTest : public LevelGeneratorRoomsTest
{
protected:
	void SetUp() override
	{
		LevelGeneratorRoomsTest::SetUp();
		// Points the asset loader at the temporary folder before a test can resolve a theme's mesh
		// path.
		FAssetLoader::SetContentDirOverride(Content.Path());
		// Paths of this test's own, so no asset another test loaded from the shipped content stands in for them.
		WriteMesh("ThemeMeshesTest/LevelPrototyping/Meshes", "SM_Cube", "[50, 50, 50]", "[50, 10, 50]");
		WriteMesh("ThemeMeshesTest/Office", "SM_Outlet", "[0, 0, 0]", "[5, 1, 5]");
	}

	void TearDown() override
	{
		LevelGeneratorRoomsTest::TearDown();
		// The override belongs to the loader, not to this fixture, so it must be withdrawn or
		// later tests would look in this folder.
		FAssetLoader::SetContentDirOverride(FString());
	}

	// Origin and Extent go into the JSON unchanged, so they must be written as arrays such as [50,
	// 50, 50]. Folder and Name become the asset's path under /Game.
	void WriteMesh(const std::string& Folder, const std::string& Name, const std::string& Origin, const std::string& Extent) const
	{
		std::filesystem::create_directories(Content.Native() / Folder);
		PlatformTest::WriteRawText(Content.Native() / Folder / (Name + ".json"),
			R"({"Class": "/Script/Engine.StaticMesh", "Mesh": {"Bounds": {"Origin": )" + Origin + R"(, "BoxExtent": )" + Extent + "}}}");
	}

	PlatformTest::FScopedTempDir Content;
};

TEST_F(LevelGeneratorThemeMeshesTest, RoomSurfacesFollowTheTheme)
{
	// Placeholders that show what ApplyTheme replaces: the wall mesh must change, while the water
	// mesh must remain the same object.
	Generator->WallMesh = MakeMesh(FVector::ZeroVector, FVector(1.0, 1.0, 1.0));
	Generator->WaterMesh = MakeMesh(FVector::ZeroVector, FVector(1.0, 1.0, 1.0));
	UStaticMesh* DesignerWater = Generator->WaterMesh;
	Theme->WallMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/ThemeMeshesTest/LevelPrototyping/Meshes/SM_Cube.SM_Cube")));
	Theme->OutletMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Game/ThemeMeshesTest/Office/SM_Outlet.SM_Outlet")));
	Theme->bSpawnLevel0Decorations = true;
	Theme->FloorMesh = nullptr;
	Theme->WallThickness = 2.0f;
	Generator->ApplyTheme();
	ASSERT_NE(Generator->WallMesh, nullptr);
	// The path begins with /Game/ThemeMeshesTest, so the cube's folder is recognised inside a
	// longer path too.
	EXPECT_TRUE(AOstrelLevelGenerator::IsStockCubeMesh(Generator->WallMesh));
	ASSERT_NE(Generator->OutletMesh, nullptr);
	EXPECT_FALSE(AOstrelLevelGenerator::IsStockCubeMesh(Generator->OutletMesh));
	EXPECT_EQ(Generator->FloorMesh, nullptr);
	EXPECT_EQ(Generator->WaterMesh, DesignerWater);
	// With the theme's walls and outlet the outlet sits on the theme wall's inner face.
	Generator->RoomSize = 800.0f;
	const FTransform Outlet = Generator->GetOutletTransform(FVector::ZeroVector, 1, 100.0f);
	// The wall mesh is centred 50 off its pivot, yet the face is again 10 * 2 = 20 from the edge:
	// the mesh's half depth counts and its origin does not.
	EXPECT_TRUE(Outlet.GetLocation().Equals(FVector(100.0, 20.0 + 1.05, Theme->OutletHeight), 1e-4)) << Outlet.GetLocation().ToString().ToUtf8();
	// A theme without walls leaves the generator without.
	Theme->WallMesh = nullptr;
	Generator->ApplyTheme();
	// The mesh from the previous theme must not linger, or a level without walls would show those
	// of the last one.
	EXPECT_EQ(Generator->WallMesh, nullptr);
}
} // namespace
