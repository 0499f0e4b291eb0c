// The look-response curves of the player: the stick's dead zone, frame-rate independence, sensitivity and the
// guards against non-finite input, and the mouse path's sensitivity and inversion.

#include "Automation/AutomationTest.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <limits>

// Calls only static functions of AOstrelPlayer, so it needs no world, pawn or settings object.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelControllerLookTest, "Ostrel.Foundation.ControllerLook",
	EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter)

bool FOstrelControllerLookTest::RunTest(const FString& Parameters)
{
	// For single calls; the summed turns below get 0.001, because up to 240 float additions gather
	// rounding error.
	constexpr float Tolerance = 0.0001f;

	// One second of stick input turns as far at every frame rate.
	for (const int32 Frames : {30, 60, 120, 240})
	{
		float Sum = 0.0f;
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			// The expected 41.454544 follows from rescaling the stick beyond the dead zone: (0.5 -
			// 0.12) / (1 - 0.12) = 0.4318, times 1.6 * 60 = 96 degrees a second at full stick.
			Sum += AOstrelPlayer::ComputeGamepadLookRate(0.5f, 1.0f / static_cast<float>(Frames), 1.6f, 1.0f, 0.12f);
		}
		TestEqual(TEXT("One second of stick input has the same rotation at every frame rate"), Sum, 41.454544f, 0.001f);
	}

	// Single calls, one second each.
	struct FCase
	{
		float Axis;
		float DeltaTime;
		float Rate;
		float Sensitivity;
		float DeadZone;
		float Expected;
		const TCHAR* Caption;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// Columns follow the order of FCase. At a rate of 1, full stick turns 60 degrees a second even
	// with a dead zone of 0.4, as (1 - 0.4) / (1 - 0.4) is 1. A stick exactly on the boundary
	// gives zero, and the NaN row expects a fallback dead zone that still swallows 0.05.
	const FCase Cases[] = {
		{0.19f, 1.0f, 1.0f, 1.0f, 0.2f, 0.0f, TEXT("Configured drift is suppressed")},
		{0.2f, 1.0f, 1.0f, 1.0f, 0.2f, 0.0f, TEXT("Boundary has no discontinuous turn")},
		{0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 30.0f, TEXT("Zero dead zone preserves half stick")},
		{1.0f, 1.0f, 1.0f, 1.0f, 0.4f, 60.0f, TEXT("Full stick retains full range")},
		{0.05f, 1.0f, 1.0f, 1.0f, NaN, 0.0f, TEXT("Nonfinite dead zone falls back safely")},
		{0.05f, 1.0f, 1.6f, 1.0f, 0.12f, 0.0f, TEXT("Stick drift stays below dead zone")},
		{1.0f, std::numeric_limits<float>::infinity(), 1.6f, 1.0f, 0.12f, 0.0f, TEXT("A stalled frame cannot introduce nonfinite rotation")},
		{1.0f, 1.0f, 1.6f, 2.0f, 0.12f, 192.0f, TEXT("User sensitivity scales look")},
		{-1.0f, 1.0f, 1.6f, 1.0f, 0.12f, -96.0f, TEXT("Negative raw input retains its sign")},
	};
	for (const FCase& Case : Cases)
	{
		TestEqual(Case.Caption, AOstrelPlayer::ComputeGamepadLookRate(Case.Axis, Case.DeltaTime, Case.Rate, Case.Sensitivity, Case.DeadZone),
			Case.Expected, Tolerance);
	}
	// Rescaled, this is 0.001 / 0.8 * 60 = 0.075 degrees. A curve that merely cut off below the
	// dead zone would jump straight to about 12.
	TestTrue(TEXT("Fine aiming immediately outside boundary remains small"),
		AOstrelPlayer::ComputeGamepadLookRate(0.201f, 1.0f, 1.0f, 1.0f, 0.2f) < 0.1f);

	// The mouse: measured motion times the sensitivity, no frame time.
	const FVector2D Scaled = AOstrelPlayer::ScaleLookInput(FVector2D(2.0, -3.0), 1.5f, false);
	TestTrue(TEXT("Mouse sensitivity scales measured motion without frame-time multiplication"),
		FMath::IsNearlyEqual(Scaled.X, 3.0, 0.001) && FMath::IsNearlyEqual(Scaled.Y, -4.5, 0.001));
	// Same motion as above, so only Y may differ: 4.5 instead of -4.5, with X still 3.
	const FVector2D Inverted = AOstrelPlayer::ScaleLookInput(FVector2D(2.0, -3.0), 1.5f, true);
	TestTrue(TEXT("Mouse inversion changes pitch only"), FMath::IsNearlyEqual(Inverted.X, 3.0, 0.001) && FMath::IsNearlyEqual(Inverted.Y, 4.5, 0.001));
	// One bad axis discards the whole sample: Y is a valid 1.0 here, yet it is expected to be zero
	// too.
	const FVector2D Corrupt = AOstrelPlayer::ScaleLookInput(FVector2D(std::numeric_limits<double>::quiet_NaN(), 1.0), 1.0f, false);
	TestTrue(TEXT("Corrupt mouse deltas cannot introduce nonfinite camera rotation"),
		FMath::IsNearlyEqual(Corrupt.X, 0.0, 0.0001) && FMath::IsNearlyEqual(Corrupt.Y, 0.0, 0.0001));
	return true;
}
