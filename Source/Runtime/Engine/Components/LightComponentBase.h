#pragma once

#include "Core/Math/Color.h"
#include "Engine/Components/SceneComponent.h"

#include "LightComponentBase.generated.h"

// What every light shares: brightness, colour and whether it lights and shadows the world. The renderer reads the
// state; nothing here draws. Lights start stationary, as placed lights do.
UCLASS(Abstract)
class ULightComponentBase : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit ULightComponentBase(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// In the light's IntensityUnits where it has them.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float Intensity = 3.1415926535897932f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FColor LightColor = FColor::White;
	UPROPERTY(EditAnywhere)
	bool bAffectsWorld = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool CastShadows = true;
	UPROPERTY(EditAnywhere)
	bool CastStaticShadows = true;
	UPROPERTY(EditAnywhere)
	bool CastDynamicShadows = true;
	UPROPERTY(EditAnywhere)
	bool bAffectTranslucentLighting = true;
	UPROPERTY(EditAnywhere)
	float IndirectLightingIntensity = 1.0f;
	UPROPERTY(EditAnywhere)
	float VolumetricScatteringIntensity = 1.0f;

	void SetCastShadows(bool bNewValue) { CastShadows = bNewValue; }
	// The colour as linear values (the stored colour is 8-bit sRGB).
	FLinearColor GetLightColor() const { return FLinearColor(LightColor); }
};
