// The distant scenery of indoor levels: the shell around the viewer's cell and when it is rebuilt, a corridor's
// fitted shell, the instanced distant walls and pool ceilings of unloaded cells, the wall streaming fade, and who
// never gets any of it.

#include "LevelGeneratorTestFixture.h"

#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Components/InstancedStaticMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

namespace
{
const FSoftObjectPath PlanePath(TEXT("/Engine/BasicShapes/Plane.Plane"));
const FSoftObjectPath CubePath(TEXT("/Engine/BasicShapes/Cube.Cube"));
const FSoftObjectPath GridMaterialPath(TEXT("/Engine/EngineMaterials/WorldGridMaterial.WorldGridMaterial"));
// The stock plane's half size.
constexpr double PlaneHalf = 50.0;

class LevelGeneratorDistantSceneryTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		EnableShell(*Theme);
	}

	static void EnableShell(UOstrelLevelTheme& Target)
	{
		Target.bEnableDistantIndoorShell = true;
		Target.DistantIndoorPlaneMesh = TSoftObjectPtr<UStaticMesh>(PlanePath);
		Target.DistantIndoorMaterial = TSoftObjectPtr<UMaterialInterface>(GridMaterialPath);
		Target.RoomSize = 1000.0f;
		Target.WallHeight = 400.0f;
	}

	static void EnableMazeWalls(UOstrelLevelTheme& Target)
	{
		Target.bEnableDistantMazeWalls = true;
		Target.bConnectedMazeTopology = true;
		Target.DistantMazeWallMesh = TSoftObjectPtr<UStaticMesh>(CubePath);
		Target.DistantMazeWallMaterial = TSoftObjectPtr<UMaterialInterface>(GridMaterialPath);
		Target.LightFixtureMaterial = TSoftObjectPtr<UMaterialInterface>(GridMaterialPath);
	}

	// A viewer pawn standing at a point of a cell (fractions of the cell), registered as the cached pawn.
	APawn* PlaceViewer(int32 X, int32 Y, double FX = 0.5, double FY = 0.5)
	{
		const double Size = Theme->RoomSize;
		if (!Viewer)
		{
			Viewer = SpawnPawnAt(FVector::ZeroVector);
			Generator->CachedPlayerPawn = Viewer;
		}
		Viewer->SetActorLocation(FVector((X + FX) * Size, (Y + FY) * Size, 90.0));
		return Viewer;
	}

	// The viewer cell's centre at the floor, as the frame passes it to the instanced builds.
	FVector CellCentre(int32 X, int32 Y) const
	{
		const double Size = Theme->RoomSize;
		return FVector((X + 0.5) * Size, (Y + 0.5) * Size, Generator->CurrentLevelZOffset + Generator->FloorZOffset);
	}

	TArray<FTransform> Instances(const UInstancedStaticMeshComponent* Component) const
	{
		TArray<FTransform> Out;
		for (int32 Index = 0; Component && Index < Component->GetInstanceCount(); ++Index)
		{
			FTransform Transform;
			Component->GetInstanceTransform(Index, Transform, true);
			Out.Add(Transform);
		}
		return Out;
	}

	static bool HasInstanceAt(const TArray<FTransform>& Transforms, double X, double Y)
	{
		return Transforms.ContainsByPredicate([X, Y](const FTransform& Transform)
			{ return FMath::Abs(Transform.GetLocation().X - X) < 1.0 && FMath::Abs(Transform.GetLocation().Y - Y) < 1.0; });
	}

	static float Scalar(const UPrimitiveComponent* Component, const TCHAR* Name)
	{
		const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0));
		return Instance ? Instance->K2_GetScalarParameterValue(FName(Name)) : -1.0f;
	}

	static FLinearColor Vector(const UPrimitiveComponent* Component, const TCHAR* Name)
	{
		const UMaterialInstanceDynamic* Instance = Cast<UMaterialInstanceDynamic>(Component->GetMaterial(0));
		return Instance ? Instance->K2_GetVectorParameterValue(FName(Name)) : FLinearColor(-1.0f, -1.0f, -1.0f, -1.0f);
	}

	// Applies and seeds the theme, loads its distant assets and notes the start cell; a small render radius.
	void StartLevel(int32 Seed)
	{
		Prepare(*Generator, Seed);
		ASSERT_TRUE(Generator->PrepareDistantIndoorAssets(*Theme));
		Generator->RenderRadius = 3;
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
		S = Generator->RoomSize;
	}

	bool HasAnyDistantScenery() const
	{
		return !Generator->DistantIndoorShell.IsEmpty() || Generator->DistantMazeWalls || Generator->DistantMazeFixtures ||
			   Generator->DistantPoolCeilings || Generator->DistantPoolRisers || Generator->DistantPoolEndWalls;
	}

	APawn* Viewer = nullptr;
	int32 SX = 0;
	int32 SY = 0;
	double S = 0.0;
};

