// The exposure review of a probe client of the network viewport audit, on the second probe's route into Level !.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportExposureReview.h"

#include "Automation/AutomationTestBase.h"
#include "Core/FileManager.h"
#include "Core/Paths.h"
#include "Core/PlatformTime.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/Rendering/SceneView.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportAudit.h"
#include "Ostrel_Grove/Checks/OstrelNetworkViewportClientCommand.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace
{
namespace Audit = OstrelNetworkViewportAudit;

// The override flags are set along with the values, because post-process blending ignores a
// setting whose flag is off. Only the brightness limits change; exposure method and bias stay as
// they were.
void SetExposureRange(UPostProcessComponent& Component, const FNetworkViewportExposureReview::FRange& Range)
{
	FPostProcessSettings& Settings = Component.Settings;
	Settings.bOverride_AutoExposureMinBrightness = Settings.bOverride_AutoExposureMaxBrightness = true;
	Settings.AutoExposureMinBrightness = Range.Min;
	Settings.AutoExposureMaxBrightness = Range.Max;
}
} // namespace

FNetworkViewportExposureReview::FRange FNetworkViewportExposureReview::GetRequestedRange(int32 Review)
{
	// From a wide dark range to ever brighter pinned ones.
	static constexpr FRange Ranges[ReviewCount] = {{-6.0f, -3.0f}, {-4.0f, -4.0f}, {-2.0f, -2.0f}, {0.0f, 0.0f}};
	// Out-of-range reviews are clamped to the nearest end: -1 gives the first range and 7 the
	// last.
	return Ranges[Review < 0 ? 0 : (Review >= ReviewCount ? ReviewCount - 1 : Review)];
}

// The progress lives in three things: the review number, the settle start (0 meaning not started)
// and the pending path (empty meaning nothing awaited). One call can accept a screenshot and start
// the next range, but a capture is not asked for until the settling is over.
FNetworkViewportExposureReview::EAction FNetworkViewportExposureReview::Advance(
	UPostProcessComponent& Component, const FRange& ThemeRange, double Now, bool bPendingScreenshotExists)
{
	// Calls after the end leave the component alone, so the theme's range is put back just once.
	if (ReviewNumber >= ReviewCount)
	{
		return EAction::Done;
	}

	// The last review's screenshot on disk moves on to the next range, or ends the review with the theme's own.
	if (!PendingScreenshot.IsEmpty())
	{
		if (!bPendingScreenshotExists)
		{
			return EAction::Wait;
		}
		// These resets belong together: the empty path ends the waiting, and the zero start makes
		// the block below apply the next range in this same update.
		PendingScreenshot.Empty();
		++ReviewNumber;
		SettleStart = 0.0;
		if (ReviewNumber >= ReviewCount)
		{
			SetExposureRange(Component, ThemeRange);
			return EAction::Done;
		}
	}

	// Start the review's range.
	if (SettleStart == 0.0)
	{
		// The count restarts with the range, so updates spent on the previous one do not shorten
		// this settling. The starting update itself is counted as the first.
		SetExposureRange(Component, GetRequestedRange(ReviewNumber));
		SettleStart = Now;
		SettleUpdateCount = 0;
	}

	// Let the eyes adapt to it.
	++SettleUpdateCount;
	// Both limits must be met. At 30 updates a second, 60 updates pass in 2 seconds and the 4
	// seconds decide; at 10 a second the updates take about 6 seconds and decide instead.
	if (SettleUpdateCount < SettleUpdates || Now - SettleStart < SettleSeconds)
	{
		return EAction::Wait;
	}
	// Capture is returned again on each later update until a pending path is set, so the caller
	// must set one after handling it.
	return EAction::Capture;
}

