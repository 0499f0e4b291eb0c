// Building rooms of pieces: the open start area, the collision-only floor, exits on the wall surface, every light
// held by its room, unload and rebuild, and a digest that does not depend on the order rooms are built in.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Generation/OstrelRoomDigest.h"

namespace
{
const FName Walkable(TEXT("GeneratedWalkable"));

class RoomConstructionTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Prepare(*Generator, 12345);
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
	}

	const FRoomData& Room(int32 X, int32 Y) const { return *Generator->LoadedRooms.Find(Generator->GetRoomKey(X, Y)); }

	// Unloads every room: the only pawn, and the streaming centre with it, stands far away.
	void UnloadEverything() const
	{
		APawn* Pawn = SpawnPawnAt(Generator->GetCellWorldLocation(SX + 500, SY + 500));
		Generator->RegisterPlayerPawn(Pawn);
		Generator->SetStreamingCentre(SX + 500, SY + 500);
		Generator->UpdateRoomUnloadSet(false);
	}

	int32 SX = 0;
	int32 SY = 0;
};

TEST_F(RoomConstructionTest, TheStartAreaHasNoWallsButTheRestHas)
{
	int32 Walls = 0;
	for (int32 X = SX - 3; X <= SX + 3; ++X)
	{
		for (int32 Y = SY - 3; Y <= SY + 3; ++Y)
		{
			Generator->GenerateRoom(X, Y);
			const int32 Boxes = Room(X, Y).CollisionBoxes.Num();
			if (FMath::Abs(X - SX) <= 1 && FMath::Abs(Y - SY) <= 1)
			{
				EXPECT_EQ(Boxes, 1) << X - SX << "," << Y - SY;
			}
			Walls += Boxes - 1;
		}
	}
	EXPECT_GT(Walls, 0);
}

TEST_F(RoomConstructionTest, WithoutAFloorMeshEachCellGetsOneHiddenCollisionFloor)
{
	Theme->FloorMesh = nullptr;
	Generator->ApplyTheme();
	const FLogCapture Log;
	for (int32 X = SX - 1; X <= SX + 1; ++X)
	{
		Generator->GenerateRoom(X, SY);
		const FRoomData& Built = Room(X, SY);
		const FString Prefix = FString::Printf(TEXT("FallbackFloorCol_%d_%d_"), X, SY);
		int32 Fallbacks = 0;
		for (const TObjectPtr<UBoxComponent>& Box : Built.CollisionBoxes)
		{
			if (Box->GetName().StartsWith(Prefix))
			{
				++Fallbacks;
				EXPECT_FALSE(Box->IsVisible());
				EXPECT_TRUE(Box->ComponentHasTag(Walkable));
				EXPECT_NEAR(Box->GetComponentLocation().Z + Box->GetUnscaledBoxExtent().Z, Generator->GetLayerFloorZ(0), 1e-3);
			}
		}
		EXPECT_EQ(Fallbacks, 1) << X;
	}
	EXPECT_EQ(Log.Count(TEXT("FLOOR MISSING: FloorMesh is null for theme '")), 1);
	EXPECT_TRUE(Log.Contains(TEXT("\u2014 creating collision-only floor. Set FloorMesh in the Data Asset!"), ELogVerbosity::Error));
}