TEST_F(LevelGeneratorDistantSceneryTest, ShellPlanesFollowTheLevelShape)
{
	struct FCase
	{
		const char* Name;
		EOstrelLevelArchetype Archetype;
		int32 RenderRadius;
		bool bBlendCeiling;
		// Half extent and the two plane heights above the viewer's floor.
		double Extent;
		double FloorAbove;
		double CeilingAbove;
	};
	// Floor offset -1: the room floor is 1 below the level, the blended ceiling meets the rooms' own.
	const FCase Cases[] = {
		{"maze", EOstrelLevelArchetype::Maze, 18, false, 64000.0, -2.0, 402.0},
		{"maze with blended ceiling", EOstrelLevelArchetype::Maze, 18, true, 64000.0, -2.0, 1.0 + 400.0 - 4.0},
		{"party maze, small radius", EOstrelLevelArchetype::PartyMaze, 2, false, 6000.0, -2.0, 402.0},
		{"party maze", EOstrelLevelArchetype::PartyMaze, 5, false, 8000.0, -2.0, 402.0},
		{"pools with deep pools", EOstrelLevelArchetype::Poolrooms, 4, false, 7000.0, -300.0 - 2.0, 402.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UOstrelLevelTheme* Shaped = MakeTheme(EOstrelLevelId::Level0);
		EnableShell(*Shaped);
		Shaped->LevelArchetype = Case.Archetype;
		Shaped->bBlendDistantCeilingLighting = Case.bBlendCeiling;
		Shaped->bSpawnDeepPools = true;
		Shaped->DeepPoolDepth = 300.0f;
		Generator->CurrentTheme = Shaped;
		Generator->RenderRadius = Case.RenderRadius;
		PlaceViewer(3, -2, 0.2, 0.7);
		Generator->UpdateDistantIndoorShell();

		const TArray<TObjectPtr<UStaticMeshComponent>>& Shell = Generator->DistantIndoorShell;
		ASSERT_EQ(Shell.Num(), 6);
		const FVector Centre = CellCentre(3, -2);
		const double FloorZ = Centre.Z + Case.FloorAbove;
		const double CeilingZ = Centre.Z + Case.CeilingAbove;
		const FTransform Floor = Shell[0]->GetComponentTransform();
		EXPECT_TRUE(Floor.GetLocation().Equals(FVector(Centre.X, Centre.Y, FloorZ), 0.01)) << Floor.GetLocation().ToString().ToUtf8();
		EXPECT_TRUE(Floor.GetScale3D().Equals(FVector(Case.Extent / PlaneHalf, Case.Extent / PlaneHalf, 1.0), 1e-6));
		const FTransform Ceiling = Shell[1]->GetComponentTransform();
		EXPECT_NEAR(Ceiling.GetLocation().Z, CeilingZ, 0.01);
		// The ceiling faces down: its up axis points to the floor.
		EXPECT_NEAR(Ceiling.GetRotation().GetUpVector().Z, -1.0, 1e-6);
		const double Height = CeilingZ - FloorZ;
		for (int32 Side = 0; Side < 4; ++Side)
		{
			const FTransform Wall = Shell[2 + Side]->GetComponentTransform();
			const FVector Outward = Wall.GetLocation() - FVector(Centre.X, Centre.Y, Wall.GetLocation().Z);
			EXPECT_NEAR(Outward.Size(), Case.Extent, 0.01) << Side;
			EXPECT_NEAR(Wall.GetLocation().Z, (FloorZ + CeilingZ) / 2.0, 0.01) << Side;
			// Standing: its plane axis spans the height, its face looks back at the centre.
			EXPECT_NEAR(Wall.GetScale3D().X * 2.0 * PlaneHalf, Height, 0.01) << Side;
			EXPECT_NEAR(FVector::DotProduct(Wall.GetRotation().GetUpVector(), Outward.GetSafeNormal()), -1.0, 1e-6) << Side;
		}
		// What the materials are told.
		EXPECT_EQ(Vector(Shell[0], TEXT("TileScale")), FLinearColor(0.1 * Case.Extent, 0.1 * Case.Extent, 0.0f, 0.0f));
		EXPECT_EQ(Vector(Shell[2], TEXT("TileScale")), FLinearColor(0.05 * 400.0, 0.1 * Case.Extent, 0.0f, 0.0f));
		EXPECT_FLOAT_EQ(Scalar(Shell[3], TEXT("RoomSize")), 1000.0f);
		EXPECT_FLOAT_EQ(Scalar(Shell[3], TEXT("WallHeight")), 400.0f);
		EXPECT_FLOAT_EQ(Scalar(Shell[3], TEXT("DistantLightEnabled")), 1.0f);
		EXPECT_EQ(Vector(Shell[1], TEXT("DistanceTint")), Shaped->VoidFogColor);
		EXPECT_EQ(Shell[4]->GetCustomPrimitiveData()[31], 1.0f);
		// Seen only: no collision, shadows or indirect lighting.
		EXPECT_FALSE(Shell[5]->IsCollisionEnabled());
		EXPECT_FALSE(Shell[5]->CastShadow);
		EXPECT_FALSE(Shell[5]->bAffectDynamicIndirectLighting);
		EXPECT_FALSE(Shell[5]->bAffectDistanceFieldLighting);
	}
}

TEST_F(LevelGeneratorDistantSceneryTest, ShellIsRebuiltOnlyWhenTheViewersSituationChanges)
{
	PlaceViewer(0, 0, 0.5, 0.5);
	Generator->UpdateDistantIndoorShell();
	ASSERT_EQ(Generator->DistantIndoorShell.Num(), 6);
	const TArray<TObjectPtr<UStaticMeshComponent>> First = Generator->DistantIndoorShell;
	const FVector FirstFloor = First[0]->GetComponentLocation();

	// Walking within the cell changes nothing.
	PlaceViewer(0, 0, 0.9, 0.1);
	Generator->UpdateDistantIndoorShell();
	EXPECT_EQ(Generator->DistantIndoorShell, First);
	EXPECT_EQ(First[0]->GetComponentLocation(), FirstFloor);

	// The next cell moves the same planes by one cell.
	PlaceViewer(1, 0, 0.1, 0.5);
	Generator->UpdateDistantIndoorShell();
	EXPECT_EQ(Generator->DistantIndoorShell, First);
	EXPECT_TRUE(First[0]->GetComponentLocation().Equals(FirstFloor + FVector(Theme->RoomSize, 0.0, 0.0), 0.01));

	// A blackout of the viewer's layer hides the same planes and gives them back unlit and lit again.
	FLevelLayerInfo Layer;
	Layer.Theme = Theme;
	Layer.LayerIndex = 0;
	Layer.bInBlackout = true;
	Generator->LevelLayers.Add(Layer);
	Generator->UpdateDistantIndoorShell();
	EXPECT_EQ(Generator->DistantIndoorShell, First);
	for (const TObjectPtr<UStaticMeshComponent>& Plane : First)
	{
		EXPECT_FALSE(Plane->IsVisible());
		EXPECT_FLOAT_EQ(Scalar(Plane, TEXT("DistantLightEnabled")), 0.0f);
	}
	Generator->LevelLayers[0].bInBlackout = false;
	Generator->UpdateDistantIndoorShell();
	EXPECT_EQ(Generator->DistantIndoorShell, First);
	for (const TObjectPtr<UStaticMeshComponent>& Plane : First)
	{
		EXPECT_TRUE(Plane->IsVisible());
		EXPECT_FLOAT_EQ(Scalar(Plane, TEXT("DistantLightEnabled")), 1.0f);
	}

	// Another theme gets planes of its own; the old ones go.
	UOstrelLevelTheme* Other = MakeTheme(EOstrelLevelId::Level0);
	EnableShell(*Other);
	Generator->CurrentTheme = Other;
	Generator->LevelLayers.Empty();
	Generator->UpdateDistantIndoorShell();
	ASSERT_EQ(Generator->DistantIndoorShell.Num(), 6);
	EXPECT_NE(Generator->DistantIndoorShell[0], First[0]);
	EXPECT_TRUE(First[0]->IsBeingDestroyed());
}

TEST_F(LevelGeneratorDistantSceneryTest, CorridorShellEndsAtTheCorridorAndHugsItsWalls)
{
	UOstrelLevelTheme* Corridor = MakeTheme(EOstrelLevelId::Level0);
	EnableShell(*Corridor);
	Corridor->LevelArchetype = EOstrelLevelArchetype::LinearChase;
	Corridor->HallwayWidthTiles = 1;
	Corridor->HallwayInteriorWidthUnits = 450.0f;
	Corridor->HallwayLengthMeters = 300.0f;
	Corridor->bAbandonedHallway = true;
	ASSERT_TRUE(Corridor->SupportsDistantIndoorShell());
	Generator->CurrentTheme = Corridor;
	FLevelLayerInfo Layer;
	Layer.Theme = Corridor;
	Layer.LayerIndex = 0;
	Layer.StartingGridX = 4;
	Layer.StartingGridY = -10;
	Generator->LevelLayers.Add(Layer);

	// 300 m of 10 m cells: the corridor runs over rows -10 to 19.
	PlaceViewer(4, 0);
	Generator->UpdateDistantIndoorShell();
	const TArray<TObjectPtr<UStaticMeshComponent>>& Shell = Generator->DistantIndoorShell;
	ASSERT_EQ(Shell.Num(), 6);
	const FTransform Floor = Shell[0]->GetComponentTransform();
	const double HalfWidth = 450.0 / 2.0 + 2.0;
	EXPECT_NEAR(Floor.GetLocation().X, 4500.0, 0.01);
	EXPECT_NEAR(Floor.GetLocation().Y, (-10000.0 + 20000.0) / 2.0, 0.01);
	EXPECT_NEAR(Floor.GetScale3D().X * PlaneHalf, HalfWidth, 1e-6);
	EXPECT_NEAR(Floor.GetScale3D().Y * PlaneHalf, 15000.0, 1e-6);
	// An abandoned corridor's floor lies under its pits.
	EXPECT_NEAR(Floor.GetLocation().Z, CellCentre(4, 0).Z - 180.0 - 2.0, 0.01);
	// The side walls stand 2 outside the corridor's inner width, the end walls at its first and last row.
	EXPECT_NEAR(Shell[2]->GetComponentLocation().X, 4500.0 + HalfWidth, 0.01);
	EXPECT_NEAR(Shell[4]->GetComponentLocation().X, 4500.0 - HalfWidth, 0.01);
	EXPECT_NEAR(Shell[3]->GetComponentLocation().Y, 20000.0, 0.01);
	EXPECT_NEAR(Shell[5]->GetComponentLocation().Y, -10000.0, 0.01);
}

TEST_F(LevelGeneratorDistantSceneryTest, DistantWallsStandOnlyWhereNoSettledRoomShowsTheWall)
{
	EnableMazeWalls(*Theme);
	Theme->LightType = EOstrelLightType::NoLights;
	ASSERT_NO_FATAL_FAILURE(StartLevel(4242));
	const FVector Centre = CellCentre(SX, SY);
	const FVector2D Position(Centre.X, Centre.Y);
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	ASSERT_NE(Generator->DistantMazeWalls, nullptr);
	ASSERT_FALSE(Generator->DistantWallCells.IsEmpty());
	EXPECT_EQ(Generator->DistantWallCells[0], FIntPoint(SX, SY));
	EXPECT_EQ(Generator->GetLayerContextDepth(), 0);

	// Every +Y and +X wall of the listed cells has its stand-in, and nothing else does.
	const auto ExpectedWalls = [&]()
	{
		TArray<FVector2D> Out;
		for (const FIntPoint& Cell : Generator->DistantWallCells)
		{
			const FOstrelWallFlags Walls = Generator->GetWallFlags(Cell.X, Cell.Y);
			const FRoomData* Room = Generator->FindLoadedRoom(Generator->GetRoomKey(Cell.X, Cell.Y));
			const FRoomData* North = Generator->FindLoadedRoom(Generator->GetRoomKey(Cell.X, Cell.Y + 1));
			const FRoomData* East = Generator->FindLoadedRoom(Generator->GetRoomKey(Cell.X + 1, Cell.Y));
			const auto Shows = [](const FRoomData* Owner, const TArray<TWeakObjectPtr<USceneComponent>>& Side)
			{ return Owner && Owner->StreamingFadeStartTime < 0.0 && !Side.IsEmpty(); };
			if (Walls.bNorth && !(Room && Shows(Room, Room->WallComponentsPlusY)) && !(North && Shows(North, North->WallComponentsMinusY)))
			{
				Out.Add(FVector2D((Cell.X + 0.5) * S, (Cell.Y + 1.0) * S));
			}
			if (Walls.bEast && !(Room && Shows(Room, Room->WallComponentsPlusX)) && !(East && Shows(East, East->WallComponentsMinusX)))
			{
				Out.Add(FVector2D((Cell.X + 1.0) * S, (Cell.Y + 0.5) * S));
			}
		}
		return Out;
	};
	const auto ExpectMatches = [&](const char* Stage)
	{
		SCOPED_TRACE(Stage);
		const TArray<FTransform> Built = Instances(Generator->DistantMazeWalls);
		const TArray<FVector2D> Wanted = ExpectedWalls();
		EXPECT_EQ(Built.Num(), Wanted.Num());
		for (const FVector2D& Point : Wanted)
		{
			EXPECT_TRUE(HasInstanceAt(Built, Point.X, Point.Y)) << Point.ToString().ToUtf8();
		}
		return Built;
	};
	const TArray<FTransform> Before = ExpectMatches("nothing loaded");
	ASSERT_FALSE(Before.IsEmpty());
	// A wall is as tall as the rooms' plus the seal, and sits on the viewer's floor.
	const double Height = Theme->WallHeight + 10.0 - Generator->FloorZOffset;
	EXPECT_NEAR(Before[0].GetScale3D().Z * 100.0, Height, 1e-6);
	EXPECT_NEAR(Before[0].GetLocation().Z, Centre.Z + Height / 2.0 - 2.0, 1e-6);
	EXPECT_EQ(Generator->DistantMazeWalls->GetCustomPrimitiveData()[31], 1.0f);
	// Without lamps of its own the level shows none in the distance.
	EXPECT_EQ(Generator->DistantMazeFixtures, nullptr);

	// Settled rooms of walled cells show their walls themselves.
	TArray<FIntPoint> Walled;
	for (const FIntPoint& Cell : Generator->DistantWallCells)
	{
		const FOstrelWallFlags Walls = Generator->GetWallFlags(Cell.X, Cell.Y);
		if (Walled.Num() < 6 && (Walls.bNorth || Walls.bEast))
		{
			Walled.Add(Cell);
			Generator->GenerateRoom(Cell.X, Cell.Y);
		}
	}
	ASSERT_EQ(Walled.Num(), 6);
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	const TArray<FTransform> Settled = ExpectMatches("rooms loaded");
	EXPECT_LT(Settled.Num(), Before.Num());

	// A room whose walls are still fading in keeps its stand-ins until the fade is over.
	FRoomData& Fading = *Generator->FindLoadedRoom(Generator->GetRoomKey(Walled[0].X, Walled[0].Y));
	Fading.StreamingFadeStartTime = World->GetTimeSeconds();
	Fading.StreamingFadeDuration = 0.5f;
	Generator->DistantWallsRoomCount = -1;
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	EXPECT_GT(ExpectMatches("room fading").Num(), Settled.Num());
	World->Tick(LEVELTICK_TimeOnly, 0.6f);
	Generator->UpdateWallStreamingFades();
	EXPECT_EQ(Generator->DistantWallsRoomCount, -1);
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	EXPECT_EQ(ExpectMatches("fade over").Num(), Settled.Num());

	// The same inputs give the same walls in the same order.
	Generator->DistantWallsRoomCount = -1;
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	const TArray<FTransform> Again = Instances(Generator->DistantMazeWalls);
	ASSERT_EQ(Again.Num(), Settled.Num());
	for (int32 Index = 0; Index < Again.Num(); ++Index)
	{
		EXPECT_TRUE(Again[Index].GetLocation().Equals(Settled[Index].GetLocation(), 1e-9)) << Index;
	}
}

TEST_F(LevelGeneratorDistantSceneryTest, DistantWallBuildIsKeptUntilItsInputsChange)
{
	EnableMazeWalls(*Theme);
	Theme->LightType = EOstrelLightType::RectLight;
	ASSERT_NO_FATAL_FAILURE(StartLevel(77));
	const FVector Centre = CellCentre(SX, SY);
	const FVector2D Position(Centre.X, Centre.Y);
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	UInstancedStaticMeshComponent* Walls = Generator->DistantMazeWalls;
	ASSERT_NE(Walls, nullptr);
	// Lamps hang in every distant cell that has no settled room.
	ASSERT_NE(Generator->DistantMazeFixtures, nullptr);
	EXPECT_EQ(Generator->DistantMazeFixtures->GetInstanceCount(), Generator->DistantWallCells.Num());
	EXPECT_EQ(Generator->DistantMazeFixtures->GetMaterial(0), Theme->LightFixtureMaterial.Get());

	// A rebuild shows in the cached cell list; a kept build keeps the list it had.
	struct FCase
	{
		const char* Name;
		FVector2D Viewer;
		int32 RenderRadius;
		bool bRebuilt;
	};
	const FCase Cases[] = {
		{"a step within a tenth of a cell", Position + FVector2D(0.09 * S, 0.0), 3, false},
		{"a step of more than a tenth", Position + FVector2D(0.11 * S, 0.0), 3, true},
		{"another render radius", Position, 5, true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Generator->DistantWallCells.Empty();
		Generator->DistantWallsViewer = Position;
		Generator->RenderRadius = Case.RenderRadius;
		Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Case.Viewer);
		EXPECT_EQ(!Generator->DistantWallCells.IsEmpty(), Case.bRebuilt);
		EXPECT_EQ(Generator->DistantMazeWalls, Walls);
		Generator->RenderRadius = 3;
		Generator->DistantWallsRoomCount = -1;
		Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	}

	// Hidden in a blackout without a rebuild; a theme that cannot have distant walls loses them.
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, false, Position);
	EXPECT_EQ(Generator->DistantMazeWalls, Walls);
	EXPECT_FALSE(Walls->IsVisible());
	EXPECT_FALSE(Generator->DistantMazeFixtures->IsVisible());
	Theme->bConnectedMazeTopology = false;
	Generator->BuildDistantMazeWalls(Theme, Centre, 0, true, Position);
	EXPECT_EQ(Generator->DistantMazeWalls, nullptr);
	EXPECT_TRUE(Walls->IsBeingDestroyed());
	EXPECT_TRUE(Generator->DistantWallCells.IsEmpty());
}

