// Post-process settings (override flags, weighted blendables, blending), the post-process component and the
// camera's settings.

#include "Engine/Components/CameraComponent.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/PostProcessComponent.h"
#include "CoreUObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// Checks how post-process settings are laid over each other and how the post-process component and
// the camera feed them. Each value has an override flag, and OverrideWith blends a source into a
// target by weight, taking only flagged values. Blendable objects travel in a weighted list beside
// them. The tests start from default settings, apply a source and compare the result with
// hand-computed numbers. No world is needed, as this is plain data on objects in the transient
// package.
UObject* NewBlendable()
{
	return UMaterialInstanceDynamic::Create(nullptr, GetTransientPackage());
}

// Compares each part with a small tolerance, since blended values are computed and need not match
// to the last bit. What names the value in a failure message.
void ExpectVector4(const FVector4& Actual, const FVector4& Expected, const char* What)
{
	EXPECT_NEAR(Actual.X, Expected.X, 1e-6) << What;
	EXPECT_NEAR(Actual.Y, Expected.Y, 1e-6) << What;
	EXPECT_NEAR(Actual.Z, Expected.Z, 1e-6) << What;
	EXPECT_NEAR(Actual.W, Expected.W, 1e-6) << What;
}

TEST(PostProcessSettingsTest, DefaultsOverrideNothing)
{
	const FPostProcessSettings Settings;
	// With no flag raised, the values below are just starting points for blending. Laying such
	// settings over others changes nothing.
	EXPECT_FALSE(Settings.bOverride_ColorSaturation);
	EXPECT_FALSE(Settings.bOverride_ColorContrast);
	EXPECT_FALSE(Settings.bOverride_SceneFringeIntensity);
	EXPECT_FALSE(Settings.bOverride_VignetteIntensity);
	EXPECT_FALSE(Settings.bOverride_FilmGrainIntensity);
	EXPECT_FALSE(Settings.bOverride_AutoExposureMinBrightness);
	ExpectVector4(Settings.ColorSaturation, FVector4(1.0, 1.0, 1.0, 1.0), "saturation");
	ExpectVector4(Settings.ColorContrast, FVector4(1.0, 1.0, 1.0, 1.0), "contrast");
	ExpectVector4(Settings.ColorOffset, FVector4(0.0, 0.0, 0.0, 0.0), "offset");
	EXPECT_FLOAT_EQ(Settings.VignetteIntensity, 0.4f);
	EXPECT_FLOAT_EQ(Settings.SceneFringeIntensity, 0.0f);
	EXPECT_FLOAT_EQ(Settings.FilmGrainIntensity, 0.0f);
	EXPECT_FLOAT_EQ(Settings.BloomIntensity, 0.675f);
	EXPECT_TRUE(Settings.WeightedBlendables.Array.IsEmpty());
}

TEST(PostProcessSettingsTest, BlendablesAreAddedOnceAndReweighted)
{
	FPostProcessSettings Settings;
	UObject* Glitch = NewBlendable();
	UObject* Noclip = NewBlendable();
	Settings.AddBlendable(Glitch, 0.25f);
	Settings.AddBlendable(Noclip, 1.0f);
	// The first object is added again after the second. It keeps its place at index 0 and takes
	// the new weight, so the order of the list follows the first time each object was added.
	Settings.AddBlendable(Glitch, 0.75f);
	Settings.AddBlendable(nullptr, 1.0f);
	ASSERT_EQ(Settings.WeightedBlendables.Array.Num(), 2) << "the same object is reweighted, null refused";
	EXPECT_EQ(Settings.WeightedBlendables.Array[0].Object, Glitch);
	EXPECT_FLOAT_EQ(Settings.GetBlendableWeight(Glitch), 0.75f);
	EXPECT_FLOAT_EQ(Settings.GetBlendableWeight(Noclip), 1.0f);

	Settings.RemoveBlendable(Glitch);
	// -1 means that the object is not in the list, which keeps it apart from an object listed with
	// weight 0.
	EXPECT_FLOAT_EQ(Settings.GetBlendableWeight(Glitch), -1.0f);
	ASSERT_EQ(Settings.WeightedBlendables.Array.Num(), 1);
	EXPECT_EQ(Settings.WeightedBlendables.Array[0].Object, Noclip);
}

