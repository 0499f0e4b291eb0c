// Full-size headless screenshots of the shipped levels, as the game's generator builds them from their themes, seen
// from a fixed standing viewpoint in the start room: each is lit, not black, and looks like its level in the colours
// of its regions. The pictures are kept as PNG files in LevelScreenshots/ beside the tests for a person to look at.

#include "Core/Math/MathUtility.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"
#include "Render/ViewportRenderer.h"
#include "Support/ScreenshotCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;

FRegionColor Region(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	return MeanRegionColor(Pixels, Width, Height, X0, Y0, X1, Y1);
}

class LevelScreenshotTest : public FLevelGeneratorTest
{
protected:
	static void SetUpTestSuite() { Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height)); }
	static void TearDownTestSuite() { Renderer.reset(); }

	void SetUp() override
	{
		ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
		FAssetLoader::SetContentDirOverride(FString((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string().c_str()));
		FLevelGeneratorTest::SetUp();
	}
	void TearDown() override
	{
		FScreenshotRequest::Reset();
		FLevelGeneratorTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	// Builds the level of the shipped theme around its start room and takes a picture from EyeHeight above the ground
	// at that room's centre, looking along Yaw; the picture is also written to LevelScreenshots/<Name>.png.
	TArray<FColor> Shoot(const TCHAR* ThemePath, const char* Name, double Yaw, double Pitch = 0.0, double EyeHeight = 170.0)
	{
		const FSceneView View = StartLevel(ThemePath, Name, Yaw, Pitch, EyeHeight);
		return View.Size.X == 0 ? TArray<FColor>() : Capture(View, Name);
	}

	// The level of the shipped theme built around its start room, and the view from EyeHeight above the ground at that
	// room's centre along Yaw (of no size when the theme does not load).
	FSceneView StartLevel(const TCHAR* ThemePath, const char* Name, double Yaw, double Pitch = 0.0, double EyeHeight = 170.0)
	{
		UOstrelLevelTheme* Shipped = LoadObject<UOstrelLevelTheme>(nullptr, ThemePath);
		EXPECT_NE(Shipped, nullptr) << Name;
		if (!Shipped)
		{
			FSceneView None;
			None.Size = FIntPoint(0, 0);
			return None;
		}
		Generator->CurrentTheme = Shipped;
		Generator->RenderRadius = 4;
		// The world's seed is drawn at the start of play: a fixed one gives the same rooms every run.
		FMath::RandInit(20261231);
		StartPlay();
		const int32 X = Generator->GetActiveStartGridX();
		const int32 Y = Generator->GetActiveStartGridY();
		const FVector Centre = Generator->GetCellWorldLocation(X, Y) + FVector(Generator->RoomSize / 2.0, Generator->RoomSize / 2.0, 0.0);
		Generator->RegisterPlayerPawn(SpawnPawnAt(Centre + FVector(0.0, 0.0, 90.0)));
		for (int32 Frame = 0; Frame < 200; ++Frame)
		{
			Generator->Tick(0.1f);
		}
		EXPECT_TRUE(Generator->IsRoomLoaded(X, Y)) << Name;

		// Eye height above whatever ground the start cell has (outdoor levels raise it with their terrain).
		FVector Ground = Centre;
		FHitResult Hit;
		const FVector Above = Centre + FVector(0.0, 0.0, 100000.0);
		if (World->LineTraceSingleByChannel(Hit, Above, Centre - FVector(0.0, 0.0, 100000.0), ECC_WorldStatic) && Hit.ImpactPoint.Z > Centre.Z)
		{
			Ground.Z = Hit.ImpactPoint.Z;
		}
		FSceneView View;
		View.Location = Ground + FVector(0.0, 0.0, EyeHeight);
		View.Rotation = FRotator(Pitch, Yaw, 0.0);
		View.FOVDegrees = 90.0f;
		View.Size = FIntPoint(Width, Height);
		return View;
	}

	TArray<FColor> Capture(const FSceneView& View, const char* Name)
	{
		const TArray<FColor> Pixels = CaptureFrame(*Renderer, World, View);
		EXPECT_EQ(Pixels.Num(), Width * Height) << Name;
		SaveScreenshotPng(Pixels, Width, Height, FString(TEXT("LevelScreenshots/")) + FString(Name) + TEXT(".png"));
		return Pixels;
	}

	FScopedOstrelSettings Scoped;
	static std::unique_ptr<FViewportRenderer> Renderer;
};

std::unique_ptr<FViewportRenderer> LevelScreenshotTest::Renderer;

TEST_F(LevelScreenshotTest, Level0IsAWarmYellowOfficeUnderBrightCeilingLights)
{
	const TArray<FColor> Pixels = Shoot(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), "Level0", 0.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FRegionColor Whole = Region(Pixels, 0.0, 0.0, 1.0, 1.0);
	const FRegionColor Ceiling = Region(Pixels, 0.25, 0.0, 0.75, 0.25);
	const FRegionColor Walls = Region(Pixels, 0.0, 0.42, 1.0, 0.52);
	const FRegionColor Floor = Region(Pixels, 0.25, 0.75, 0.75, 1.0);
	EXPECT_GT(Whole.Luma(), 60.0) << "not black";
	EXPECT_GT(Ceiling.Luma(), 110.0) << "the lit ceiling";
	// The mono-yellow of Level 0: red and green well above blue on the ceiling, the walls and the carpet.
	for (const FRegionColor& Part : {Ceiling, Walls, Floor})
	{
		EXPECT_GT(Part.R - Part.B, 30.0);
		EXPECT_GT(Part.G - Part.B, 25.0);
	}
	EXPECT_GT(Floor.R - Floor.B, 60.0) << "the yellow carpet";

	// Past the rooms that stream in, the far ceiling and walls keep a lit look: no black band marks the edge of the
	// streamed area at the horizon, to the side (far room walls) or at the corridor's end (the distant maze walls).
	for (const FRegionColor& Far : {Region(Pixels, 0.2, 0.43, 0.32, 0.455), Region(Pixels, 0.47, 0.48, 0.52, 0.53)})
	{
		EXPECT_GT(Far.Luma(), 40.0) << Far.R << " " << Far.G << " " << Far.B;
	}
}

TEST_F(LevelScreenshotTest, AStalkerOnLevel0ShowsWhereItStands)
{
	const FSceneView View = StartLevel(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), "StalkerOnLevel0", 0.0);
	ASSERT_EQ(View.Size.X, Width);
	// The level's own entity, 4 m ahead on the carpet, facing the viewer.
	UClass* StalkerClass = StaticLoadClass(AOstrelStalker::StaticClass(), nullptr, TEXT("/Game/Blueprints/Level0/BP_OstrelStalker.BP_OstrelStalker_C"));
	ASSERT_NE(StalkerClass, nullptr);
	FHitResult Floor;
	const FVector Ahead = View.Location + FVector(400.0, 0.0, 0.0);
	ASSERT_TRUE(World->LineTraceSingleByChannel(Floor, Ahead, Ahead - FVector(0.0, 0.0, 1000.0), ECC_WorldStatic)) << "a floor ahead";
	AActor* Stalker = World->SpawnActor(StalkerClass, Floor.ImpactPoint + FVector(0.0, 0.0, 90.0), FRotator(0.0, 180.0, 0.0));
	ASSERT_NE(Stalker, nullptr);
	const USkeletalMeshComponent* Body = Cast<AOstrelStalker>(Stalker)->GetMesh();
	ASSERT_NE(Body, nullptr);

	// Its body fills the middle of the picture, where it stands; without it the corridor behind shows there.
	const TArray<FColor> Seen = Capture(View, "StalkerOnLevel0");
	Stalker->SetActorHiddenInGame(true);
	const TArray<FColor> Empty = CaptureFrame(*Renderer, World, View);
	ASSERT_EQ(Seen.Num(), Width * Height);
	ASSERT_EQ(Empty.Num(), Width * Height);
	const auto Difference = [](const FRegionColor& A, const FRegionColor& B) {
		return FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
	};
	// A body, not a bar along its bones: its chest shows on both sides of its middle.
	for (const double X : {0.488, 0.506})
	{
		EXPECT_GT(Difference(Region(Seen, X, 0.5, X + 0.006, 0.54), Region(Empty, X, 0.5, X + 0.006, 0.54)), 30.0) << "the stalker is seen at " << X;
	}
	EXPECT_LT(Difference(Region(Seen, 0.0, 0.0, 0.2, 1.0), Region(Empty, 0.0, 0.0, 0.2, 1.0)), 10.0) << "only where it stands";
}

