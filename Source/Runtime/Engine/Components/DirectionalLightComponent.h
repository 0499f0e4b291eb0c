#pragma once

#include "Engine/Components/LightComponent.h"

#include "DirectionalLightComponent.generated.h"

// A light from infinitely far away along the component's forward axis (the sun); Intensity is in lux.
UCLASS(BlueprintType)
class UDirectionalLightComponent : public ULightComponent
{
	GENERATED_BODY()

public:
	explicit UDirectionalLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Degrees of sky the sun's disc covers (soft shadow edges).
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float LightSourceAngle = 0.5357f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float LightSourceSoftAngle = 0.0f;
	// Lights a sky atmosphere (its sun disc and sky colour).
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bAtmosphereSunLight = false;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 AtmosphereSunLightIndex = 0;
	UPROPERTY(EditAnywhere)
	float DynamicShadowDistanceMovableLight = 20000.0f;
	UPROPERTY(EditAnywhere)
	int32 DynamicShadowCascades = 3;

	void SetAtmosphereSunLight(bool bNewValue) { bAtmosphereSunLight = bNewValue; }
	void SetAtmosphereSunLightIndex(int32 NewValue) { AtmosphereSunLightIndex = NewValue; }
	void SetLightSourceAngle(float NewValue) { LightSourceAngle = NewValue; }
	void SetDynamicShadowDistanceMovableLight(float NewValue) { DynamicShadowDistanceMovableLight = NewValue; }
};