TEST(PostProcessSettingsTest, OverridingBlendsOnlyWhatTheSourceOverrides)
{
	FPostProcessSettings Source;
	Source.bOverride_VignetteIntensity = true;
	Source.VignetteIntensity = 1.4f;
	Source.bOverride_ColorSaturation = true;
	Source.ColorSaturation = FVector4(0.3, 0.3, 0.3, 1.0);
	Source.FilmGrainIntensity = 5.0f; // not overridden
	UObject* Glitch = NewBlendable();
	Source.AddBlendable(Glitch, 0.8f);

	struct FCase
	{
		float Weight;
		float Vignette;
		double Saturation;
		float BlendableWeight;
		bool bOverridden;
	};
	// The weight is limited to 0 to 1, so 2 acts like 1 and -1 like 0. At 0.5 the vignette is 0.4
	// + (1.4 - 0.4) * 0.5 = 0.9, the saturation 1 + (0.3 - 1) * 0.5 = 0.65 and the blendable 0.8 *
	// 0.5 = 0.4. At 0 the target stays as it was: no flag is raised and no blendable is added.
	const FCase Cases[] = {
		{1.0f, 1.4f, 0.3, 0.8f, true},
		{0.5f, 0.9f, 0.65, 0.4f, true},
		{2.0f, 1.4f, 0.3, 0.8f, true},
		{0.0f, 0.4f, 1.0, -1.0f, false},
		{-1.0f, 0.4f, 1.0, -1.0f, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Weight);
		// A new target for each case, as flags and blendables would otherwise carry over from the
		// case before.
		FPostProcessSettings Target;
		Target.OverrideWith(Source, Case.Weight);
		EXPECT_NEAR(Target.VignetteIntensity, Case.Vignette, 1e-6);
		EXPECT_NEAR(Target.ColorSaturation.X, Case.Saturation, 1e-6);
		EXPECT_NEAR(Target.ColorSaturation.W, 1.0, 1e-6);
		EXPECT_EQ(Target.bOverride_VignetteIntensity, Case.bOverridden);
		EXPECT_EQ(Target.bOverride_ColorSaturation, Case.bOverridden);
		EXPECT_FLOAT_EQ(Target.FilmGrainIntensity, 0.0f) << "a value the source does not override stays";
		EXPECT_FALSE(Target.bOverride_FilmGrainIntensity);
		EXPECT_NEAR(Target.GetBlendableWeight(Glitch), Case.BlendableWeight, 1e-6);
	}

	// Layered twice, a blendable gains weight up to full.
	FPostProcessSettings Target;
	Target.OverrideWith(Source, 1.0f);
	// The weights add up, 0.8 + 0.8 = 1.6, and are capped at 1.
	Target.OverrideWith(Source, 1.0f);
	EXPECT_FLOAT_EQ(Target.GetBlendableWeight(Glitch), 1.0f);
}

TEST(PostProcessSettingsTest, WhiteBalanceBlendsAndExposureChoicesSwitchAtHalfWeight)
{
	FPostProcessSettings Source;
	Source.bOverride_WhiteTemp = true;
	Source.WhiteTemp = 4500.0f;
	Source.bOverride_ScreenSpaceReflectionQuality = true;
	Source.ScreenSpaceReflectionQuality = 100.0f;
	Source.bOverride_AutoExposureMethod = true;
	Source.AutoExposureMethod = AEM_Manual;
	Source.bOverride_AutoExposureApplyPhysicalCameraExposure = true;
	// False differs from the default, so the loop can tell whether the source's choice was taken.
	Source.AutoExposureApplyPhysicalCameraExposure = false;
	const struct
	{
		float Weight;
		float WhiteTemp;
		float Quality;
		bool bTaken;
	} Cases[] = {{1.0f, 4500.0f, 100.0f, true}, {0.5f, 5500.0f, 75.0f, true}, {0.25f, 6000.0f, 62.5f, false}};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Weight);
		FPostProcessSettings Target;
		Target.OverrideWith(Source, Case.Weight);
		EXPECT_FLOAT_EQ(Target.WhiteTemp, Case.WhiteTemp);
		EXPECT_FLOAT_EQ(Target.ScreenSpaceReflectionQuality, Case.Quality);
		EXPECT_EQ(Target.AutoExposureMethod == AEM_Manual, Case.bTaken);
		EXPECT_EQ(Target.AutoExposureApplyPhysicalCameraExposure, !Case.bTaken);
		// The flag goes up only if the choice was taken. Below half weight the target does not
		// claim to override the method.
		EXPECT_EQ(Target.bOverride_AutoExposureMethod, Case.bTaken);
	}
}

