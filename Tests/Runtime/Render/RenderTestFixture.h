#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/String.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Render/SceneView.h"
#include "Render/ViewportRenderer.h"
#include "Support/RenderTestRooms.h"
#include "Support/ScreenshotCapture.h"

#include <gtest/gtest.h>

#include <memory>

class UWorld;

// A console variable set for one test's scope (a quality level, a feature's switch), put back as it was after.
class FScopedRenderSetting
{
public:
	FScopedRenderSetting(const TCHAR* Name, const TCHAR* Value);
	~FScopedRenderSetting();
	FScopedRenderSetting(const FScopedRenderSetting&) = delete;
	FScopedRenderSetting& operator=(const FScopedRenderSetting&) = delete;

private:
	class IConsoleVariable* Variable = nullptr;
	FString Previous;
};

// A component of its own actor at a place in the world, registered.
template <typename T>
T* AddWorldComponent(UWorld* World, const FVector& Location = FVector::ZeroVector, const FRotator& Rotation = FRotator::ZeroRotator)
{
	AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), Location, Rotation);
	T* Component = NewObject<T>(Owner);
	Component->SetRelativeLocation_Direct(Location);
	Component->SetRelativeRotation_Direct(Rotation);
	Owner->SetRootComponent(Component);
	Component->RegisterComponent();
	return Component;
}

// A private world of test rooms and one headless renderer shared by the suite (a context costs a few hundred
// milliseconds to make).
class FRenderWorldTest : public ::testing::Test
{
protected:
	static constexpr int32 Width = 480;
	static constexpr int32 Height = 270;

	static void SetUpTestSuite();
	static void TearDownTestSuite();
	void SetUp() override;
	void TearDown() override;

	// A view from standing height at Location looking along Yaw (degrees, 0 along +X), Pitch up.
	static FSceneView MakeView(const FVector& Location, double Yaw, double Pitch = 0.0);
	// Standing in the first room's south-west corner, looking across it to the far corner.
	static FSceneView CornerView() { return MakeView(FRenderTestRooms::RoomCenter(0, 0) + FVector(-300.0, -300.0, 170.0), 45.0); }
	// Renders a frame and reads the pixels back through a screenshot listener.
	TArray<FColor> Capture(const FSceneView& View, FRenderStats* OutStats = nullptr);
	// Mean colour of the part [X0, X1) x [Y0, Y1) of the image, in fractions of its width and height.
	static FRegionColor Region(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1);

	static std::unique_ptr<FViewportRenderer> Renderer;
	UWorld* World = nullptr;
	FRenderTestRooms Rooms;
};
