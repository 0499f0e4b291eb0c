// The exposure review's progress through its four requested ranges, and what each review writes down.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportExposureReview.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/PostProcessComponent.h"
#include "Engine/Rendering/SceneView.h"

#include <gtest/gtest.h>

namespace
{
using EAction = FNetworkViewportExposureReview::EAction;
using FRange = FNetworkViewportExposureReview::FRange;

// None of the four requested ranges equals this one, so finding it on the component proves that
// the theme's range was put back.
const FRange ThemeRange{2.0f, 4.0f};

// Updates the review every Step seconds until it asks for something other than waiting; the number of updates it took.
int32 UpdateUntilAction(FNetworkViewportExposureReview& Review, UPostProcessComponent& Component, double& Now, double Step,
	bool bScreenshotExists, EAction& OutAction)
{
	// The bound turns a review that never acts into a result of -1 instead of a test that hangs.
	for (int32 Updates = 1; Updates <= 10000; ++Updates)
	{
		OutAction = Review.Advance(Component, ThemeRange, Now, bScreenshotExists);
		// Time moves on after the update, so update n sees the start time plus (n - 1) steps, and
		// the first one sees no time passed.
		Now += Step;
		if (OutAction != EAction::Wait)
		{
			return Updates;
		}
	}
	return -1;
}

// The override flags are checked along with the values, because post-process blending ignores a
// setting whose flag is off.
void ExpectRange(const UPostProcessComponent& Component, const FRange& Range)
{
	EXPECT_TRUE(Component.Settings.bOverride_AutoExposureMinBrightness && Component.Settings.bOverride_AutoExposureMaxBrightness);
	EXPECT_EQ(Component.Settings.AutoExposureMinBrightness, Range.Min);
	EXPECT_EQ(Component.Settings.AutoExposureMaxBrightness, Range.Max);
}
} // namespace

TEST(OstrelNetworkViewportExposureReviewTest, EachRangeSettlesSixtyUpdatesAndFourSecondsBeforeItsCapture)
{
	// Fast frames wait for the four seconds, slow ones for the sixty updates.
	const struct
	{
		double Step;
		// At 0.0625 s the 60th update is only 3.6875 s in, and the 65th is the first to reach 64 *
		// 0.0625 = 4 s, a step that adds up without rounding. At 0.1 s the 60th update is already
		// 5.9 s in, so the count decides.
		int32 Expected;
	} Cases[] = {{0.0625, 65}, {0.1, 60}, {0.5, 60}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Step);
		UPostProcessComponent* Component = NewObject<UPostProcessComponent>();
		FNetworkViewportExposureReview Review;
		// The clock starts far from zero, so a wait measured from zero instead of from the first
		// update would end too early and fail the count.
		double Now = 1000.0;
		EAction Action = EAction::Wait;
		EXPECT_EQ(UpdateUntilAction(Review, *Component, Now, Case.Step, false, Action), Case.Expected);
		EXPECT_EQ(Action, EAction::Capture);
		EXPECT_EQ(Review.GetReviewNumber(), 0);
		ExpectRange(*Component, {-6.0f, -3.0f});
	}
}

TEST(OstrelNetworkViewportExposureReviewTest, WalksTheFourRangesOnEachScreenshotAndPutsTheThemesRangeBack)
{
	UPostProcessComponent* Component = NewObject<UPostProcessComponent>();
	FNetworkViewportExposureReview Review;
	double Now = 50.0;
	const FRange Requested[] = {{-6.0f, -3.0f}, {-4.0f, -4.0f}, {-2.0f, -2.0f}, {0.0f, 0.0f}};
	for (int32 Number = 0; Number < FNetworkViewportExposureReview::ReviewCount; ++Number)
	{
		SCOPED_TRACE(Number);
		EAction Action = EAction::Wait;
		// From the second pass on, the first update here reports the previous screenshot as
		// written, which moves the review to its next range. That range then has to settle afresh
		// before it asks for a capture.
		ASSERT_GT(UpdateUntilAction(Review, *Component, Now, 0.1, true, Action), 0);
		ASSERT_EQ(Action, EAction::Capture);
		EXPECT_EQ(Review.GetReviewNumber(), Number);
		EXPECT_EQ(FNetworkViewportExposureReview::GetRequestedRange(Number).Min, Requested[Number].Min);
		EXPECT_EQ(FNetworkViewportExposureReview::GetRequestedRange(Number).Max, Requested[Number].Max);
		ExpectRange(*Component, Requested[Number]);
		// The path is handed over after the capture is asked for; from then on the review waits
		// for that file rather than for time or updates.
		Review.SetPendingScreenshot(FString::Printf(TEXT("/coord/exposure-review-%d.png"), Number));

		// A screenshot that is never written keeps the review where it is.
		for (int32 Update = 0; Update < 300; ++Update)
		{
			// 300 updates a second apart are far past both settling limits, so only the missing
			// file can be holding the review back.
			ASSERT_EQ(Review.Advance(*Component, ThemeRange, Now += 1.0, false), EAction::Wait);
		}
		EXPECT_EQ(Review.GetReviewNumber(), Number);
		ExpectRange(*Component, Requested[Number]);
	}
	// The last screenshot on disk ends the review with the theme's range, and it stays ended.
	EXPECT_EQ(Review.Advance(*Component, ThemeRange, Now, true), EAction::Done);
	ExpectRange(*Component, ThemeRange);
	// A later update must neither start the ranges again nor take the theme's range off the
	// component.
	EXPECT_EQ(Review.Advance(*Component, ThemeRange, Now + 10.0, true), EAction::Done);
	ExpectRange(*Component, ThemeRange);
}

