// The frame evidence's final view fields: what a fresh view of the local player finishes its frame with.

#include "Ostrel_Grove/Checks/OstrelNetworkViewportFinalView.h"

#include "Core/ConsoleManager.h"
#include "Core/Json/JsonObject.h"
#include "Engine/Rendering/SceneView.h"

#include <gtest/gtest.h>

TEST(OstrelNetworkViewportFinalViewTest, WritesTheViewsBlendedFinalSettingsInTheirOrder)
{
	// The variable belongs to the whole process, so its old text is kept and put back for the
	// tests that follow.
	IConsoleVariable* Method = IConsoleManager::Get().FindConsoleVariable(TEXT("r.AntiAliasingMethod"));
	ASSERT_NE(Method, nullptr);
	const FString PreviousMethod = Method->GetString();
	Method->Set(TEXT("2"));

	// The camera's settings at three quarters over the defaults: a choice is taken, a value moves that far.
	FSceneView View;
	FPostProcessSettings& Camera = View.CameraPostProcess;
	View.CameraPostProcessWeight = 0.75f;
	// A camera value counts only when its override flag is set, so each value below comes with its
	// flag.
	Camera.bOverride_ReflectionMethod = Camera.bOverride_LumenReflectionsScreenTraces = true;
	Camera.ReflectionMethod = EReflectionMethod::ScreenSpace;
	Camera.LumenReflectionsScreenTraces = false;
	Camera.bOverride_LumenReflectionQuality = Camera.bOverride_AutoExposureMethod = true;
	Camera.LumenReflectionQuality = 2.0f;
	Camera.AutoExposureMethod = AEM_Manual;
	Camera.bOverride_AutoExposureBias = Camera.bOverride_FilmGrainIntensity = Camera.bOverride_SceneColorTint = true;
	Camera.AutoExposureBias = -1.0f;
	Camera.FilmGrainIntensity = 0.4f;
	Camera.SceneColorTint = FLinearColor(0.2f, 1.0f, 1.0f, 1.0f);
	// Blending happens here, so the camera's settings and weight must be in place first; the
	// fields written later read the blended result.
	View.SetupFinalPostProcess(nullptr);
	// The variable is back to its old value before the fields are written, so the view must
	// already hold the method it was set up with.
	Method->Set(*PreviousMethod);

	FJsonObject Record;
	// A field already in the record must stay, and stay first, with the view's fields added after
	// it.
	Record.SetStringField(TEXT("pp_snapshot_kind"), TEXT("before"));
	OstrelNetworkViewportAudit::WriteFinalViewFields(Record, View);
	TArray<FString> Keys;
	for (const auto& Pair : Record.Values)
	{
		Keys.Add(Pair.Key);
	}
	const TArray<FString> Expected = {TEXT("pp_snapshot_kind"), TEXT("final_reflection_method"), TEXT("final_ssr_quality"),
		TEXT("final_ssr_intensity"), TEXT("final_lumen_quality"), TEXT("final_lumen_screen_traces"), TEXT("final_aa_method"),
		TEXT("final_exposure_method"), TEXT("final_exposure_min"), TEXT("final_exposure_max"), TEXT("final_exposure_bias"),
		TEXT("final_scene_tint"), TEXT("final_bloom"), TEXT("final_dof_focal_distance"), TEXT("final_film_grain")};
	EXPECT_EQ(Keys, Expected);

	// Choices are written as enum numbers and taken whole at this weight: screen space is 2, and
	// so is manual exposure below.
	EXPECT_EQ(Record.GetNumberField(TEXT("final_reflection_method")), 2.0);
	EXPECT_FALSE(Record.GetBoolField(TEXT("final_lumen_screen_traces")));
	// Three quarters of the way from the default 1 to the camera's 2 is 1.75. In the same way the
	// bias goes from 1 towards -1 and ends at -0.5, and the grain goes from 0 towards 0.4 and ends
	// at 0.3.
	EXPECT_FLOAT_EQ(Record.GetNumberField(TEXT("final_lumen_quality")), 1.75f);
	EXPECT_EQ(Record.GetNumberField(TEXT("final_aa_method")), 2.0);
	EXPECT_EQ(Record.GetNumberField(TEXT("final_exposure_method")), 2.0);
	EXPECT_FLOAT_EQ(Record.GetNumberField(TEXT("final_exposure_bias")), -0.5f);
	EXPECT_FLOAT_EQ(Record.GetNumberField(TEXT("final_exposure_min")), -2.0f);
	EXPECT_FLOAT_EQ(Record.GetNumberField(TEXT("final_film_grain")), 0.3f);
	// Red moves from 1 towards 0.2 and ends at 1 - 0.75 * 0.8 = 0.4; the other channels are 1 on
	// both sides and stay.
	EXPECT_EQ(Record.GetStringField(TEXT("final_scene_tint")), TEXT("(R=0.400000,G=1.000000,B=1.000000,A=1.000000)"));
	// The camera does not override bloom or the exposure minimum, so both keep their defaults
	// whatever the weight.
	EXPECT_FLOAT_EQ(Record.GetNumberField(TEXT("final_bloom")), 0.675f);
}