TEST(PostProcessComponentTest, DefaultsAndBlendables)
{
	UPostProcessComponent* Volume = NewObject<UPostProcessComponent>(GetTransientPackage());
	EXPECT_TRUE(Volume->bUnbound);
	EXPECT_TRUE(Volume->bEnabled);
	EXPECT_FLOAT_EQ(Volume->Priority, 0.0f);
	EXPECT_FLOAT_EQ(Volume->BlendWeight, 1.0f);
	EXPECT_FLOAT_EQ(Volume->BlendRadius, 100.0f);
	EXPECT_TRUE(Volume->AppliesEverywhere());

	UObject* Glitch = NewBlendable();
	Volume->AddOrUpdateBlendable(Glitch);
	EXPECT_FLOAT_EQ(Volume->Settings.GetBlendableWeight(Glitch), 1.0f) << "full weight by default";
	// A second call for the same object replaces its weight and adds no entry.
	Volume->AddOrUpdateBlendable(Glitch, 0.3f);
	EXPECT_EQ(Volume->Settings.WeightedBlendables.Array.Num(), 1);
	EXPECT_FLOAT_EQ(Volume->Settings.GetBlendableWeight(Glitch), 0.3f);

	Volume->SetPriority(10.0f);
	EXPECT_FLOAT_EQ(Volume->Priority, 10.0f);

	struct FCase
	{
		bool bEnabled;
		bool bUnbound;
		float Weight;
		bool bApplies;
	};
	// The component applies everywhere only if it is enabled, unbound and has a weight above 0.
	// The first row meets all three, and each of the others fails exactly one.
	const FCase Cases[] = {
		{true, true, 1.0f, true},
		{false, true, 1.0f, false},
		{true, false, 1.0f, false},
		{true, true, 0.0f, false},
	};
	for (const FCase& Case : Cases)
	{
		// Each case sets all three values, so nothing is left over from the row before.
		Volume->SetEnabled(Case.bEnabled);
		Volume->SetUnbound(Case.bUnbound);
		Volume->SetBlendWeight(Case.Weight);
		EXPECT_EQ(Volume->AppliesEverywhere(), Case.bApplies) << Case.bEnabled << Case.bUnbound << Case.Weight;
	}
}

TEST(CameraComponentTest, DefaultsAndTheFirstPersonView)
{
	UCameraComponent* Camera = NewObject<UCameraComponent>(GetTransientPackage());
	EXPECT_FLOAT_EQ(Camera->FieldOfView, 90.0f);
	EXPECT_FLOAT_EQ(Camera->AspectRatio, 1.777778f);
	EXPECT_EQ(Camera->ProjectionMode, ECameraProjectionMode::Perspective);
	EXPECT_FALSE(Camera->bUsePawnControlRotation);
	EXPECT_FALSE(Camera->bEnableFirstPersonFieldOfView);
	EXPECT_FLOAT_EQ(Camera->FirstPersonFieldOfView, 90.0f);
	EXPECT_FLOAT_EQ(Camera->FirstPersonScale, 1.0f);
	EXPECT_FLOAT_EQ(Camera->PostProcessBlendWeight, 1.0f);
	EXPECT_FALSE(Camera->PostProcessSettings.bOverride_VignetteIntensity);

	Camera->SetUsePawnControlRotation(true);
	// The field of view and the scale of the first-person view each have a switch apart from their
	// value, so both the switch and the number have to be set.
	Camera->SetEnableFirstPersonFieldOfView(true);
	Camera->SetEnableFirstPersonScale(true);
	Camera->SetFirstPersonFieldOfView(70.0f);
	Camera->SetFirstPersonScale(0.6f);
	Camera->SetFieldOfView(100.0f);
	EXPECT_TRUE(Camera->bUsePawnControlRotation);
	EXPECT_TRUE(Camera->bEnableFirstPersonFieldOfView);
	EXPECT_TRUE(Camera->bEnableFirstPersonScale);
	EXPECT_FLOAT_EQ(Camera->FirstPersonFieldOfView, 70.0f);
	EXPECT_FLOAT_EQ(Camera->FirstPersonScale, 0.6f);
	EXPECT_FLOAT_EQ(Camera->FieldOfView, 100.0f);

	// The camera's own look, laid over the view at its blend weight.
	FPostProcessSettings& Look = Camera->PostProcessSettings;
	// Look is a reference, so these writes go straight into the camera's settings.
	Look.bOverride_VignetteIntensity = true;
	Look.VignetteIntensity = 0.8f;
	Look.bOverride_ColorSaturation = true;
	Look.ColorSaturation = FVector4(1.0, 0.95, 0.8, 1.0);
	Camera->SetPostProcessBlendWeight(0.5f);
	FPostProcessSettings View;
	// Goes from the defaults to the camera's look at half weight: the vignette is 0.4 + (0.8 -
	// 0.4) * 0.5 = 0.6, and the saturation in Z is 1 - 0.2 * 0.5 = 0.9. The weight is passed in by
	// the caller, as OverrideWith sees only the settings and not the camera.
	View.OverrideWith(Camera->PostProcessSettings, Camera->PostProcessBlendWeight);
	EXPECT_NEAR(View.VignetteIntensity, 0.6f, 1e-6);
	ExpectVector4(View.ColorSaturation, FVector4(1.0, 0.975, 0.9, 1.0), "half-way saturation");
}
} // namespace
