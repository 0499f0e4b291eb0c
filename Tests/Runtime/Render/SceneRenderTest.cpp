#include "Runtime/Render/RenderTestFixture.h"

#include "Core/Math/MathUtility.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/ExponentialHeightFogComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/RenderScene.h"


TEST_F(FRenderWorldTest, RoomShowsCarpetWallpaperAndALitCeiling)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	FRenderStats Stats;
	const TArray<FColor> Pixels = Capture(CornerView(), &Stats);
	const FRegionColor Floor = Region(Pixels, 0.3, 0.85, 0.7, 1.0);
	const FRegionColor Wall = Region(Pixels, 0.0, 0.4, 0.15, 0.7);
	const FRegionColor Ceiling = Region(Pixels, 0.35, 0.0, 0.65, 0.15);
	for (const FRegionColor& Part : {Floor, Wall, Ceiling})
	{
		EXPECT_GT(Part.Luma(), 40.0) << "every part of the room is lit";
		EXPECT_LT(Part.Luma(), 250.0) << "and none is blown out";
	}
	// Both the carpet and the wallpaper are yellow-brown: more red than blue.
	EXPECT_GT(Floor.R, Floor.B + 20.0);
	EXPECT_GT(Wall.R, Wall.B + 20.0);
	// The ceiling around the fixture is the brightest part of the view.
	EXPECT_GT(Ceiling.Luma(), Wall.Luma());
	EXPECT_GT(Stats.DrawnBoxes, 10);
	EXPECT_GE(Stats.VisibleLights, 1);
}

TEST_F(FRenderWorldTest, TheRoomLightLightsItsRoomOnly)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	const TArray<FColor> Lit = Capture(CornerView());
	Rooms.FirstLight->SetIntensity(0.0f);
	const TArray<FColor> Dark = Capture(CornerView());
	// Exposure adapts to the darker frame, so the lit room is compared with the lit room seen through the doorways.
	const double LitNear = Region(Lit, 0.3, 0.85, 0.7, 1.0).Luma();
	const double DarkNear = Region(Dark, 0.3, 0.85, 0.7, 1.0).Luma();
	const double LitDoorway = Region(Lit, 0.2, 0.45, 0.3, 0.6).Luma();
	const double DarkDoorway = Region(Dark, 0.2, 0.45, 0.3, 0.6).Luma();
	EXPECT_GT(LitNear / FMath::Max(LitDoorway, 1.0), 1.2 * DarkNear / FMath::Max(DarkDoorway, 1.0));
}

TEST_F(FRenderWorldTest, BoxesDrawnTogetherKeepTheirOwnLights)
{
	ASSERT_TRUE(Rooms.Build(World, 3));
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-400.0, 0.0, 170.0), 0.0, -10.0);
	const TArray<FColor> Warm = Capture(View);
	// The first room's light turns blue: its own floor turns blue, the rooms seen through its doorway much less.
	Rooms.FirstLight->SetLightColor(FLinearColor(0.05f, 0.2f, 1.0f));
	FRenderStats Stats;
	const TArray<FColor> Blue = Capture(View, &Stats);
	const auto Blueness = [](const FRegionColor& Part) { return Part.B - Part.R; };
	const double NearShift = Blueness(Region(Blue, 0.3, 0.85, 0.7, 1.0)) - Blueness(Region(Warm, 0.3, 0.85, 0.7, 1.0));
	const double FarShift = Blueness(Region(Blue, 0.47, 0.45, 0.53, 0.55)) - Blueness(Region(Warm, 0.47, 0.45, 0.53, 0.55));
	EXPECT_GT(NearShift, 40.0);
	EXPECT_GT(NearShift, FarShift + 30.0);
	// Boxes of one material and as many lights share a draw, whichever lights they are.
	EXPECT_LT(Stats.DrawCalls, Stats.DrawnBoxes / 2);
}

