#pragma once

#include "Engine/Components/LocalLightComponent.h"

#include "PointLightComponent.generated.h"

// A light shining in every direction from a point (or a sphere or tube of the source sizes).
UCLASS(BlueprintType)
class UPointLightComponent : public ULocalLightComponent
{
	GENERATED_BODY()

public:
	explicit UPointLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Physically based falloff; without it LightFalloffExponent shapes the falloff.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bUseInverseSquaredFalloff = true;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float LightFalloffExponent = 8.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SourceRadius = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SoftSourceRadius = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SourceLength = 0.0f;

	void SetUseInverseSquaredFalloff(bool bNewValue) { bUseInverseSquaredFalloff = bNewValue; }
	void SetLightFalloffExponent(float NewValue) { LightFalloffExponent = NewValue; }
	void SetSourceRadius(float NewValue) { SourceRadius = NewValue; }
	void SetSoftSourceRadius(float NewValue) { SoftSourceRadius = NewValue; }
	void SetSourceLength(float NewValue) { SourceLength = NewValue; }
};
