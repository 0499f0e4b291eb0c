/*
 * Holds the settings of a height fog as plain values. The setters store what they are given,
 * without clamping it or notifying anything, so a change shows once the fields are next read. The
 * second layer's values sit in a struct of their own, while the first layer's are direct fields of
 * the component.
 */
#pragma once

#include "Core/Math/Color.h"
#include "Engine/Components/SceneComponent.h"

#include "ExponentialHeightFogComponent.generated.h"

// One exponential fog layer: density at the component's height (plus the offset), thinning by the falloff.
USTRUCT(BlueprintType)
struct FExponentialHeightFogData
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float FogDensity = 0.0f;
	// A larger falloff thins the layer faster with height.
	UPROPERTY(EditAnywhere)
	float FogHeightFalloff = 0.2f;
	// Added to the component's height, so the second layer can lie above or below the first.
	UPROPERTY(EditAnywhere)
	float FogHeightOffset = 0.0f;
};

// Fog that is densest at the component's height and thins above it, with an optional second layer and volumetric
// fog. The renderer reads the state.
UCLASS(BlueprintType)
class UExponentialHeightFogComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	explicit UExponentialHeightFogComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The first layer has no offset field: it sits at the component's own height.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float FogDensity = 0.02f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float FogHeightFalloff = 0.2f;
	// Its density defaults to 0, so this layer adds nothing until a density is set.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FExponentialHeightFogData SecondFogData;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.0f, 1.0f);
	// Upper limit on how much the fog can hide; at 1 it may cover the scene completely.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float FogMaxOpacity = 1.0f;
	// Distance from the camera (cm) where the fog starts.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float StartDistance = 0.0f;
	// Scene beyond this distance gets no fog; 0 fogs everything.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float FogCutoffDistance = 0.0f;

	// The glow that a directional light adds to the fog when looking towards it.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FLinearColor DirectionalInscatteringLuminance = FLinearColor(0.25f, 0.25f, 0.125f, 1.0f);
	// A higher exponent draws the glow into a tighter spot around the light's direction.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float DirectionalInscatteringExponent = 4.0f;
	// In cm from the camera: 10000 is 100 m.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float DirectionalInscatteringStartDistance = 10000.0f;

	// The VolumetricFog values below matter only while this is on.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	bool bEnableVolumetricFog = false;
	// At 0 light scatters evenly in all directions; towards 1 it goes mostly onward along its
	// path.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float VolumetricFogScatteringDistribution = 0.2f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FColor VolumetricFogAlbedo = FColor::White;
	// Black by default, so the fog gives off no light of its own.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	FLinearColor VolumetricFogEmissive = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float VolumetricFogExtinctionScale = 1.0f;
	// In cm: volumetric fog covers the first 60 m by default.
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float VolumetricFogDistance = 6000.0f;

	void SetFogDensity(float Value) { FogDensity = Value; }
	void SetFogHeightFalloff(float Value) { FogHeightFalloff = Value; }
	// Changes the density alone; the second layer's falloff and offset stay as they are.
	void SetSecondFogDensity(float Value) { SecondFogData.FogDensity = Value; }
	void SetSecondFogHeightFalloff(float Value) { SecondFogData.FogHeightFalloff = Value; }
	void SetSecondFogHeightOffset(float Value) { SecondFogData.FogHeightOffset = Value; }
	// Stored as FogInscatteringLuminance, despite the Color in the setter's name.
	void SetFogInscatteringColor(const FLinearColor& Value) { FogInscatteringLuminance = Value; }
	void SetFogMaxOpacity(float Value) { FogMaxOpacity = Value; }
	void SetStartDistance(float Value) { StartDistance = Value; }
	void SetFogCutoffDistance(float Value) { FogCutoffDistance = Value; }
	void SetDirectionalInscatteringColor(const FLinearColor& Value) { DirectionalInscatteringLuminance = Value; }
	void SetDirectionalInscatteringExponent(float Value) { DirectionalInscatteringExponent = Value; }
	void SetDirectionalInscatteringStartDistance(float Value) { DirectionalInscatteringStartDistance = Value; }
	// Only flips the switch, so the other volumetric values survive turning the fog off and on.
	void SetVolumetricFog(bool bNewValue) { bEnableVolumetricFog = bNewValue; }
	void SetVolumetricFogScatteringDistribution(float Value) { VolumetricFogScatteringDistribution = Value; }
	void SetVolumetricFogExtinctionScale(float Value) { VolumetricFogExtinctionScale = Value; }
	void SetVolumetricFogAlbedo(const FColor& Value) { VolumetricFogAlbedo = Value; }
	void SetVolumetricFogEmissive(const FLinearColor& Value) { VolumetricFogEmissive = Value; }
	void SetVolumetricFogDistance(float Value) { VolumetricFogDistance = Value; }
};
