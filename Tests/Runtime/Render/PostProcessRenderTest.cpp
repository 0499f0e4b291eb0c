// The image effects over lit test rooms, each against the same picture with it off: bloom around the bright ceiling
// fixture, film grain that changes between frames of a still scene, motion blur that smears a turning camera only, and
// edge smoothing; each follows its setting and quality level.

#include "Runtime/Render/RenderTestFixture.h"

#include "Core/Math/MathUtility.h"

namespace
{
double Luma(const FColor& Pixel)
{
	return 0.2126 * Pixel.R + 0.7152 * Pixel.G + 0.0722 * Pixel.B;
}

// Pixels that step from their right-hand (and with bVertical, or lower) neighbour by more than Step in luma: hard,
// unsmoothed edges.
int32 CountHardSteps(const TArray<FColor>& Pixels, int32 Width, int32 Height, double Step, bool bVertical = true)
{
	int32 Count = 0;
	for (int32 Y = 0; Y + 1 < Height; ++Y)
	{
		for (int32 X = 0; X + 1 < Width; ++X)
		{
			const double Here = Luma(Pixels[Y * Width + X]);
			const bool bAcross = FMath::Abs(Here - Luma(Pixels[Y * Width + X + 1])) > Step;
			const bool bDown = bVertical && FMath::Abs(Here - Luma(Pixels[(Y + 1) * Width + X])) > Step;
			Count += bAcross || bDown ? 1 : 0;
		}
	}
	return Count;
}
} // namespace

class FPostProcessRenderTest : public FRenderWorldTest
{
protected:
	// The corner view with the camera's own post-process values laid over the world's.
	static FSceneView WithCameraPost(FSceneView View, const FPostProcessSettings& Settings)
	{
		View.CameraPostProcess = Settings;
		View.CameraPostProcessWeight = 1.0f;
		return View;
	}
	static FPostProcessSettings Bloom(float Intensity)
	{
		FPostProcessSettings Settings;
		Settings.bOverride_BloomIntensity = true;
		Settings.BloomIntensity = Intensity;
		return Settings;
	}
	static FPostProcessSettings Grain(float Intensity)
	{
		FPostProcessSettings Settings;
		Settings.bOverride_FilmGrainIntensity = true;
		Settings.FilmGrainIntensity = Intensity;
		return Settings;
	}
	// Looking up at the first room's glowing fixture from below one side of it.
	static FSceneView FixtureView() { return MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-250.0, 0.0, 120.0), 0.0, 35.0); }
};

TEST_F(FPostProcessRenderTest, BloomRaisesTheNeighbourhoodOfTheBrightFixtureAsItsQualityAllows)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	const TArray<FColor> Plain = Capture(WithCameraPost(FixtureView(), Bloom(0.0f)));
	ASSERT_EQ(Plain.Num(), Width * Height);
	// The fixture: the brightest pixel of the plain picture.
	int32 Brightest = 0;
	for (int32 Index = 1; Index < Plain.Num(); ++Index)
	{
		Brightest = Luma(Plain[Index]) > Luma(Plain[Brightest]) ? Index : Brightest;
	}
	ASSERT_GT(Luma(Plain[Brightest]), 200.0) << "the fixture glows";
	const int32 FixtureX = Brightest % Width;
	const int32 FixtureY = Brightest / Width;
	// Mean luma of the pixels around the fixture (within 60 pixels of its brightest) that are not already blown out,
	// and of the far corner from it.
	const auto Ring = [&](const TArray<FColor>& Pixels) {
		double Sum = 0.0;
		int32 Count = 0;
		for (int32 Y = FMath::Max(0, FixtureY - 60); Y < FMath::Min(Height, FixtureY + 61); ++Y)
		{
			for (int32 X = FMath::Max(0, FixtureX - 60); X < FMath::Min(Width, FixtureX + 61); ++X)
			{
				if (Luma(Plain[Y * Width + X]) < 230.0)
				{
					Sum += Luma(Pixels[Y * Width + X]);
					++Count;
				}
			}
		}
		return Count > 0 ? Sum / Count : 0.0;
	};
	const double FarX0 = FixtureX < Width / 2 ? 0.85 : 0.0;
	const double FarY0 = FixtureY < Height / 2 ? 0.85 : 0.0;

	const TArray<FColor> Bloomed = Capture(WithCameraPost(FixtureView(), Bloom(1.0f)));
	EXPECT_GT(Ring(Bloomed), Ring(Plain) + 4.0) << "the glow spreads around the fixture";
	const double FarChange = Region(Bloomed, FarX0, FarY0, FarX0 + 0.15, FarY0 + 0.15).Luma() - Region(Plain, FarX0, FarY0, FarX0 + 0.15, FarY0 + 0.15).Luma();
	EXPECT_LT(FarChange, Ring(Bloomed) - Ring(Plain)) << "far from it, less";
	{
		// Low post-processing draws no bloom.
		const FScopedRenderSetting Low(TEXT("sg.PostProcessQuality"), TEXT("0"));
		EXPECT_EQ(CountDifferentPixels(Capture(WithCameraPost(FixtureView(), Bloom(1.0f))), Plain), 0);
	}
	const TArray<FColor> Stronger = Capture(WithCameraPost(FixtureView(), Bloom(3.0f)));
	EXPECT_GT(Ring(Stronger), Ring(Bloomed) + 4.0) << "the intensity scales it";
}

