/*
 * Stores the settings that describe an atmosphere, with defaults that give a usable sky unedited.
 * The setters only write their field and notify nobody, so a change shows once the values are read
 * again.
 */
#pragma once

#include "Core/Math/Color.h"
#include "Engine/Components/SceneComponent.h"

#include "SkyAtmosphereComponent.generated.h"

// A planet's atmosphere, lit by the directional lights marked as its sun. Sizes are in kilometres.
UCLASS(BlueprintType)
class USkyAtmosphereComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit USkyAtmosphereComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float BottomRadius = 6360.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float AtmosphereHeight = 100.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FColor GroundAlbedo = FColor(170, 170, 170);
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MultiScatteringFactor = 1.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float RayleighScatteringScale = 0.0331f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
	// Scale height in kilometres of an exponential falloff: at 8, density is about 37% at 8 km up
	// and 14% at 16 km.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float RayleighExponentialDistribution = 8.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MieScatteringScale = 0.003996f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MieAbsorptionScale = 0.000444f;
	// Zero scatters light evenly; values towards 1 keep it near its original direction.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MieAnisotropy = 0.8f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float MieExponentialDistribution = 1.2f;

	void SetRayleighScatteringScale(float Value) { RayleighScatteringScale = Value; }
	void SetMieScatteringScale(float Value) { MieScatteringScale = Value; }
};
