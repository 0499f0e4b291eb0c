#include "Runtime/Render/RenderTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/World/World.h"
#include "Runtime/Core/ProjectConfigEnvironment.h"

#include <filesystem>

namespace
{
[[maybe_unused]] ::testing::Environment* const Environment =
	::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment);
} // namespace

std::unique_ptr<FViewportRenderer> FRenderWorldTest::Renderer;

void FRenderWorldTest::SetUpTestSuite()
{
	Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height));
}

void FRenderWorldTest::TearDownTestSuite()
{
	Renderer.reset();
}

void FRenderWorldTest::SetUp()
{
	ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
	const std::filesystem::path Root(OSTREL_PROJECT_DIR);
	FAssetLoader::SetContentDirOverride(FString((Root / "Content").string().c_str()));
	World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
}

void FRenderWorldTest::TearDown()
{
	FScreenshotRequest::Reset();
	if (World)
	{
		World->DestroyWorld(false);
		World = nullptr;
	}
	CollectGarbage();
	FAssetLoader::SetContentDirOverride(FString());
}

FSceneView FRenderWorldTest::MakeView(const FVector& Location, double Yaw, double Pitch)
{
	FSceneView View;
	View.Location = Location;
	View.Rotation = FRotator(Pitch, Yaw, 0.0);
	View.FOVDegrees = 90.0f;
	View.Size = FIntPoint(Width, Height);
	return View;
}

TArray<FColor> FRenderWorldTest::Capture(const FSceneView& View, FRenderStats* OutStats)
{
	TArray<FColor> Pixels;
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
		[&Pixels](int32 CapturedWidth, int32 CapturedHeight, const TArray<FColor>& Captured) {
			EXPECT_EQ(CapturedWidth, Width);
			EXPECT_EQ(CapturedHeight, Height);
			Pixels = Captured;
		});
	FScreenshotRequest::RequestScreenshot(TEXT("capture"), false, false);
	const FRenderStats Stats = Renderer->RenderFrame(World, View);
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
	if (OutStats)
	{
		*OutStats = Stats;
	}
	EXPECT_EQ(Pixels.Num(), Width * Height);
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	return Pixels;
}

FRegionColor FRenderWorldTest::Region(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	FRegionColor Mean;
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