TEST_F(RoomConstructionTest, AnExitOnTheWallSurfaceIsRecordedWhereItsMeshStands)
{
	FOstrelThemeTransition Transition;
	Transition.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere")));
	Transition.TransitionMesh = TSoftObjectPtr<UStaticMesh>(FSoftObjectPath(TEXT("/Engine/BasicShapes/Cube.Cube")));
	Transition.MeshScale = FVector(1.2, 0.1, 2.2);
	Transition.bPlaceMeshOnWallSurface = true;
	Theme->PossibleTransitions = {Transition};
	Theme->TransitionMinDistanceFromSpawn = 0;
	Theme->TransitionSpawnChance = 1.0f;
	Theme->MaxActiveTransitions = 64;
	Prepare(*Generator, 12345);
	const FRoomData* Exit = nullptr;
	for (int32 X = SX + 2; X < SX + 12 && !Exit; ++X)
	{
		Generator->GenerateRoom(X, SY + 3);
		const FRoomData& Built = Room(X, SY + 3);
		Exit = Built.bHasExit ? &Built : nullptr;
	}
	ASSERT_NE(Exit, nullptr);
	EXPECT_EQ(Generator->GetActiveExitCount(), 1);
	// The record names the door mesh's final location: 2 cm proud of the inner wall face, 100 cm inside the edge.
	const TObjectPtr<UStaticMeshComponent>* Door = Exit->MeshComponents.FindByPredicate(
		[Exit](const TObjectPtr<UStaticMeshComponent>& Mesh) { return Mesh->GetComponentLocation().Equals(Exit->ExitLocation, 1e-6); });
	ASSERT_NE(Door, nullptr);
	EXPECT_TRUE((*Door)->GetComponentScale().Equals(Transition.MeshScale));
	const FVector Corner = Generator->GetCellWorldLocation(Exit->GridX, Exit->GridY);
	const double S = Generator->RoomSize;
	const FVector Anchors[] = {FVector(S / 2, S, -1.0), FVector(S / 2, 0.0, -1.0), FVector(S, S / 2, -1.0), FVector(0.0, S / 2, -1.0)};
	int32 Matches = 0;
	for (int32 Side = 0; Side < 4; ++Side)
	{
		const FTransform Expected = AOstrelLevelGenerator::MakeWallTransform((*Door)->GetStaticMesh()->GetBounds(), Transition.MeshScale,
			Corner + Anchors[Side], Side, 100.0f);
		Matches += Expected.GetLocation().Equals(Exit->ExitLocation, 1e-6) ? 1 : 0;
	}
	EXPECT_EQ(Matches, 1);
	// A pawn within 200 cm of it takes it, one just beyond does not.
	APawn* Pawn = SpawnPawnAt(Exit->ExitLocation + FVector(0.0, 0.0, 0.0));
	const FVector Towards = (Corner + FVector(S / 2, S / 2, 0.0) - Exit->ExitLocation).GetSafeNormal2D();
	Pawn->SetActorLocation(Exit->ExitLocation + Towards * 199.0);
	EXPECT_EQ(Generator->FindExitRoomNearPawn(Pawn, Theme, 0), Exit);
	Pawn->SetActorLocation(Exit->ExitLocation + Towards * 201.0);
	EXPECT_EQ(Generator->FindExitRoomNearPawn(Pawn, Theme, 0), nullptr);
	// Unloading the room gives its exit back.
	UnloadEverything();
	EXPECT_EQ(Generator->GetActiveExitCount(), 0);
}

// A door mesh whose pivot is its bottom corner stands on the hallway's floor, centred across the far end, as one
// with a centred pivot does.
TEST_F(RoomConstructionTest, TheFinishDoorIsPlacedByItsBoundsWhateverItsPivot)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	UStaticMesh* CornerPivotDoor = NewObject<UStaticMesh>(GetTransientPackage());
	CornerPivotDoor->SetBounds(FBoxSphereBounds(FVector(50.0, 5.0, 100.0), FVector(50.0, 5.0, 100.0), 112.0));
	Theme->DoorMesh = TSoftObjectPtr<UStaticMesh>(CornerPivotDoor);
	Prepare(*Generator, 12345);
	ASSERT_TRUE(Generator->IsLinearHallway());
	const int32 LastRow = SY + Generator->HallwayLengthTiles - 1;
	Generator->GenerateRoom(SX, LastRow);
	const double S = Generator->RoomSize;
	const double Height = FMath::Min(0.82 * Generator->WallHeight, 360.0);
	const TObjectPtr<UStaticMeshComponent>* Door = Room(SX, LastRow).MeshComponents.FindByPredicate(
		[CornerPivotDoor, Height](const TObjectPtr<UStaticMeshComponent>& Mesh)
		{ return Mesh->GetStaticMesh() == CornerPivotDoor && FMath::IsNearlyEqual(Mesh->GetComponentScale().Z, Height * 0.01, 1e-6); });
	ASSERT_NE(Door, nullptr);
	const FVector Scale = (*Door)->GetComponentScale();
	const FVector BoundsCentre = (*Door)->GetComponentLocation() + FVector(50.0, 5.0, 100.0) * Scale;
	const FVector Wanted = Generator->GetCellWorldLocation(SX, LastRow) + FVector(S / 2.0, S - 4.0, Generator->FloorZOffset + Height / 2.0);
	EXPECT_TRUE(BoundsCentre.Equals(Wanted, 1e-3)) << BoundsCentre.ToString().ToUtf8() << " wanted " << Wanted.ToString().ToUtf8();
}