TEST_F(LevelGeneratorDistantSceneryTest, PoolCeilingsCoverUnloadedCellsAndCloseTheirSteps)
{
	Theme->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Theme->bVariableCeilingHeight = true;
	Theme->MinCeilingHeight = 520.0f;
	Theme->MaxCeilingHeight = 900.0f;
	ASSERT_NO_FATAL_FAILURE(StartLevel(9001));
	const FVector Centre = CellCentre(SX, SY);
	const auto Height = [&](int32 X, int32 Y) { return static_cast<double>(Generator->GetCellCeilingHeight(X, Y)); };
	Generator->GenerateRoom(SX, SY);
	Generator->GenerateRoom(SX + 1, SY);
	Generator->UpdateDistantPoolProxies(Theme, Centre, 0, true);
	ASSERT_NE(Generator->DistantPoolCeilings, nullptr);
	ASSERT_NE(Generator->DistantPoolRisers, nullptr);
	// No authored ceiling: no end walls.
	EXPECT_EQ(Generator->DistantPoolEndWalls, nullptr);

	// Without a distant wall list, the disc of radius 6 (113 cells) less the two loaded rooms.
	TArray<FIntPoint> Open;
	for (int32 I = -6; I <= 6; ++I)
	{
		for (int32 J = -6; J <= 6; ++J)
		{
			if (I * I + J * J <= 36 && !Generator->IsRoomLoaded(SX + I, SY + J))
			{
				Open.Add(FIntPoint(SX + I, SY + J));
			}
		}
	}
	ASSERT_EQ(Open.Num(), 111);
	const TArray<FTransform> Ceilings = Instances(Generator->DistantPoolCeilings);
	ASSERT_EQ(Ceilings.Num(), Open.Num());
	EXPECT_FALSE(HasInstanceAt(Ceilings, (SX + 0.5) * S, (SY + 0.5) * S));
	for (const FIntPoint& Cell : Open)
	{
		const FTransform* Tile = Ceilings.FindByPredicate([&](const FTransform& T)
			{ return FMath::Abs(T.GetLocation().X - (Cell.X + 0.5) * S) < 1.0 && FMath::Abs(T.GetLocation().Y - (Cell.Y + 0.5) * S) < 1.0; });
		ASSERT_NE(Tile, nullptr) << Cell.X << "," << Cell.Y;
		EXPECT_NEAR(Tile->GetLocation().Z, Centre.Z - Generator->FloorZOffset + Height(Cell.X, Cell.Y) - 3.0, 1e-3);
		EXPECT_NEAR(Tile->GetScale3D().X * 2.0 * PlaneHalf, S + 4.0, 1e-6);
	}

	// One riser on every edge of an open cell where the two ceilings differ.
	TSet<FIntVector> Steps;
	for (const FIntPoint& Cell : Open)
	{
		const FIntVector Edges[] = {{Cell.X, Cell.Y, 0}, {Cell.X, Cell.Y - 1, 0}, {Cell.X, Cell.Y, 1}, {Cell.X - 1, Cell.Y, 1}};
		for (const FIntVector& Edge : Edges)
		{
			const double Other = Edge.Z == 0 ? Height(Edge.X, Edge.Y + 1) : Height(Edge.X + 1, Edge.Y);
			if (FMath::Abs(Height(Edge.X, Edge.Y) - Other) >= 0.1)
			{
				Steps.Add(Edge);
			}
		}
	}
	ASSERT_FALSE(Steps.IsEmpty());
	const TArray<FTransform> Risers = Instances(Generator->DistantPoolRisers);
	EXPECT_EQ(Risers.Num(), Steps.Num());
	for (const FIntVector& Edge : Steps)
	{
		const double X = Edge.Z == 0 ? (Edge.X + 0.5) * S : (Edge.X + 1.0) * S;
		const double Y = Edge.Z == 0 ? (Edge.Y + 1.0) * S : (Edge.Y + 0.5) * S;
		EXPECT_TRUE(HasInstanceAt(Risers, X, Y)) << Edge.X << "," << Edge.Y << "," << Edge.Z;
	}
	EXPECT_FLOAT_EQ(Scalar(Generator->DistantPoolCeilings, TEXT("RoomSize")), S);
	EXPECT_EQ(Vector(Generator->DistantPoolRisers, TEXT("TileScale")), FLinearColor(0.05 * S, 0.05 * S, 0.0f, 0.0f));

	// A blackout keeps the same tiles, hidden and unlit; a new room drops its tile on the next build.
	UInstancedStaticMeshComponent* Tiles = Generator->DistantPoolCeilings;
	Generator->UpdateDistantPoolProxies(Theme, Centre, 0, false);
	EXPECT_EQ(Generator->DistantPoolCeilings, Tiles);
	EXPECT_FALSE(Tiles->IsVisible());
	EXPECT_FLOAT_EQ(Scalar(Tiles, TEXT("DistantLightEnabled")), 0.0f);
	Generator->GenerateRoom(SX, SY + 1);
	Generator->UpdateDistantPoolProxies(Theme, Centre, 0, true);
	EXPECT_EQ(Generator->DistantPoolCeilings, Tiles);
	EXPECT_EQ(Tiles->GetInstanceCount(), Open.Num() - 1);

	// Fixed ceilings need no pool tiles.
	Theme->bVariableCeilingHeight = false;
	Generator->UpdateDistantPoolProxies(Theme, Centre, 0, true);
	EXPECT_EQ(Generator->DistantPoolCeilings, nullptr);
	EXPECT_EQ(Generator->DistantPoolRisers, nullptr);
	EXPECT_TRUE(Tiles->IsBeingDestroyed());
}