TEST_F(FPostProcessRenderTest, GrainChangesPixelsBetweenFramesOfAStillSceneOnlyWhenOn)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	const FSceneView Still = WithCameraPost(CornerView(), Grain(0.0f));
	const TArray<FColor> First = Capture(Still);
	EXPECT_EQ(CountDifferentPixels(Capture(Still), First), 0) << "no grain: the same picture";

	const FSceneView Grainy = WithCameraPost(CornerView(), Grain(1.0f));
	const TArray<FColor> GrainFirst = Capture(Grainy);
	const TArray<FColor> GrainSecond = Capture(Grainy);
	EXPECT_GT(CountDifferentPixels(GrainFirst, GrainSecond), Width * Height / 4) << "new grain each frame";
	EXPECT_GT(CountDifferentPixels(GrainFirst, First), Width * Height / 4) << "grain over the picture";
	// Noise, not a shift: the picture's mean stays.
	EXPECT_NEAR(Region(GrainFirst, 0.0, 0.0, 1.0, 1.0).Luma(), Region(First, 0.0, 0.0, 1.0, 1.0).Luma(), 3.0);
}

TEST_F(FPostProcessRenderTest, MotionBlurSmearsATurningCameraAndNotAStillOne)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	const FScopedRenderSetting Blur(TEXT("r.MotionBlurQuality"), TEXT("3"));
	const auto At = [](double Yaw, float Seconds) {
		FSceneView View = CornerView();
		View.Rotation.Yaw = Yaw;
		View.TimeSeconds = Seconds;
		return View;
	};
	// The sharp picture: a frame long after the last, which has nothing to blur towards.
	const TArray<FColor> Sharp = Capture(At(50.0, 10.0f));
	// A still camera a frame later.
	const TArray<FColor> Still = Capture(At(50.0, 10.033f));
	EXPECT_EQ(CountDifferentPixels(Still, Sharp), 0) << "a still camera is not blurred";
	// Turning five degrees in a frame.
	Capture(At(45.0, 20.0f));
	const TArray<FColor> Turning = Capture(At(50.0, 20.033f));
	const int32 SharpSteps = CountHardSteps(Sharp, Width, Height, 12.0, false);
	ASSERT_GT(SharpSteps, 100) << "the rooms have edges across the view";
	EXPECT_LT(CountHardSteps(Turning, Width, Height, 12.0, false), SharpSteps / 2) << "the turn smears the picture sideways";
	EXPECT_NEAR(Region(Turning, 0.0, 0.0, 1.0, 1.0).Luma(), Region(Sharp, 0.0, 0.0, 1.0, 1.0).Luma(), 3.0);
	// Walking sideways half a metre in a frame smears the near walls more than the far rooms.
	FSceneView Stepping = At(50.0, 25.0f);
	Stepping.Location -= FRotator(0.0, 50.0, 0.0).Quaternion().GetRightVector() * 50.0;
	Capture(Stepping);
	const TArray<FColor> Walking = Capture(At(50.0, 25.033f));
	EXPECT_LT(CountHardSteps(Walking, Width, Height, 12.0, false), SharpSteps * 3 / 4) << "the step smears the picture too";
	{
		// Switched off (the settings' motion blur switch sets quality 0), the same turn is sharp.
		const FScopedRenderSetting Off(TEXT("r.MotionBlurQuality"), TEXT("0"));
		Capture(At(45.0, 30.0f));
		EXPECT_EQ(CountDifferentPixels(Capture(At(50.0, 30.033f)), Sharp), 0);
	}
	// And without a blur amount in the post-process values.
	FPostProcessSettings NoAmount;
	NoAmount.bOverride_MotionBlurAmount = true;
	NoAmount.MotionBlurAmount = 0.0f;
	FSceneView Before = At(45.0, 40.0f);
	FSceneView After = At(50.0, 40.033f);
	Before.CameraPostProcess = After.CameraPostProcess = NoAmount;
	Before.CameraPostProcessWeight = After.CameraPostProcessWeight = 1.0f;
	Capture(Before);
	EXPECT_EQ(CountDifferentPixels(Capture(After), Sharp), 0);
}

TEST_F(FPostProcessRenderTest, EdgeSmoothingSoftensHardEdgesByItsQuality)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	const FSceneView View = CornerView();
	TArray<FColor> Off;
	{
		const FScopedRenderSetting NoMethod(TEXT("r.AntiAliasingMethod"), TEXT("0"));
		Off = Capture(View);
	}
	{
		// Quality 0 smooths nothing either.
		const FScopedRenderSetting Lowest(TEXT("sg.AntiAliasingQuality"), TEXT("0"));
		EXPECT_EQ(CountDifferentPixels(Capture(View), Off), 0);
	}
	const int32 HardOff = CountHardSteps(Off, Width, Height, 40.0);
	ASSERT_GT(HardOff, 200) << "the rooms have hard edges to smooth";
	for (const TCHAR* Quality : {TEXT("1"), TEXT("3")})
	{
		const FScopedRenderSetting Level(TEXT("sg.AntiAliasingQuality"), Quality);
		const TArray<FColor> Smoothed = Capture(View);
		SCOPED_TRACE(FString(Quality).ToUtf8());
		EXPECT_LT(CountHardSteps(Smoothed, Width, Height, 40.0), HardOff * 0.85);
		// Only edges change: the picture's mean stays.
		EXPECT_NEAR(Region(Smoothed, 0.0, 0.0, 1.0, 1.0).Luma(), Region(Off, 0.0, 0.0, 1.0, 1.0).Luma(), 1.0);
	}
}