TEST(OstrelNetworkViewportExposureReviewTest, AReportHoldsTheViewsFinalExposureOnlyWhenThereIsAView)
{
	UPostProcessComponent* Component = NewObject<UPostProcessComponent>();
	// Half weight and a disabled component differ from the usual full weight and enabled state, so
	// the report has to read them from the component.
	Component->SetBlendWeight(0.5f);
	Component->SetEnabled(false);
	const FRange Requested{-4.0f, -4.0f};

	// Without a view the final_ fields are left out altogether, not written as zeros, while the
	// request and the component are still reported.
	const TSharedRef<FJsonObject> Blind = FNetworkViewportExposureReview::BuildReport(nullptr, Requested, *Component);
	TArray<FString> Keys;
	for (const auto& Pair : Blind->Values)
	{
		Keys.Add(Pair.Key);
	}
	// The arrays are compared whole, so an added, missing or reordered field fails.
	EXPECT_EQ(Keys, (TArray<FString>{TEXT("requested_min_ev"), TEXT("requested_max_ev"), TEXT("component_weight"), TEXT("component_enabled")}));
	EXPECT_EQ(Blind->GetNumberField(TEXT("requested_min_ev")), -4.0);
	EXPECT_EQ(Blind->GetNumberField(TEXT("component_weight")), 0.5);
	EXPECT_FALSE(Blind->GetBoolField(TEXT("component_enabled")));

	FSceneView View;
	View.FinalPostProcessSettings.AutoExposureMethod = AEM_Basic;
	View.FinalPostProcessSettings.AutoExposureMinBrightness = -4.0f;
	// The view's maximum is -3.5 where -4 was requested, so a report that copied the request into
	// the final fields would be caught.
	View.FinalPostProcessSettings.AutoExposureMaxBrightness = -3.5f;
	View.FinalPostProcessSettings.AutoExposureBias = 0.25f;
	View.FinalPostProcessSettings.ColorGamma = FVector4(1.0, 0.5, 2.0, 1.0);
	View.EngineShowFlags.EyeAdaptation = false;
	const TSharedRef<FJsonObject> Seen = FNetworkViewportExposureReview::BuildReport(&View, Requested, *Component);
	Keys.Empty();
	for (const auto& Pair : Seen->Values)
	{
		Keys.Add(Pair.Key);
	}
	EXPECT_EQ(Keys, (TArray<FString>{TEXT("final_method"), TEXT("final_min_ev"), TEXT("final_max_ev"), TEXT("final_bias"),
						TEXT("final_gamma"), TEXT("final_gain"), TEXT("final_contrast"), TEXT("eye_adaptation_show_flag"),
						TEXT("requested_min_ev"), TEXT("requested_max_ev"), TEXT("component_weight"), TEXT("component_enabled")}));
	// The method is written as the enum's number, and AEM_Basic is 1.
	EXPECT_EQ(Seen->GetNumberField(TEXT("final_method")), 1.0);
	EXPECT_EQ(Seen->GetNumberField(TEXT("final_max_ev")), -3.5);
	EXPECT_EQ(Seen->GetNumberField(TEXT("final_bias")), 0.25);
	EXPECT_EQ(Seen->GetStringField(TEXT("final_gamma")), TEXT("X=1.000 Y=0.500 Z=2.000 W=1.000"));
	// The gain was never set on the view, so this is its default of ones, printed with three
	// decimals like the gamma.
	EXPECT_EQ(Seen->GetStringField(TEXT("final_gain")), TEXT("X=1.000 Y=1.000 Z=1.000 W=1.000"));
	EXPECT_FALSE(Seen->GetBoolField(TEXT("eye_adaptation_show_flag")));
}