TEST_F(LevelGeneratorDistantSceneryTest, StreamedWallsFadeInSmoothlyAndThenSettle)
{
	ASSERT_NO_FATAL_FAILURE(StartLevel(5));
	Generator->GenerateRoom(SX, SY);
	FRoomData& Room = *Generator->FindLoadedRoom(Generator->GetRoomKey(SX, SY));
	ASSERT_FALSE(Room.MeshComponents.IsEmpty());
	UStaticMeshComponent* Wall = Room.MeshComponents[0];
	Room.StreamingFadeComponents.Add(Wall);
	Room.StreamingFadeStartTime = World->GetTimeSeconds();
	Room.StreamingFadeDuration = 0.6f;
	Generator->DistantWallsRoomCount = 40;

	// Smoothstep of the progress: half way is half shown.
	struct FStep
	{
		float Advance;
		float Shown;
		bool bDone;
	};
	const FStep Steps[] = {{0.0f, 0.0f, false}, {0.15f, 0.15625f, false}, {0.15f, 0.5f, false}, {0.15f, 0.84375f, false}, {0.3f, 1.0f, true}};
	for (const FStep& Step : Steps)
	{
		World->Tick(LEVELTICK_TimeOnly, Step.Advance);
		Generator->UpdateWallStreamingFades();
		EXPECT_NEAR(Wall->GetCustomPrimitiveData()[31], Step.Shown, 1e-4) << World->GetTimeSeconds();
		EXPECT_EQ(Room.StreamingFadeStartTime < 0.0, Step.bDone);
		EXPECT_EQ(Room.StreamingFadeComponents.IsEmpty(), Step.bDone);
		EXPECT_EQ(Generator->DistantWallsRoomCount, Step.bDone ? -1 : 40);
	}
	// A destroyed component is skipped, and a very short fade still takes a tenth of a second.
	Room.StreamingFadeComponents.Add(Wall);
	Room.StreamingFadeComponents.Add(TWeakObjectPtr<UPrimitiveComponent>());
	Room.StreamingFadeStartTime = World->GetTimeSeconds();
	Room.StreamingFadeDuration = 0.0f;
	World->Tick(LEVELTICK_TimeOnly, 0.05f);
	Generator->UpdateWallStreamingFades();
	EXPECT_NEAR(Wall->GetCustomPrimitiveData()[31], 0.5f, 1e-3);
}

