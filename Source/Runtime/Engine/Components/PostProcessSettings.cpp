/*
 * Layers one set of post-process settings over another. The two macro lists name the fields, and
 * OverrideWith expands each list with a small macro, so a field left out of both lists is not
 * carried over. Numeric values and colours go through the Blend overloads, and choices switch
 * whole. Blendable objects are merged by identity through GetBlendableWeight and AddBlendable.
 * Each call builds on the result of the last, so the order of the layers matters.
 */
#include "Engine/Components/PostProcessSettings.h"

#include "Core/Math/MathUtility.h"

namespace
{
// Every blended value of the settings with its override flag.
#define OSTREL_POST_PROCESS_VALUES(X) \
	X(ColorSaturation) \
	X(ColorContrast) \
	X(ColorGamma) \
	X(ColorGain) \
	X(ColorOffset) \
	X(SceneColorTint) \
	X(SceneFringeIntensity) \
	X(VignetteIntensity) \
	X(FilmGrainIntensity) \
	X(BloomIntensity) \
	X(AutoExposureBias) \
	X(AutoExposureMinBrightness) \
	X(AutoExposureMaxBrightness) \
	X(MotionBlurAmount) \
	X(DepthOfFieldFocalDistance) \
	X(DepthOfFieldFstop) \
	X(DepthOfFieldMinFstop) \
	X(AmbientOcclusionIntensity) \
	X(WhiteTemp) \
	X(WhiteTint) \
	X(BloomConvolutionSize) \
	X(BloomThreshold) \
	X(AutoExposureSpeedUp) \
	X(AutoExposureSpeedDown) \
	X(AmbientOcclusionRadius) \
	X(ScreenSpaceReflectionIntensity) \
	X(ScreenSpaceReflectionQuality) \
	X(ScreenSpaceReflectionMaxRoughness) \
	X(LumenReflectionQuality)

// Values that cannot be blended: Src's is taken once its weight is at least a half.
#define OSTREL_POST_PROCESS_CHOICES(X) \
	X(AutoExposureMethod) \
	X(AutoExposureApplyPhysicalCameraExposure) \
	X(ReflectionMethod) \
	X(LumenReflectionsScreenTraces)

float Blend(float From, float To, float Alpha)
{
	return From + (To - From) * Alpha;
}

FVector4 Blend(const FVector4& From, const FVector4& To, float Alpha)
{
	return From + (To - From) * FVector4(Alpha, Alpha, Alpha, Alpha);
}

FLinearColor Blend(const FLinearColor& From, const FLinearColor& To, float Alpha)
{
	return From + (To - From) * Alpha;
}
} // namespace

// Keeps one entry per object: adding it again changes the weight in place and leaves its position
// in the array alone.
void FPostProcessSettings::AddBlendable(UObject* InBlendableObject, float InWeight)
{
	if (!InBlendableObject)
	{
		return;
	}
	for (FWeightedBlendable& Entry : WeightedBlendables.Array)
	{
		if (Entry.Object.Get() == InBlendableObject)
		{
			Entry.Weight = InWeight;
			return;
		}
	}
	WeightedBlendables.Array.Add(FWeightedBlendable(InWeight, InBlendableObject));
}

void FPostProcessSettings::RemoveBlendable(UObject* InBlendableObject)
{
	WeightedBlendables.Array.RemoveAll([InBlendableObject](const FWeightedBlendable& Entry) { return Entry.Object.Get() == InBlendableObject; });
}

// Returns -1 for an object that is not listed, which tells it apart from one listed with weight 0.
float FPostProcessSettings::GetBlendableWeight(const UObject* InBlendableObject) const
{
	for (const FWeightedBlendable& Entry : WeightedBlendables.Array)
	{
		if (Entry.Object.Get() == InBlendableObject)
		{
			return Entry.Weight;
		}
	}
	return -1.0f;
}

void FPostProcessSettings::OverrideWith(const FPostProcessSettings& Src, float Weight)
{
	if (Weight <= 0.0f)
	{
		return;
	}
	// A weight above 1 counts as 1, so blending cannot overshoot the source value.
	const float Alpha = FMath::Min(Weight, 1.0f);
#define OSTREL_BLEND_VALUE(Name) \
	if (Src.bOverride_##Name) \
	{ \
		Name = Blend(Name, Src.Name, Alpha); \
		bOverride_##Name = true; \
	}
	OSTREL_POST_PROCESS_VALUES(OSTREL_BLEND_VALUE)
#undef OSTREL_BLEND_VALUE
#define OSTREL_TAKE_CHOICE(Name) \
	if (Src.bOverride_##Name && Alpha >= 0.5f) \
	{ \
		Name = Src.Name; \
		bOverride_##Name = true; \
	}
	OSTREL_POST_PROCESS_CHOICES(OSTREL_TAKE_CHOICE)
#undef OSTREL_TAKE_CHOICE
	for (const FWeightedBlendable& Entry : Src.WeightedBlendables.Array)
	{
		if (Entry.Object && Entry.Weight > 0.0f)
		{
			// An absent object's -1 is raised to 0 before adding. Weights add up rather than
			// interpolate: 0.5 existing plus 0.8 at Alpha 0.5 gives 0.9, and at Alpha 1 the sum of
			// 1.3 is capped to 1.
			const float Existing = FMath::Max(GetBlendableWeight(Entry.Object), 0.0f);
			AddBlendable(Entry.Object, FMath::Min(Existing + Entry.Weight * Alpha, 1.0f));
		}
	}
}
