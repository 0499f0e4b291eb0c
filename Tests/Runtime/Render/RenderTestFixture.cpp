/*
 * Gives render tests one renderer per suite and a new world per test. The suite's set-up makes the
 * renderer, SetUp checks it and creates the world, and Capture draws that world and returns pixels
 * for Region to average. Tear-down goes the other way, so a world is destroyed before the renderer
 * that drew it.
 */
#include "Runtime/Render/RenderTestFixture.h"

#include "Core/ConsoleManager.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/GarbageCollection.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/World/World.h"
#include "Runtime/Core/ProjectConfigEnvironment.h"

#include <filesystem>

namespace
{
// Registered during static initialisation, so it is in place before the tests run; GoogleTest owns
// and deletes the object.
[[maybe_unused]] ::testing::Environment* const Environment =
	::testing::AddGlobalTestEnvironment(new PlatformTest::FProjectConfigEnvironment);
} // namespace

FScopedRenderSetting::FScopedRenderSetting(const TCHAR* Name, const TCHAR* Value)
	: Variable(IConsoleManager::Get().FindConsoleVariable(Name))
{
	EXPECT_NE(Variable, nullptr) << "no console variable " << FString(Name).ToUtf8();
	if (Variable)
	{
		// Must be read before the Set below; kept as text so the destructor can set it back the
		// same way.
		Previous = Variable->GetString();
		Variable->Set(Value);
	}
}

FScopedRenderSetting::~FScopedRenderSetting()
{
	if (Variable)
	{
		Variable->Set(*Previous);
	}
}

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
	// A failure here skips the test body but not TearDown, which therefore checks World for null.
	ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
	const std::filesystem::path Root(OSTREL_PROJECT_DIR);
	FAssetLoader::SetContentDirOverride(FString((Root / "Content").string().c_str()));
	World = UWorld::CreateWorld(EWorldType::Game, false);
	ASSERT_NE(World, nullptr);
}

void FRenderWorldTest::TearDown()
{
	// Drops a request a failed test left pending, which the next test's frame could otherwise pick
	// up.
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
	// FRotator takes pitch first, unlike this function's own parameters.
	View.Rotation = FRotator(Pitch, Yaw, 0.0);
	View.FOVDegrees = 90.0f;
	View.Size = FIntPoint(Width, Height);
	return View;
}

TArray<FColor> FRenderWorldTest::Capture(const FSceneView& View, FRenderStats* OutStats)
{
	const TArray<FColor> Pixels = CaptureFrame(*Renderer, World, View, nullptr, OutStats);
	// 480 x 270 gives 129600 pixels.
	EXPECT_EQ(Pixels.Num(), Width * Height);
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	return Pixels;
}

FRegionColor FRenderWorldTest::Region(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	return MeanRegionColor(Pixels, Width, Height, X0, Y0, X1, Y1);
}
