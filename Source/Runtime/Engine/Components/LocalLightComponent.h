#pragma once

#include "Engine/Components/LightComponent.h"

#include "LocalLightComponent.generated.h"

// The unit a local light's Intensity is given in.
UENUM()
enum class ELightUnits : uint8
{
	Unitless,
	Candelas,
	Lumens,
	EV,
	Nits,
};

// A light with a position and a reach (point, spot, rect): nothing beyond AttenuationRadius is lit by it.
UCLASS(Abstract)
class ULocalLightComponent : public ULightComponent
{
	GENERATED_BODY()

public:
	explicit ULocalLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	ELightUnits IntensityUnits = ELightUnits::Unitless;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float AttenuationRadius = 1000.0f;

	void SetIntensityUnits(ELightUnits NewUnits) { IntensityUnits = NewUnits; }
	void SetAttenuationRadius(float NewRadius) { AttenuationRadius = NewRadius; }
};
