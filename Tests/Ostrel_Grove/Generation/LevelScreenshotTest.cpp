// Full-size headless screenshots of the shipped levels, as the game's generator builds them from their themes, seen
// from a fixed standing viewpoint in the start room: each is lit, not black, and looks like its level in the colours
// of its regions. The pictures are kept as PNG files in LevelScreenshots/ beside the tests for a person to look at.

#include "Core/FileHelper.h"
#include "Core/Math/MathUtility.h"
#include "CoreUObject/AssetLoader.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"
#include "Render/ImageUtils.h"
#include "Render/ViewportRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;

// Mean colour of a part of an image, in 0..255 per channel.
struct FMeanColor
{
	double R = 0.0;
	double G = 0.0;
	double B = 0.0;
	double Luma() const { return 0.2126 * R + 0.7152 * G + 0.0722 * B; }
};

// The part [X0, X1) x [Y0, Y1) of the image, in fractions of its width and height.
FMeanColor Region(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	FMeanColor Mean;
	int64 Count = 0;
	for (int32 Y = static_cast<int32>(Y0 * Height); Y < static_cast<int32>(Y1 * Height); ++Y)
	{
		for (int32 X = static_cast<int32>(X0 * Width); X < static_cast<int32>(X1 * Width); ++X)
		{
			const FColor& Pixel = Pixels[Y * Width + X];
			Mean.R += Pixel.R;
			Mean.G += Pixel.G;
			Mean.B += Pixel.B;
			++Count;
		}
	}
	if (Count > 0)
	{
		Mean.R /= Count;
		Mean.G /= Count;
		Mean.B /= Count;
	}
	return Mean;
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

	// Builds the level of the shipped theme around its start room and takes a picture standing in that room's centre,
	// looking along Yaw; the picture is also written to LevelScreenshots/<Name>.png.
	TArray<FColor> Shoot(const TCHAR* ThemePath, const char* Name, double Yaw, double Pitch = 0.0)
	{
		UOstrelLevelTheme* Shipped = LoadObject<UOstrelLevelTheme>(nullptr, ThemePath);
		EXPECT_NE(Shipped, nullptr) << Name;
		if (!Shipped)
		{
			return {};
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

		FSceneView View;
		View.Location = Centre + FVector(0.0, 0.0, 170.0);
		View.Rotation = FRotator(Pitch, Yaw, 0.0);
		View.FOVDegrees = 90.0f;
		View.Size = FIntPoint(Width, Height);
		TArray<FColor> Pixels;
		const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
			[&Pixels](int32, int32, const TArray<FColor>& Captured) { Pixels = Captured; });
		FScreenshotRequest::RequestScreenshot(TEXT("level"), false, false);
		Renderer->RenderFrame(World, View);
		UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
		EXPECT_EQ(Pixels.Num(), Width * Height) << Name;
		Keep(Name, Pixels);
		return Pixels;
	}

	static void Keep(const char* Name, const TArray<FColor>& Pixels)
	{
		TArray<uint8> Png;
		std::filesystem::create_directories("LevelScreenshots");
		if (Pixels.Num() == Width * Height && FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png))
		{
			FFileHelper::SaveArrayToFile(Png, *FString((std::filesystem::path("LevelScreenshots") / (std::string(Name) + ".png")).string().c_str()));
		}
	}

	FScopedOstrelSettings Scoped;
	static std::unique_ptr<FViewportRenderer> Renderer;
};

std::unique_ptr<FViewportRenderer> LevelScreenshotTest::Renderer;

TEST_F(LevelScreenshotTest, Level0IsAWarmYellowOfficeUnderBrightCeilingLights)
{
	const TArray<FColor> Pixels = Shoot(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), "Level0", 0.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FMeanColor Whole = Region(Pixels, 0.0, 0.0, 1.0, 1.0);
	const FMeanColor Ceiling = Region(Pixels, 0.25, 0.0, 0.75, 0.25);
	const FMeanColor Walls = Region(Pixels, 0.0, 0.42, 1.0, 0.52);
	const FMeanColor Floor = Region(Pixels, 0.25, 0.75, 0.75, 1.0);
	EXPECT_GT(Whole.Luma(), 60.0) << "not black";
	EXPECT_GT(Ceiling.Luma(), 110.0) << "the lit ceiling";
	// The mono-yellow of Level 0: red and green well above blue on the ceiling, the walls and the carpet.
	for (const FMeanColor& Part : {Ceiling, Walls, Floor})
	{
		EXPECT_GT(Part.R - Part.B, 30.0);
		EXPECT_GT(Part.G - Part.B, 25.0);
	}
	EXPECT_GT(Floor.R - Floor.B, 60.0) << "the yellow carpet";
}

TEST_F(LevelScreenshotTest, PoolroomsAreCoolWhiteTileUnderAGlowingCeiling)
{
	const TArray<FColor> Pixels = Shoot(TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"), "Poolrooms", 0.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FMeanColor Whole = Region(Pixels, 0.0, 0.0, 1.0, 1.0);
	const FMeanColor Ceiling = Region(Pixels, 0.0, 0.0, 1.0, 0.2);
	const FMeanColor Floor = Region(Pixels, 0.25, 0.75, 0.75, 1.0);
	EXPECT_GT(Whole.Luma(), 60.0) << "not black";
	EXPECT_GT(Ceiling.Luma(), 170.0) << "the glowing tiled ceiling";
	// White and pale cyan tile: never warm, blue at least as strong as red everywhere.
	for (const FMeanColor& Part : {Ceiling, Floor, Whole})
	{
		EXPECT_GE(Part.B, Part.R);
		EXPECT_LT(Part.R - Part.B, 1.0);
	}
	EXPECT_LT(Floor.Luma(), Ceiling.Luma() - 60.0) << "the tiles below lie in the light from above";
}

TEST_F(LevelScreenshotTest, Level94IsOpenUnderABlueSky)
{
	const TArray<FColor> Pixels =
		Shoot(TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain"), "Level94", 0.0);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	const FMeanColor Sky = Region(Pixels, 0.0, 0.0, 1.0, 0.2);
	const FMeanColor Horizon = Region(Pixels, 0.0, 0.4, 1.0, 0.48);
	const FMeanColor Ground = Region(Pixels, 0.0, 0.8, 1.0, 1.0);
	EXPECT_GT(Sky.Luma(), 100.0) << "a daylight sky, not black";
	EXPECT_GT(Sky.B - Sky.R, 30.0) << "blue overhead";
	EXPECT_GT(Horizon.Luma(), Sky.Luma()) << "the sky pales toward the horizon";
	EXPECT_GT(Ground.Luma(), 60.0) << "the open ground in daylight";
}
} // namespace