TEST_F(LevelScreenshotTest, PoolroomsAreCoolWhiteTileUnderAGlowingCeiling)
{
	const TArray<FColor> Pixels = Shoot(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"), "Poolrooms", 0.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FRegionColor Whole = Region(Pixels, 0.0, 0.0, 1.0, 1.0);
	const FRegionColor Ceiling = Region(Pixels, 0.0, 0.0, 1.0, 0.2);
	const FRegionColor Floor = Region(Pixels, 0.25, 0.75, 0.75, 1.0);
	EXPECT_GT(Whole.Luma(), 60.0) << "not black";
	EXPECT_GT(Ceiling.Luma(), 170.0) << "the glowing tiled ceiling";
	// White and pale cyan tile: never warm, blue at least as strong as red everywhere.
	for (const FRegionColor& Part : {Ceiling, Floor, Whole})
	{
		EXPECT_GE(Part.B, Part.R);
		EXPECT_LT(Part.R - Part.B, 1.0);
	}
	EXPECT_LT(Floor.Luma(), Ceiling.Luma() - 60.0) << "the tiles below lie in the light from above";
}

TEST_F(LevelScreenshotTest, Level94IsOpenUnderABlueSky)
{
	const TArray<FColor> Pixels =
		Shoot(TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain"), "Level94", 0.0, -10.0, 3000.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FRegionColor Sky = Region(Pixels, 0.0, 0.0, 1.0, 0.2);
	const FRegionColor Horizon = Region(Pixels, 0.0, 0.4, 1.0, 0.48);
	const FRegionColor Ground = Region(Pixels, 0.0, 0.8, 1.0, 1.0);
	EXPECT_GT(Sky.Luma(), 100.0) << "a daylight sky, not black";
	EXPECT_GT(Sky.B - Sky.R, 30.0) << "blue overhead";
	EXPECT_GT(Horizon.Luma(), Sky.Luma()) << "the sky pales toward the horizon";
	EXPECT_GT(Ground.Luma(), 60.0) << "the open ground in daylight";
}
} // namespace