TEST_F(FRenderWorldTest, FogVeilsDistantRoomsInItsColour)
{
	ASSERT_TRUE(Rooms.Build(World, 6));
	// Down the row of doorways: the far rooms are several thousand centimetres away.
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-400.0, 0.0, 170.0), 0.0);
	Rooms.Fog->SetFogDensity(0.0f);
	const TArray<FColor> Clear = Capture(View);
	Rooms.Fog->SetFogDensity(0.2f);
	Rooms.Fog->SetFogInscatteringColor(FLinearColor(0.1f, 0.3f, 1.0f));
	const TArray<FColor> Foggy = Capture(View);
	// The distant doorway takes the fog's blue; the near wall beside the doorway keeps most of its own colour.
	const FRegionColor ClearFar = Region(Clear, 0.47, 0.45, 0.53, 0.55);
	const FRegionColor FoggyFar = Region(Foggy, 0.47, 0.45, 0.53, 0.55);
	EXPECT_GT(FoggyFar.B - FoggyFar.R, ClearFar.B - ClearFar.R + 30.0);
	const FRegionColor FoggyNear = Region(Foggy, 0.0, 0.3, 0.1, 0.7);
	EXPECT_GT(FoggyFar.B - FoggyFar.R, FoggyNear.B - FoggyNear.R);
}

TEST_F(FRenderWorldTest, FogFromTheCameraLooksTheSameAsTheFullFog)
{
	ASSERT_TRUE(Rooms.Build(World, 4));
	const FSceneView View = MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-400.0, 0.0, 170.0), 0.0, -5.0);
	// Thick fog that thins out fast with height, so that the camera's height counts.
	Rooms.Fog->SetFogDensity(1.0f);
	Rooms.Fog->SetFogHeightFalloff(1.0f);
	Rooms.Fog->SetFogInscatteringColor(FLinearColor(0.1f, 0.3f, 1.0f));
	const TArray<FColor> FromCamera = Capture(View);
	// A start distance far below a pixel's depth takes the full fog's program, which must agree.
	Rooms.Fog->SetStartDistance(0.01f);
	const TArray<FColor> Full = Capture(View);
	ASSERT_EQ(FromCamera.Num(), Full.Num());
	int32 Largest = 0;
	for (int32 Index = 0; Index < Full.Num(); ++Index)
	{
		Largest = FMath::Max(Largest, FMath::Abs(FromCamera[Index].R - Full[Index].R));
		Largest = FMath::Max(Largest, FMath::Abs(FromCamera[Index].G - Full[Index].G));
		Largest = FMath::Max(Largest, FMath::Abs(FromCamera[Index].B - Full[Index].B));
	}
	EXPECT_LE(Largest, 2);
	// And the fog shows: the far doorway is bluer than without it.
	Rooms.Fog->SetFogDensity(0.0f);
	const TArray<FColor> Clear = Capture(View);
	const FRegionColor ClearFar = Region(Clear, 0.45, 0.4, 0.55, 0.6);
	const FRegionColor FoggyFar = Region(FromCamera, 0.45, 0.4, 0.55, 0.6);
	EXPECT_GT(FoggyFar.B - FoggyFar.R, ClearFar.B - ClearFar.R + 20.0);
}

TEST_F(FRenderWorldTest, MaterialParametersAndProceduralSectionsAreDrawn)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	// A red procedural panel facing the camera, in front of the far wall, two-sided and without normals.
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UProceduralMeshComponent* Panel = NewObject<UProceduralMeshComponent>(Owner);
	Owner->SetRootComponent(Panel);
	Panel->RegisterComponent();
	const double X = 800.0;
	const TArray<FVector> Vertices = {FVector(X, 350.0, 60.0), FVector(X, 650.0, 60.0), FVector(X, 650.0, 260.0), FVector(X, 350.0, 260.0)};
	Panel->CreateMeshSection_LinearColor(0, Vertices, {0, 1, 2, 0, 2, 3}, {}, {}, {}, {}, false);
	UMaterialInstanceDynamic* Red = UMaterialInstanceDynamic::Create(nullptr, Panel);
	Red->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.8f, 0.02f, 0.02f));
	Panel->SetMaterial(0, Red);
	const FSceneView View = MakeView(FVector(200.0, 500.0, 160.0), 0.0);
	FRenderStats Stats;
	const TArray<FColor> Pixels = Capture(View, &Stats);
	const FRegionColor Middle = Region(Pixels, 0.45, 0.4, 0.55, 0.6);
	EXPECT_GT(Middle.R, Middle.G + 40.0);
	EXPECT_EQ(Stats.DrawnSections, 1);

	// A later change of the material and of the section shows at once; a hidden section goes.
	Red->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.02f, 0.02f, 0.8f));
	const FRegionColor Blue = Region(Capture(View), 0.45, 0.4, 0.55, 0.6);
	EXPECT_GT(Blue.B, Blue.R + 40.0);
	Panel->SetMeshSectionVisible(0, false);
	const FRegionColor Wall = Region(Capture(View, &Stats), 0.45, 0.4, 0.55, 0.6);
	EXPECT_GT(Wall.R, Wall.B);
	EXPECT_EQ(Stats.DrawnSections, 0);
}