TEST_F(RoomConstructionTest, EveryHallwayLightIsHeldByItsRoomAndGoesWithIt)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Theme->ExitSignRegionChance = 1.0f;
	Prepare(*Generator, 12345);
	ASSERT_TRUE(Generator->IsLinearHallway());
	const int32 LastRow = SY + Generator->HallwayLengthTiles - 1;
	Generator->GenerateRoom(SX, LastRow);
	const FRoomData& Finish = Room(SX, LastRow);
	// The finish door's light and the sign light: the later one is the room's light, both are the room's.
	ASSERT_EQ(Finish.RoomLights.Num(), 2);
	EXPECT_TRUE(Finish.RoomLights[0]->GetName().StartsWith(FString::Printf(TEXT("FinishDoorLight_%d_%d_G0_"), SX, LastRow)));
	EXPECT_TRUE(Finish.RoomLights[1]->GetName().StartsWith(FString::Printf(TEXT("ExitSignLight_%d_%d_G0_"), SX, LastRow)));
	EXPECT_EQ(static_cast<ULocalLightComponent*>(Finish.Light.Get()), Finish.RoomLights[1].Get());
	EXPECT_FLOAT_EQ(Finish.RoomLights[0]->Intensity, 1400.0f);
	EXPECT_FLOAT_EQ(Finish.RoomLights[1]->Intensity, 600.0f);
	// A blackout reaches both, and the fade back restores each one's own intensity.
	FRoomData& Lit = *Generator->LoadedRooms.Find(Generator->GetRoomKey(SX, LastRow));
	Generator->ApplyRoomLightEmissive(Lit, true);
	EXPECT_EQ(Lit.RoomLights[0]->Intensity, 0.0f);
	EXPECT_EQ(Lit.RoomLights[1]->Intensity, 0.0f);
	EXPECT_FALSE(Lit.RoomLights[0]->IsVisible());
	Lit.LightDistanceFade = 1.0f;
	Generator->ApplyRoomLightEmissive(Lit, false);
	EXPECT_FLOAT_EQ(Lit.RoomLights[0]->Intensity, 1400.0f);
	EXPECT_FLOAT_EQ(Lit.RoomLights[1]->Intensity, 600.0f);
	ULocalLightComponent* First = Lit.RoomLights[0];
	ULocalLightComponent* Second = Lit.RoomLights[1];
	UnloadEverything();
	EXPECT_TRUE(First->IsBeingDestroyed());
	EXPECT_TRUE(Second->IsBeingDestroyed());
	// The start rows of a dark region are lit by the spawn light.
	Theme->ExitSignRegionChance = 0.0f;
	Generator->ApplyTheme();
	Generator->GenerateRoom(SX, SY + 1);
	ASSERT_EQ(Room(SX, SY + 1).RoomLights.Num(), 1);
	EXPECT_TRUE(Room(SX, SY + 1).Light->GetName().StartsWith(FString::Printf(TEXT("SpawnLight_%d_%d_G0_"), SX, SY + 1)));
}

