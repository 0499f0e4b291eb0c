#pragma once

#include "Engine/Components/LightComponentBase.h"

#include "LightComponent.generated.h"

class UTextureLightProfile;

// A light that lights the scene directly (everything but the sky light): colour temperature, specular and shadow
// tuning, and the setters the game drives at run time.
UCLASS(Abstract)
class ULightComponent : public ULightComponentBase
{
	GENERATED_BODY()

public:
	explicit ULightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Kelvin; used only with bUseTemperature.
	UPROPERTY(EditAnywhere)
	float Temperature = 6500.0f;
	UPROPERTY(EditAnywhere)
	bool bUseTemperature = false;
	UPROPERTY(EditAnywhere)
	float SpecularScale = 1.0f;
	UPROPERTY(EditAnywhere)
	float ShadowBias = 0.5f;
	UPROPERTY(EditAnywhere)
	float ShadowResolutionScale = 1.0f;
	// 0 draws at any distance.
	UPROPERTY(EditAnywhere)
	float MaxDrawDistance = 0.0f;
	UPROPERTY(EditAnywhere)
	float MaxDistanceFadeRange = 0.0f;
	// A measured profile that shapes the light; with bUseIESBrightness the profile's brightness replaces Intensity.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<UTextureLightProfile> IESTexture;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bUseIESBrightness = false;
	// Kept for lights authored before EV intensities were converted correctly; not shown to designers.
	UPROPERTY()
	bool bLightRequiresBrokenEVMath = false;

	void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
	// Stored as 8-bit colour; bSRGB converts through the sRGB curve as the engine does for picked colours.
	void SetLightColor(const FLinearColor& NewLightColor, bool bSRGB = true) { LightColor = NewLightColor.ToFColor(bSRGB); }
	void SetLightFColor(const FColor& NewLightColor) { LightColor = NewLightColor; }
	void SetTemperature(float NewTemperature) { Temperature = NewTemperature; }
	void SetUseTemperature(bool bNewValue) { bUseTemperature = bNewValue; }
	void SetAffectsWorld(bool bNewValue) { bAffectsWorld = bNewValue; }
	void SetIndirectLightingIntensity(float NewValue) { IndirectLightingIntensity = NewValue; }
	void SetVolumetricScatteringIntensity(float NewValue) { VolumetricScatteringIntensity = NewValue; }
	void SetSpecularScale(float NewValue) { SpecularScale = NewValue; }
	void SetShadowBias(float NewValue) { ShadowBias = NewValue; }
};