// A mesh made of boxes in several material slots shows each box in its slot's material.
TEST_F(FRenderWorldTest, EachBoxOfAMeshShowsItsSlotsMaterial)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	UStaticMesh* Mesh = NewObject<UStaticMesh>();
	FString Error;
	ASSERT_TRUE(Mesh->ImportFromJson(TEXT(R"({"Mesh": {"Bounds": {"BoxExtent": [10, 200, 100]},
		"SimpleBoxes": [{"Center": [0, -100, 0], "Extent": [10, 100, 100]}, {"Center": [0, 100, 0], "Extent": [10, 100, 100], "Material": 1}],
		"Materials": ["Left", "Right"]}})"),
		Error))
		<< Error.ToUtf8();
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Panel = NewObject<UStaticMeshComponent>(Owner);
	Owner->SetRootComponent(Panel);
	Panel->SetRelativeLocation(FVector(800.0, 500.0, 160.0));
	Panel->SetStaticMesh(Mesh);
	Panel->RegisterComponent();
	UMaterialInstanceDynamic* Red = UMaterialInstanceDynamic::Create(nullptr, Panel);
	Red->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.8f, 0.02f, 0.02f));
	UMaterialInstanceDynamic* Blue = UMaterialInstanceDynamic::Create(nullptr, Panel);
	Blue->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.02f, 0.02f, 0.8f));
	Panel->SetMaterial(0, Red);
	Panel->SetMaterial(1, Blue);
	const TArray<FColor> Pixels = Capture(MakeView(FVector(200.0, 500.0, 160.0), 0.0));
	// Looking along +X, -Y is on the left of the screen.
	const FRegionColor Left = Region(Pixels, 0.38, 0.42, 0.46, 0.58);
	const FRegionColor Right = Region(Pixels, 0.54, 0.42, 0.62, 0.58);
	EXPECT_GT(Left.R, Left.B + 40.0);
	EXPECT_GT(Right.B, Right.R + 40.0);
}

// Frames without anything translucent in view are tone mapped as they are drawn; a frame with glass in view is drawn
// into the linear scene and tone mapped after. Both show the rest of the picture alike, graded the same.
TEST_F(FRenderWorldTest, GlassInViewLeavesTheRestOfThePictureAsItWas)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UPostProcessComponent* Volume = NewObject<UPostProcessComponent>(Owner);
	Owner->SetRootComponent(Volume);
	Volume->RegisterComponent();
	FPostProcessSettings& Settings = Volume->Settings;
	Settings.bOverride_VignetteIntensity = Settings.bOverride_SceneColorTint = Settings.bOverride_ColorSaturation = true;
	Settings.VignetteIntensity = 0.8f;
	Settings.SceneColorTint = FLinearColor(1.0f, 0.8f, 0.6f);
	Settings.ColorSaturation = FVector4(0.5, 0.5, 0.5, 1.0);
	const FSceneView View = MakeView(FVector(200.0, 500.0, 160.0), 0.0);
	const TArray<FColor> Without = Capture(View);

	// A small pane of glass in the middle of the view.
	UProceduralMeshComponent* Pane = NewObject<UProceduralMeshComponent>(Owner);
	Pane->SetupAttachment(Volume);
	Pane->RegisterComponent();
	const double X = 700.0;
	const TArray<FVector> Vertices = {FVector(X, 480.0, 150.0), FVector(X, 520.0, 150.0), FVector(X, 520.0, 170.0), FVector(X, 480.0, 170.0)};
	Pane->CreateMeshSection_LinearColor(0, Vertices, {0, 1, 2, 0, 2, 3}, {}, {}, {}, {}, false);
	UMaterialInstanceDynamic* Glass = UMaterialInstanceDynamic::Create(nullptr, Pane);
	Glass->SetScalarParameterValue(TEXT("Opacity"), 0.3f);
	Pane->SetMaterial(0, Glass);
	const TArray<FColor> With = Capture(View);

	const double Regions[][4] = {{0.0, 0.0, 0.1, 0.1}, {0.9, 0.0, 1.0, 0.1}, {0.0, 0.9, 0.1, 1.0}, {0.9, 0.9, 1.0, 1.0}, {0.2, 0.4, 0.4, 0.6},
		{0.6, 0.4, 0.8, 0.6}, {0.4, 0.8, 0.6, 1.0}};
	for (const auto& Part : Regions)
	{
		const FRegionColor A = Region(Without, Part[0], Part[1], Part[2], Part[3]);
		const FRegionColor B = Region(With, Part[0], Part[1], Part[2], Part[3]);
		EXPECT_NEAR(A.R, B.R, 4.0) << Part[0] << ", " << Part[1];
		EXPECT_NEAR(A.G, B.G, 4.0) << Part[0] << ", " << Part[1];
		EXPECT_NEAR(A.B, B.B, 4.0) << Part[0] << ", " << Part[1];
	}
	const FRegionColor Corner = Region(Without, 0.0, 0.0, 0.1, 0.1);
	const FRegionColor Side = Region(Without, 0.0, 0.4, 0.1, 0.6);
	EXPECT_LT(Corner.Luma(), Side.Luma()) << "the vignette darkens the corners";
}