TSharedRef<FJsonObject> FNetworkViewportExposureReview::BuildReport(
	const FSceneView* View, const FRange& Requested, const UPostProcessComponent& Component)
{
	TSharedRef<FJsonObject> Report = MakeShared<FJsonObject>();
	// Without a view the final fields are left out rather than written as zeros; the requested
	// range and the component's state are still reported.
	if (View)
	{
		const FPostProcessSettings& Final = View->FinalPostProcessSettings;
		Report->SetNumberField(TEXT("final_method"), static_cast<double>(Final.AutoExposureMethod.GetValue()));
		Report->SetNumberField(TEXT("final_min_ev"), Final.AutoExposureMinBrightness);
		Report->SetNumberField(TEXT("final_max_ev"), Final.AutoExposureMaxBrightness);
		Report->SetNumberField(TEXT("final_bias"), Final.AutoExposureBias);
		Report->SetStringField(TEXT("final_gamma"), Final.ColorGamma.ToString());
		Report->SetStringField(TEXT("final_gain"), Final.ColorGain.ToString());
		Report->SetStringField(TEXT("final_contrast"), Final.ColorContrast.ToString());
		Report->SetBoolField(TEXT("eye_adaptation_show_flag"), View->EngineShowFlags.EyeAdaptation);
	}
	Report->SetNumberField(TEXT("requested_min_ev"), Requested.Min);
	Report->SetNumberField(TEXT("requested_max_ev"), Requested.Max);
	Report->SetNumberField(TEXT("component_weight"), Component.BlendWeight);
	Report->SetBoolField(TEXT("component_enabled"), Component.bEnabled);
	return Report;
}

// Called once per update: false asks for another call and true ends the review. Advance makes the
// decision, and this method supplies the file check and does the capturing.
bool FNetworkViewportClientCommand::WriteExposureReview(UWorld* World, ULocalPlayer* LocalPlayer, AOstrelLevelGenerator* Generator)
{
	UPostProcessComponent* Atmosphere = Generator ? Generator->LevelPostProcess.Get() : nullptr;
	if (!Atmosphere)
	{
		// With no component to adjust there is nothing to wait for, so the error is recorded and
		// the step ends.
		Test.AddError(TEXT("Exposure review atmosphere unavailable"));
		return true;
	}
	FNetworkViewportExposureReview::FRange ThemeRange;
	if (const UOstrelLevelTheme* Theme = Generator->GetCurrentTheme())
	{
		ThemeRange = {Theme->AutoExposureMinBrightness, Theme->AutoExposureMaxBrightness};
	}
	// Pending refers to the review's own string, which Advance may empty, so the file check is
	// made beforehand and passed in as a plain flag.
	const FString& Pending = ExposureReview.GetPendingScreenshot();
	const bool bPendingExists = !Pending.IsEmpty() && IFileManager::Get().FileExists(*Pending);
	switch (ExposureReview.Advance(*Atmosphere, ThemeRange, FPlatformTime::Seconds(), bPendingExists))
	{
	case FNetworkViewportExposureReview::EAction::Done:
		return true;
	case FNetworkViewportExposureReview::EAction::Wait:
		return false;
	case FNetworkViewportExposureReview::EAction::Capture:
		break;
	}

	// A fresh view of the local player at the world's current times and with the viewport's show flags.
	const int32 Review = ExposureReview.GetReviewNumber();
	TOptional<FSceneView> View;
	if (LocalPlayer)
	{
		// The view is calculated with the flags the viewport uses, so the eye adaptation flag in
		// the report matches it; without a viewport client the default flags stand in.
		const FEngineShowFlags ShowFlags = LocalPlayer->ViewportClient ? LocalPlayer->ViewportClient->EngineShowFlags : FEngineShowFlags();
		FVector ViewLocation;
		FRotator ViewRotation;
		View = LocalPlayer->CalcSceneView(FSceneViewFamily::ForWorld(World, ShowFlags), ViewLocation, ViewRotation);
	}
	const TSharedRef<FJsonObject> Report = FNetworkViewportExposureReview::BuildReport(
		View.IsSet() ? &View.GetValue() : nullptr, FNetworkViewportExposureReview::GetRequestedRange(Review), *Atmosphere);
	// A failed write is recorded as a failed expectation, but the screenshot is still requested.
	Test.TestTrue(TEXT("Actual local-player final exposure diagnostics saved"),
		Audit::WriteReceipt(FString::Printf(TEXT("exposure-review-%d.json"), Review), Report));

	const FString Screenshot =
		FPaths::Combine(Audit::ResolveCoordinationDirectory(), FString::Printf(TEXT("exposure-review-%d.png"), Review));
	// The requested path is the one remembered, since later updates look for exactly that file.
	// The last review returns false here too, because the theme's range is put back only after its
	// screenshot exists.
	FScreenshotRequest::RequestScreenshot(Screenshot, false, false);
	ExposureReview.SetPendingScreenshot(Screenshot);
	return false;
}
