#include "Runtime/Render/RenderTestFixture.h"

#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/GameFramework/PlayerController.h"

#include <cmath>

namespace
{
// The exposure of a frame whose adaptation range is pinned to one value: the scene's brightness does not matter.
double PinnedExposure(const FPostProcessSettings& Settings)
{
	return 0.18 / (std::exp2(Settings.AutoExposureMinBrightness) / 8.0) * std::exp2(Settings.AutoExposureBias - 1.0);
}
} // namespace

// What a check reads from the local player's fresh view is what the renderer finishes that view's frame with: the
// world's weighted post-process components and the camera's own settings blended the same way.
TEST_F(FRenderWorldTest, ThePlayersFreshViewCarriesTheFinalSettingsTheFrameIsDrawnWith)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	// A full-weight component pins the exposure range; one of half weight and higher priority moves it half way.
	UPostProcessComponent* Pinning = AddWorldComponent<UPostProcessComponent>(World);
	Pinning->Settings.bOverride_AutoExposureMinBrightness = Pinning->Settings.bOverride_AutoExposureMaxBrightness = true;
	Pinning->Settings.AutoExposureMinBrightness = Pinning->Settings.AutoExposureMaxBrightness = -4.0f;
	UPostProcessComponent* Weighted = AddWorldComponent<UPostProcessComponent>(World);
	Weighted->SetPriority(1.0f);
	Weighted->SetBlendWeight(0.5f);
	Weighted->Settings.bOverride_AutoExposureMinBrightness = Weighted->Settings.bOverride_AutoExposureMaxBrightness = true;
	Weighted->Settings.AutoExposureMinBrightness = Weighted->Settings.AutoExposureMaxBrightness = 0.0f;
	Weighted->Settings.bOverride_BloomIntensity = true;
	Weighted->Settings.BloomIntensity = 0.0f;

	// The camera's settings at half weight over them.
	const FSceneView Corner = CornerView();
	UCameraComponent* Lens = AddWorldComponent<UCameraComponent>(World, Corner.Location, Corner.Rotation);
	AActor* Eye = Lens->GetOwner();
	Lens->SetPostProcessBlendWeight(0.5f);
	Lens->PostProcessSettings.bOverride_AutoExposureBias = true;
	Lens->PostProcessSettings.AutoExposureBias = 3.0f;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_NE(Controller, nullptr);
	// The world of the suite is not started, so the controller has not made its camera manager yet.
	Controller->SpawnPlayerCameraManager();
	ASSERT_NE(Controller->PlayerCameraManager, nullptr);
	Controller->PlayerCameraManager->SetViewTarget(Eye);
	Controller->PlayerCameraManager->UpdateCamera(0.0f);

	ULocalPlayer* Player = NewObject<ULocalPlayer>();
	FVector ViewLocation;
	FRotator ViewRotation;
	FSceneViewFamily Family = FSceneViewFamily::ForWorld(World, FEngineShowFlags());
	EXPECT_FALSE(Player->CalcSceneView(Family, ViewLocation, ViewRotation).IsSet()) << "no controller, no view";

	UGameViewportClient* Viewport = NewObject<UGameViewportClient>();
	Viewport->SetViewportSize(FVector2D(Width, Height));
	Player->ViewportClient = Viewport;
	Player->PlayerController = Controller;
	const TOptional<FSceneView> View = Player->CalcSceneView(Family, ViewLocation, ViewRotation);
	ASSERT_TRUE(View.IsSet());
	const FPostProcessSettings& Final = View.GetValue().FinalPostProcessSettings;
	EXPECT_TRUE(ViewLocation.Equals(Corner.Location, 0.01));
	EXPECT_EQ(View.GetValue().Size, FIntPoint(Width, Height));
	EXPECT_FLOAT_EQ(Final.AutoExposureMinBrightness, -2.0f);
	EXPECT_FLOAT_EQ(Final.AutoExposureMaxBrightness, -2.0f);
	EXPECT_FLOAT_EQ(Final.AutoExposureBias, 2.0f);
	EXPECT_FLOAT_EQ(Final.BloomIntensity, 0.675f * 0.5f);

	FRenderStats Drawn;
	Capture(View.GetValue(), &Drawn);
	EXPECT_NEAR(Drawn.Exposure, PinnedExposure(Final), PinnedExposure(Final) * 1e-4);

	// The anti-aliasing method follows r.AntiAliasingMethod; without eye adaptation the frame keeps the bias alone.
	{
		const FScopedRenderSetting NoSmoothing(TEXT("r.AntiAliasingMethod"), TEXT("0"));
		Family.EngineShowFlags.EyeAdaptation = false;
		const TOptional<FSceneView> Fixed = Player->CalcSceneView(Family, ViewLocation, ViewRotation);
		ASSERT_TRUE(Fixed.IsSet());
		EXPECT_EQ(Fixed.GetValue().AntiAliasingMethod, AAM_None);
		EXPECT_FALSE(Fixed.GetValue().EngineShowFlags.EyeAdaptation);
		Capture(Fixed.GetValue(), &Drawn);
		EXPECT_NEAR(Drawn.Exposure, std::exp2(Final.AutoExposureBias - 1.0), 1e-4);
	}
	EXPECT_EQ(Player->CalcSceneView(Family, ViewLocation, ViewRotation).GetValue().AntiAliasingMethod, AAM_TSR);
}