TEST_F(RoomConstructionTest, UnloadAndRebuildLeaveNothingBehindAndUseFreshNames)
{
	// What the generator holds for the whole level (the root, the theme's post-process volume) outlives its rooms.
	TArray<UActorComponent*> LevelWide;
	Generator->GetComponents(LevelWide);
	ASSERT_TRUE(LevelWide.Contains(Generator->LevelPostProcess.Get()));
	TSet<FString> FirstNames;
	TArray<UActorComponent*> FirstBuild;
	for (int32 X = SX + 2; X < SX + 5; ++X)
	{
		Generator->GenerateRoom(X, SY + 2);
	}
	Generator->GetComponents(FirstBuild);
	for (const UActorComponent* Component : FirstBuild)
	{
		FirstNames.Add(Component->GetName());
	}
	UnloadEverything();
	EXPECT_TRUE(Generator->LoadedRooms.IsEmpty());
	TArray<UActorComponent*> Left;
	Generator->GetComponents(Left);
	for (UActorComponent* Component : Left)
	{
		EXPECT_EQ(Component->IsBeingDestroyed(), !LevelWide.Contains(Component)) << Component->GetName().ToUtf8();
	}
	const FLogCapture Log;
	Generator->AllPlayerPawns.Empty();
	for (int32 X = SX + 2; X < SX + 5; ++X)
	{
		Generator->GenerateRoom(X, SY + 2);
	}
	for (const auto& Pair : Generator->LoadedRooms)
	{
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Pair.Value.MeshComponents)
		{
			EXPECT_FALSE(FirstNames.Contains(Mesh->GetName())) << Mesh->GetName().ToUtf8();
		}
		for (const TObjectPtr<UBoxComponent>& Box : Pair.Value.CollisionBoxes)
		{
			EXPECT_FALSE(FirstNames.Contains(Box->GetName())) << Box->GetName().ToUtf8();
		}
	}
	EXPECT_EQ(Log.Count(TEXT("already holds the name")), 0);
}

// Of the two walls on an edge between rooms, the North or East room's shows while neither room fades in; a wall with
// no room across shows; once a room goes, the walls that faced it show again.
TEST_F(RoomConstructionTest, OfTwoWallsOnAnEdgeTheNorthOrEastRoomsShows)
{
	// A maze keeps each room's walls by side.
	Generator->CurrentTheme->bConnectedMazeTopology = true;
	Prepare(*Generator, 12345);
	const int32 X0 = SX + 4;
	const int32 Y0 = SY + 4;
	for (int32 X = X0; X < X0 + 3; ++X)
	{
		for (int32 Y = Y0; Y < Y0 + 3; ++Y)
		{
			Generator->GenerateRoom(X, Y);
		}
	}
	const auto AllShow = [](const TArray<TWeakObjectPtr<USceneComponent>>& Side, bool bShown)
	{
		return !Side.ContainsByPredicate([bShown](const TWeakObjectPtr<USceneComponent>& Wall) { return Wall->IsVisible() != bShown; });
	};
	int32 SharedEdges = 0;
	for (int32 X = X0; X < X0 + 3; ++X)
	{
		for (int32 Y = Y0; Y < Y0 + 3; ++Y)
		{
			SCOPED_TRACE(testing::Message() << X - X0 << "," << Y - Y0);
			const FRoomData& Here = Room(X, Y);
			EXPECT_TRUE(AllShow(Here.WallComponentsPlusY, true));
			EXPECT_TRUE(AllShow(Here.WallComponentsPlusX, true));
			const bool bSouthLoaded = Y > Y0;
			const bool bWestLoaded = X > X0;
			SharedEdges += bSouthLoaded && !Here.WallComponentsMinusY.IsEmpty() && !Room(X, Y - 1).WallComponentsPlusY.IsEmpty();
			SharedEdges += bWestLoaded && !Here.WallComponentsMinusX.IsEmpty() && !Room(X - 1, Y).WallComponentsPlusX.IsEmpty();
			EXPECT_TRUE(AllShow(Here.WallComponentsMinusY, !(bSouthLoaded && !Room(X, Y - 1).WallComponentsPlusY.IsEmpty())));
			EXPECT_TRUE(AllShow(Here.WallComponentsMinusX, !(bWestLoaded && !Room(X - 1, Y).WallComponentsPlusX.IsEmpty())));
		}
	}
	EXPECT_GT(SharedEdges, 0);

	// The centre goes: the walls of the rooms north and east of it that faced it show.
	Generator->SetStreamingCentre(SX + 500, SY + 500);
	Generator->GetUnloadQueue().Add(Generator->GetRoomKey(X0 + 1, Y0 + 1));
	ASSERT_EQ(Generator->ProcessRoomUnloadQueue(true), 1);
	EXPECT_TRUE(AllShow(Room(X0 + 1, Y0 + 2).WallComponentsMinusY, true));
	EXPECT_TRUE(AllShow(Room(X0 + 2, Y0 + 1).WallComponentsMinusX, true));
}

