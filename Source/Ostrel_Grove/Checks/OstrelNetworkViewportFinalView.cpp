/*
 * Copies the reflection, anti-aliasing, exposure and grading values of a calculated scene view
 * into a JSON record that the caller owns and may already have filled.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportFinalView.h"

#include "Core/Json/JsonObject.h"
#include "Engine/Rendering/SceneView.h"

namespace OstrelNetworkViewportAudit
{
void WriteFinalViewFields(FJsonObject& Record, const FSceneView& View)
{
	const FPostProcessSettings& Final = View.FinalPostProcessSettings;
	// Enum choices are stored as their numeric values, so renumbering an enum changes what an old
	// record means.
	Record.SetNumberField(TEXT("final_reflection_method"), static_cast<double>(Final.ReflectionMethod));
	Record.SetNumberField(TEXT("final_ssr_quality"), Final.ScreenSpaceReflectionQuality);
	Record.SetNumberField(TEXT("final_ssr_intensity"), Final.ScreenSpaceReflectionIntensity);
	Record.SetNumberField(TEXT("final_lumen_quality"), Final.LumenReflectionQuality);
	Record.SetBoolField(TEXT("final_lumen_screen_traces"), Final.LumenReflectionsScreenTraces);
	Record.SetNumberField(TEXT("final_aa_method"), static_cast<double>(View.AntiAliasingMethod));
	// The exposure keys here differ from those of the exposure review, which writes final_method
	// and final_min_ev for the same settings; a reader of both must handle each set.
	Record.SetNumberField(TEXT("final_exposure_method"), static_cast<double>(Final.AutoExposureMethod.GetValue()));
	Record.SetNumberField(TEXT("final_exposure_min"), Final.AutoExposureMinBrightness);
	Record.SetNumberField(TEXT("final_exposure_max"), Final.AutoExposureMaxBrightness);
	Record.SetNumberField(TEXT("final_exposure_bias"), Final.AutoExposureBias);
	Record.SetStringField(TEXT("final_scene_tint"), Final.SceneColorTint.ToString());
	Record.SetNumberField(TEXT("final_bloom"), Final.BloomIntensity);
	Record.SetNumberField(TEXT("final_dof_focal_distance"), Final.DepthOfFieldFocalDistance);
	Record.SetNumberField(TEXT("final_film_grain"), Final.FilmGrainIntensity);
}
} // namespace OstrelNetworkViewportAudit
