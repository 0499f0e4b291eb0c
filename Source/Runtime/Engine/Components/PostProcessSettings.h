#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector4.h"
#include "CoreUObject/EnumAsByte.h"
#include "CoreUObject/Object.h"

#include "PostProcessSettings.generated.h"

// An object blended into the post-process chain (a post-process material) with its weight.
USTRUCT(BlueprintType)
struct FWeightedBlendable
{
	GENERATED_BODY()

	// 0 leaves it out, 1 applies it fully.
	UPROPERTY(EditAnywhere)
	float Weight = -1.0f;
	UPROPERTY(EditAnywhere)
	TObjectPtr<UObject> Object;

	FWeightedBlendable() = default;
	FWeightedBlendable(float InWeight, UObject* InObject) : Weight(InWeight), Object(InObject) {}
};

USTRUCT(BlueprintType)
struct FWeightedBlendables
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TArray<FWeightedBlendable> Array;
};

// How the camera adapts its exposure to the scene.
UENUM(BlueprintType)
enum EAutoExposureMethod : uint8
{
	AEM_Histogram,
	AEM_Basic,
	AEM_Manual,
};

// Which technique draws the reflections.
UENUM(BlueprintType)
enum class EReflectionMethod : uint8
{
	None,
	Lumen,
	ScreenSpace,
};

// Screen effect values. A value only takes effect where its bOverride_ flag is set; the rest come from whatever
// lies under it (the defaults, volumes of lower priority, the camera).
USTRUCT(BlueprintType)
struct FPostProcessSettings
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	bool bOverride_ColorSaturation = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ColorContrast = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ColorGamma = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ColorGain = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ColorOffset = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_SceneColorTint = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_SceneFringeIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_VignetteIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_FilmGrainIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_BloomIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureBias = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureMinBrightness = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureMaxBrightness = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_MotionBlurAmount = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AmbientOcclusionIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_DepthOfFieldFocalDistance = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_DepthOfFieldFstop = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_DepthOfFieldMinFstop = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_WhiteTemp = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_WhiteTint = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_BloomConvolutionSize = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_BloomThreshold = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureMethod = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureApplyPhysicalCameraExposure = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureSpeedUp = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AutoExposureSpeedDown = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_AmbientOcclusionRadius = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ScreenSpaceReflectionIntensity = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ScreenSpaceReflectionQuality = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ScreenSpaceReflectionMaxRoughness = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_ReflectionMethod = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_LumenReflectionQuality = false;
	UPROPERTY(EditAnywhere)
	bool bOverride_LumenReflectionsScreenTraces = false;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 ColorSaturation = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 ColorGamma = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 ColorGain = FVector4(1.0, 1.0, 1.0, 1.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FVector4 ColorOffset = FVector4(0.0, 0.0, 0.0, 0.0);
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FLinearColor SceneColorTint = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
	// Chromatic aberration, in percent of the screen.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float SceneFringeIntensity = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float VignetteIntensity = 0.4f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float FilmGrainIntensity = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BloomIntensity = 0.675f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoExposureBias = 1.0f;
	// The range of scene brightness the exposure adapts to, in EV100 (log2 of the luminance × 8): by default the
	// luminance 1/32 … 8.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoExposureMinBrightness = -2.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoExposureMaxBrightness = 6.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float MotionBlurAmount = 0.5f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AmbientOcclusionIntensity = 0.5f;
	// Distance in cm to the sharp plane; 0 leaves depth of field off.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float DepthOfFieldFocalDistance = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float DepthOfFieldFstop = 4.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float DepthOfFieldMinFstop = 1.2f;

	// White balance: colour temperature (K) and green-magenta tint.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float WhiteTemp = 6500.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float WhiteTint = 0.0f;
	// Percent of the screen width.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BloomConvolutionSize = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BloomThreshold = -1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TEnumAsByte<EAutoExposureMethod> AutoExposureMethod = AEM_Histogram;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool AutoExposureApplyPhysicalCameraExposure = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoExposureSpeedUp = 3.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AutoExposureSpeedDown = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float AmbientOcclusionRadius = 200.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ScreenSpaceReflectionIntensity = 100.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ScreenSpaceReflectionQuality = 50.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float ScreenSpaceReflectionMaxRoughness = 0.6f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	EReflectionMethod ReflectionMethod = EReflectionMethod::Lumen;
	// Scales the dynamic reflections' tracing effort.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float LumenReflectionQuality = 1.0f;
	// Whether the dynamic reflections trace the screen before the scene.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool LumenReflectionsScreenTraces = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FWeightedBlendables WeightedBlendables;

	// Adds the object with the weight, or changes the weight when it is already there. Null is refused.
	void AddBlendable(UObject* InBlendableObject, float InWeight);
	void RemoveBlendable(UObject* InBlendableObject);
	// The weight of the object, or -1 when it is not a blendable here.
	float GetBlendableWeight(const UObject* InBlendableObject) const;

	// Lays Src over this with Weight in [0, 1]: every value Src overrides moves that fraction of the way to Src's
	// value (a choice or a switch takes Src's from half weight on) and becomes overridden here; Src's blendables join
	// with their weights scaled by Weight (added to the weight of one already here, up to 1). A weight of 0 or less
	// changes nothing.
	void OverrideWith(const FPostProcessSettings& Src, float Weight);
};