TEST_F(LevelGeneratorDistantSceneryTest, WhoNeverGetsDistantScenery)
{
	struct FCase
	{
		const char* Name;
		ENetMode NetMode;
		bool bViewer;
		bool bEnabled;
		EOstrelLevelArchetype Archetype;
		bool bBuilt;
	};
	const FCase Cases[] = {
		{"a standalone viewer in a maze", NM_Standalone, true, true, EOstrelLevelArchetype::Maze, true},
		{"a dedicated server", NM_DedicatedServer, true, true, EOstrelLevelArchetype::Maze, false},
		{"no viewer", NM_Standalone, false, true, EOstrelLevelArchetype::Maze, false},
		{"a theme without the shell", NM_Standalone, true, false, EOstrelLevelArchetype::Maze, false},
		{"a hub", NM_Standalone, true, true, EOstrelLevelArchetype::Hub, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// Each case starts from a built shell, so a refusal also takes it down.
		Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
		Theme->bEnableDistantIndoorShell = true;
		EnableMazeWalls(*Theme);
		World->SetNetMode(NM_Standalone);
		PlaceViewer(0, 0);
		Generator->UpdateDistantIndoorShell();
		ASSERT_EQ(Generator->DistantIndoorShell.Num(), 6);
		ASSERT_NE(Generator->DistantMazeWalls, nullptr);

		World->SetNetMode(Case.NetMode);
		Generator->CachedPlayerPawn = Case.bViewer ? Viewer : nullptr;
		Theme->bEnableDistantIndoorShell = Case.bEnabled;
		Theme->LevelArchetype = Case.Archetype;
		Generator->UpdateDistantIndoorShell();
		EXPECT_EQ(HasAnyDistantScenery(), Case.bBuilt);
		EXPECT_EQ(Generator->DistantAssetsTheme.IsValid(), Case.bBuilt);
		Generator->CachedPlayerPawn = Viewer;
	}
	// The dedicated server's fades never run either.
	World->SetNetMode(NM_DedicatedServer);
	Prepare(*Generator, 3);
	Generator->GenerateRoom(0, 0);
	for (TPair<int64, FRoomData>& Pair : Generator->LoadedRooms)
	{
		Pair.Value.StreamingFadeStartTime = 0.0;
	}
	World->Tick(LEVELTICK_TimeOnly, 5.0f);
	Generator->UpdateWallStreamingFades();
	for (const TPair<int64, FRoomData>& Pair : Generator->LoadedRooms)
	{
		EXPECT_EQ(Pair.Value.StreamingFadeStartTime, 0.0);
	}
}

TEST_F(LevelGeneratorDistantSceneryTest, ClearingTheLevelOrEndingPlayTakesEverythingDown)
{
	Theme->LevelArchetype = EOstrelLevelArchetype::Poolrooms;
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = false;
	Theme->WallMaxJitterPercent = 0.0f;
	Theme->ShortWallChance = 0.0f;
	EnableMazeWalls(*Theme);
	Prepare(*Generator, 11);
	Generator->RenderRadius = 3;
	PlaceViewer(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY());
	Generator->UpdateDistantIndoorShell();
	ASSERT_EQ(Generator->DistantIndoorShell.Num(), 6);
	ASSERT_NE(Generator->DistantMazeWalls, nullptr);
	ASSERT_NE(Generator->DistantPoolCeilings, nullptr);
	// Pool walls of their own cells: the shell reaches just past them.
	EXPECT_NEAR(Generator->DistantShellExtent, 34.0 * Theme->RoomSize, 1e-9);

	const auto ExpectCleared = [&]()
	{
		EXPECT_FALSE(HasAnyDistantScenery());
		EXPECT_FALSE(Generator->DistantAssetsTheme.IsValid());
		EXPECT_FALSE(Generator->DistantShellTheme.IsValid());
		EXPECT_FALSE(Generator->DistantWallsTheme.IsValid());
		EXPECT_FALSE(Generator->DistantPoolTheme.IsValid());
		EXPECT_TRUE(Generator->DistantWallCells.IsEmpty());
		TArray<UStaticMeshComponent*> Meshes;
		Generator->GetComponents(Meshes);
		EXPECT_FALSE(Meshes.ContainsByPredicate(
			[](const UStaticMeshComponent* Mesh) { return Mesh->IsA<UInstancedStaticMeshComponent>() && !Mesh->IsBeingDestroyed(); }));
	};
	Generator->ClearLevel();
	ExpectCleared();
	// The next frame builds it again, and the end of play takes it down once more.
	Generator->UpdateDistantIndoorShell();
	ASSERT_EQ(Generator->DistantIndoorShell.Num(), 6);
	const TObjectPtr<UStaticMeshComponent> Plane = Generator->DistantIndoorShell[0];
	Generator->EndPlay(EEndPlayReason::Destroyed);
	ExpectCleared();
	EXPECT_TRUE(Plane->IsBeingDestroyed());
}

TEST_F(LevelGeneratorDistantSceneryTest, TheFrameBuildsItAroundThePawnAndDropsItWithoutOne)
{
	EnableMazeWalls(*Theme);
	Generator->RenderRadius = 3;
	StartPlay();
	ASSERT_TRUE(Generator->IsGeneratorInitialized());
	const double Size = Generator->RoomSize;
	APawn* Pawn = SpawnPawnAt(Generator->GetCellWorldLocation(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY()) +
							  FVector(Size / 2.0, Size / 2.0, 90.0));
	Generator->RegisterPlayerPawn(Pawn);
	Generator->Tick(1.0f / 30.0f);
	EXPECT_EQ(Generator->DistantIndoorShell.Num(), 6);
	ASSERT_NE(Generator->DistantMazeWalls, nullptr);
	EXPECT_GT(Generator->DistantMazeWalls->GetInstanceCount(), 0);
	// The generator's layer switches for the build are undone within the frame.
	EXPECT_EQ(Generator->GetLayerContextDepth(), 0);
	EXPECT_EQ(Generator->CurrentTheme, Theme);

	Generator->UnregisterPlayerPawn(Pawn);
	Generator->CachedPlayerPawn = nullptr;
	Pawn->Destroy();
	Generator->Tick(1.0f / 30.0f);
	EXPECT_FALSE(HasAnyDistantScenery());
}
} // namespace