TEST_F(RoomConstructionTest, TheDigestOfABlockIsTheSameWhateverTheBuildOrder)
{
	const auto BuildBlock = [this](AOstrelLevelGenerator& Target, bool bReverse)
	{
		Prepare(Target, 12345);
		for (int32 Step = 0; Step < 81; ++Step)
		{
			const int32 Index = bReverse ? 80 - Step : Step;
			Target.GenerateRoom(SX - 4 + Index / 9, SY - 4 + Index % 9);
		}
		return FOstrelRoomDigest::MakeLoadedRoomsDigest(Target);
	};
	const FOstrelRoomDigest Forward = BuildBlock(*Generator, false);
	AOstrelLevelGenerator* Reverse = SpawnGenerator(Theme);
	AOstrelLevelGenerator* Again = SpawnGenerator(Theme);
	ASSERT_TRUE(Reverse && Again);
	const FOstrelRoomDigest Backward = BuildBlock(*Reverse, true);
	EXPECT_EQ(Forward.Text, Backward.Text);
	EXPECT_EQ(Forward.Hash, Backward.Hash);
	EXPECT_EQ(BuildBlock(*Again, false).Hash, Forward.Hash);
	// The digest holds every kind of piece a Level 0 room has.
	for (const TCHAR* Kind : {TEXT("mesh FloorMesh "), TEXT("box FloorCol "), TEXT("mesh WallMesh "), TEXT("mesh WallBackfaceMesh "),
			 TEXT("box WallBox "), TEXT("mesh MeshComponent "), TEXT("mesh LightFixture "), TEXT("light RectLight ")})
	{
		EXPECT_NE(Forward.Text.Find(Kind), INDEX_NONE) << FString(Kind).ToUtf8();
	}
	EXPECT_EQ(FOstrelRoomDigest::GetPieceKind(TEXT("FallbackFloorCol_3_-4_G2_17")), TEXT("FallbackFloorCol_3_-4"));
	EXPECT_EQ(FOstrelRoomDigest::GetPieceKind(TEXT("RectLight_G0_3_4_9")), TEXT("RectLight"));
}
// A dedicated server builds no purely visual pieces (no hums, no ceiling risers), yet the collision of a block is the
// same as a client's, piece for piece.
TEST_F(RoomConstructionTest, ADedicatedServerAndAClientBuildTheSameCollision)
{
	Theme->LevelId = EOstrelLevelId::Poolrooms;
	Theme->bVariableCeilingHeight = true;
	Theme->bPoolroomsCeilingBays = true;
	Generator->FluorescentHumSound = NewObject<USoundWave>(GetTransientPackage());
	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
	ServerWorld->SetNetMode(NM_DedicatedServer);
	World->SetNetMode(NM_Client);
	AOstrelLevelGenerator* Server = Cast<AOstrelLevelGenerator>(ServerWorld->SpawnActor(AOstrelLevelGenerator::StaticClass()));
	ASSERT_NE(Server, nullptr);
	Server->CurrentTheme = Theme;
	Server->FluorescentHumSound = Generator->FluorescentHumSound;
	for (AOstrelLevelGenerator* Target : {Generator, Server})
	{
		Prepare(*Target, 12345);
		for (int32 Index = 0; Index < 81; ++Index)
		{
			Target->GenerateRoom(SX - 4 + Index / 9, SY - 4 + Index % 9);
		}
	}
	const FOstrelRoomDigest Client = FOstrelRoomDigest::MakeCollisionDigest(*Generator);
	EXPECT_EQ(FOstrelRoomDigest::MakeCollisionDigest(*Server).Text, Client.Text);
	EXPECT_NE(Client.Text.Find(TEXT("box WallBox")), INDEX_NONE);
	// The whole digests differ by the client's visual pieces only.
	const FString ClientAll = FOstrelRoomDigest::MakeLoadedRoomsDigest(*Generator).Text;
	const FString ServerAll = FOstrelRoomDigest::MakeLoadedRoomsDigest(*Server).Text;
	EXPECT_NE(ClientAll.Find(TEXT("sound FluorescentHum")), INDEX_NONE);
	EXPECT_EQ(ServerAll.Find(TEXT("sound FluorescentHum")), INDEX_NONE);
	ServerWorld->DestroyWorld(false);
}