// A streamed wall fades in through its reveal value: hidden at 0, a dithered share of its pixels part-way, whole at 1
// or when the component sets no value.
TEST_F(FRenderWorldTest, AWallFadesInThroughItsRevealValue)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	// The pattern's own pixels, before edge smoothing blends them.
	const FScopedRenderSetting NoEdgeSmoothing(TEXT("r.AntiAliasingMethod"), TEXT("0"));
	const FSceneView View = MakeView(FVector(200.0, 500.0, 160.0), 0.0);
	const TArray<FColor> Room = Capture(View);
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
	UStaticMeshComponent* Panel = NewObject<UStaticMeshComponent>(Owner);
	Owner->SetRootComponent(Panel);
	Panel->SetRelativeLocation(FVector(700.0, 500.0, 160.0));
	Panel->SetRelativeScale3D(FVector(0.1, 2.0, 2.0));
	Panel->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Cube.Cube")));
	Panel->RegisterComponent();
	UMaterialInstanceDynamic* Red = UMaterialInstanceDynamic::Create(nullptr, Panel);
	Red->SetVectorParameterValue(TEXT("BaseColor"), FLinearColor(0.8f, 0.02f, 0.02f));
	Panel->SetMaterial(0, Red);

	// The share of the panel's middle that shows the red panel rather than the room behind it.
	auto RedShare = [&](const TArray<FColor>& Pixels) {
		int32 Shown = 0;
		int32 Count = 0;
		for (int32 Y = Height * 45 / 100; Y < Height * 55 / 100; ++Y)
		{
			for (int32 X = Width * 45 / 100; X < Width * 55 / 100; ++X)
			{
				const FColor& Pixel = Pixels[Y * Width + X];
				const FColor& Behind = Room[Y * Width + X];
				Shown += Pixel.R > Pixel.B + 30 && FMath::Abs(static_cast<int32>(Pixel.R) - static_cast<int32>(Behind.R)) > 10 ? 1 : 0;
				++Count;
			}
		}
		return static_cast<double>(Shown) / Count;
	};
	EXPECT_GT(RedShare(Capture(View)), 0.99) << "a component without a reveal value shows whole";
	const struct
	{
		float Reveal;
		double Low;
		double High;
	} Cases[] = {{0.0f, 0.0, 0.01}, {0.5f, 0.4, 0.6}, {0.25f, 0.15, 0.35}, {1.0f, 0.99, 1.0}};
	for (const auto& Case : Cases)
	{
		Panel->SetCustomPrimitiveDataFloat(FRenderScene::RevealDataSlot, Case.Reveal);
		const double Share = RedShare(Capture(View));
		EXPECT_GE(Share, Case.Low) << "reveal " << Case.Reveal;
		EXPECT_LE(Share, Case.High) << "reveal " << Case.Reveal;
	}
}