// The loaded rooms are seen by garbage collection: what only a room record holds stays alive.
TEST_F(RoomConstructionTest, WhatOnlyARoomHoldsSurvivesGarbageCollection)
{
	Generator->GenerateRoom(SX + 2, SY + 2);
	FRoomData& Built = *Generator->LoadedRooms.Find(Generator->GetRoomKey(SX + 2, SY + 2));
	UMaterialInstanceDynamic* Held = NewObject<UMaterialInstanceDynamic>(GetTransientPackage());
	Built.CeilingHandoffMID = Held;
	const TWeakObjectPtr<UMaterialInstanceDynamic> Weak(Held);
	UMaterialInstanceDynamic* Loose = NewObject<UMaterialInstanceDynamic>(GetTransientPackage());
	const TWeakObjectPtr<UMaterialInstanceDynamic> WeakLoose(Loose);
	CollectGarbage();
	EXPECT_TRUE(Weak.IsValid());
	EXPECT_FALSE(WeakLoose.IsValid());
}

TEST_F(RoomConstructionTest, SurfacesJoinTheDistantLightingAndFarWallsFadeIn)
{
	const FSoftObjectPath Carpet(TEXT("/Game/Ostrel/Materials/Level0/M_Level0_Carpet.M_Level0_Carpet"));
	const FSoftObjectPath Wallpaper(TEXT("/Game/Ostrel/Materials/Level0/M_Level0_Wallpaper.M_Level0_Wallpaper"));
	Theme->FloorMaterial = TSoftObjectPtr<UMaterialInterface>(Carpet);
	Theme->WallMaterial = TSoftObjectPtr<UMaterialInterface>(Wallpaper);
	Theme->bBlendDistantSurfaceLighting = true;
	Theme->bConnectedMazeTopology = true;
	Theme->WallStreamingFadeSeconds = 5.0f;
	Prepare(*Generator, 12345);
	ASSERT_NE(Generator->FloorMaterial, nullptr);
	ASSERT_NE(Generator->WallMaterial, nullptr);
	Generator->RenderRadius = 5;
	// Rooms more than two cells from the local player fade their walls in; nearer ones show them at once.
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	APawn* Pawn = SpawnPawnAt(Generator->GetCellWorldLocation(SX + 3, SY + 3) + FVector(500.0, 500.0, 90.0));
	ASSERT_TRUE(Controller && Pawn);
	Controller->Possess(Pawn);
	World->InitializeActorsForPlay(FURL());
	ASSERT_EQ(UGameplayStatics::GetPlayerPawn(Generator, 0), Pawn);
	int32 Faded = 0;
	int32 Shown = 0;
	for (int32 X = SX - 1; X <= SX + 6; ++X)
	{
		Generator->GenerateRoom(X, SY + 3);
		const FRoomData& Built = Room(X, SY + 3);
		ASSERT_FALSE(Built.SurfaceLightingComponents.IsEmpty());
		for (const TWeakObjectPtr<UPrimitiveComponent>& Surface : Built.SurfaceLightingComponents)
		{
			const TArray<float>& Data = Surface->GetCustomPrimitiveData();
			ASSERT_GE(Data.Num(), 31);
			EXPECT_FLOAT_EQ(Data[28], 0.55f * 4.0f * Generator->RoomSize);
			EXPECT_FLOAT_EQ(Data[29], 4.0f * Generator->RoomSize);
			EXPECT_FLOAT_EQ(Data[30], 1.0f);
		}
		const bool bFar = FVector::DistSquared2D(Pawn->GetActorLocation(),
							  Generator->GetCellWorldLocation(X, SY + 3) + FVector(500.0, 500.0, 0.0)) > 4.0 * Generator->RoomSize * Generator->RoomSize;
		EXPECT_EQ(Built.StreamingFadeStartTime >= 0.0, bFar && !Built.StreamingFadeComponents.IsEmpty()) << X;
		for (const TObjectPtr<UStaticMeshComponent>& Mesh : Built.MeshComponents)
		{
			if (Mesh->GetMaterial(0) == Generator->WallMaterial)
			{
				ASSERT_GE(Mesh->GetCustomPrimitiveData().Num(), 32);
				(Mesh->GetCustomPrimitiveData()[31] == 0.0f ? Faded : Shown) += 1;
				EXPECT_EQ(Mesh->GetCustomPrimitiveData()[31] == 0.0f, bFar) << X;
			}
		}
		if (!Built.StreamingFadeComponents.IsEmpty())
		{
			EXPECT_FLOAT_EQ(Built.StreamingFadeDuration, 2.0f);
		}
	}
	EXPECT_GT(Faded, 0);
	EXPECT_GT(Shown, 0);
	// A layer in blackout darkens the surfaces and the lights of a room built in it.
	FLevelLayerInfo Dark;
	Dark.Theme = Theme;
	Dark.LayerIndex = 0;
	Dark.bInBlackout = true;
	Generator->LevelLayers.Add(Dark);
	Generator->GenerateRoom(SX + 3, SY - 4);
	const FRoomData& Unlit = Room(SX + 3, SY - 4);
	ASSERT_FALSE(Unlit.SurfaceLightingComponents.IsEmpty());
	EXPECT_FLOAT_EQ(Unlit.SurfaceLightingComponents[0]->GetCustomPrimitiveData()[30], 0.0f);
	ASSERT_FALSE(Unlit.RoomLights.IsEmpty());
	EXPECT_FLOAT_EQ(Unlit.RoomLights[0]->Intensity, 0.0f);
}

// Seeded decisions of five cells of seed 12345 on Level 0, from the draws of each cell's stream as worked out by hand
// (the engine's stream rule on the cell seed of the CRC-32 of "Level0"): draw 1 and 2 shift the walls, draw 2 picks a
// mixed light's type, draw 3 its intensity, draw 4 the deep pool and draw 8 the exit.
TEST_F(RoomConstructionTest, SeededDecisionsUseTheirDrawNumbers)
{
	const struct
	{
		int32 X;
		int32 Y;
		double Draw1;
		double Draw2;
		double Draw3;
		double Draw4;
		double Draw8;
	} Cells[] = {
		{3, 20, 0.956445694, 0.457958579, 0.954831839, 0.635191917, 0.0890514851},
		{5, 22, 0.0167763233, 0.252486467, 0.682267189, 0.146567702, 0.797163367},
		{-6, 11, 0.469378948, 0.337545156, 0.21681726, 0.723851562, 0.615359545},
		{0, 25, 0.378861785, 0.0597832203, 0.549454212, 0.652573586, 0.621251464},
		{4, 13, 0.583598614, 0.991196632, 0.750970483, 0.261822462, 0.633454204},
		{2, 22, 0.536197066, 0.864327788, 0.524548769, 0.151083946, 0.960994482},
		{3, 22, 0.994343281, 0.787924409, 0.451766968, 0.353548765, 0.504616141},
		{2, 25, 0.894281864, 0.698834181, 0.390904427, 0.352633953, 0.869607568},
		{7, 20, 0.392922282, 0.797855735, 0.929596782, 0.39187181, 0.945029497},
	};
	FOstrelThemeTransition Exit;
	Exit.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere")));
	Theme->PossibleTransitions = {Exit};
	Theme->TransitionMinDistanceFromSpawn = 0;
	Theme->TransitionSpawnChance = 0.5f;
	Theme->MaxActiveTransitions = 64;
	Theme->LightType = EOstrelLightType::Mixed;
	Theme->PointLightMixChance = 0.3f;
	Theme->MixedAlternateType = EOstrelLightType::PointLight;
	Theme->LightIntensityVariation = 0.25f;
	Theme->bLightDistanceFade = false;
	Theme->WallSpawnChance = 0.9f;
	Prepare(*Generator, 12345);
	ASSERT_EQ(SX, -2);
	ASSERT_EQ(SY, 16);
	const double S = Generator->RoomSize;
	// Jitter amplitude: min((S - MinHallwayWidth) / 2, S x WallMaxJitterPercent) = min(400, 250).
	const double Jitter = 250.0;
	const double Factor = S * S * 1.0000001e-6;
	int32 WallsChecked = 0;
	for (const auto& Cell : Cells)
	{
		Generator->GenerateRoom(Cell.X, Cell.Y);
		const FRoomData& Built = Room(Cell.X, Cell.Y);
		const FVector Corner = Generator->GetCellWorldLocation(Cell.X, Cell.Y);
		for (const TObjectPtr<UBoxComponent>& Box : Built.CollisionBoxes)
		{
			if (Box->ComponentHasTag(Walkable))
			{
				continue;
			}
			const bool bNorthSouth = FMath::IsNearlyZero(Box->GetComponentRotation().Yaw, 1e-3);
			const double Along = bNorthSouth ? Box->GetComponentLocation().X - Corner.X : Box->GetComponentLocation().Y - Corner.Y;
			EXPECT_NEAR(Along - S / 2.0, (2.0 * (bNorthSouth ? Cell.Draw1 : Cell.Draw2) - 1.0) * Jitter, 1e-3) << Cell.X << "," << Cell.Y;
			++WallsChecked;
		}
		// A mixed light is a rect light unless draw 2 falls below the mix chance.
		const bool bRect = Cell.Draw2 >= 0.3;
		const double Variation = FMath::Max((2.0 * Cell.Draw3 - 1.0) * 0.25 + 1.0, 0.1);
		ASSERT_EQ(Built.RoomLights.Num(), 1) << Cell.X << "," << Cell.Y;
		EXPECT_EQ(Built.RectLight != nullptr, bRect) << Cell.X << "," << Cell.Y;
		EXPECT_EQ(Built.Light != nullptr, !bRect) << Cell.X << "," << Cell.Y;
		// Rect: source 200 x 50, unitless, 0.1 x area x variation x 80; point: variation x 4750.
		const double Expected = bRect ? 200.0 * 50.0 * 0.1 * Variation * 80.0 * Factor : Variation * 4750.0 * Factor;
		EXPECT_NEAR(Built.RoomLightBaseIntensities[0], Expected, Expected * 1e-5) << Cell.X << "," << Cell.Y;
		// An exit where draw 8 is under the chance and a wall can hold it.
		const bool bWalled = Built.CollisionBoxes.Num() > 1;
		EXPECT_EQ(Built.bHasExit, Cell.Draw8 < 0.5 && bWalled) << Cell.X << "," << Cell.Y;
	}
	EXPECT_GE(WallsChecked, 5);

	// Deep pools where draw 4 is under the chance, for a theme that adds pools to Level 0.
	Theme->bSpawnPoolroomsDecorations = true;
	Theme->bSpawnWater = true;
	Theme->bSpawnDeepPools = true;
	Theme->DeepPoolChance = 0.5f;
	Generator->ApplyTheme();
	for (const auto& Cell : Cells)
	{
		EXPECT_EQ(Generator->IsDeepPoolCell(Cell.X, Cell.Y), Cell.Draw4 < 0.5) << Cell.X << "," << Cell.Y;
	}
}
} // namespace
