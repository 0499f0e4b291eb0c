#pragma once

#include "Engine/Components/LightComponentBase.h"
#include "Engine/Assets/TextureCube.h"

#include "SkyLightComponent.generated.h"

// Where a sky light takes its light from.
UENUM()
enum ESkyLightSourceType : uint8
{
	// The distant scene, captured when the light is (re)captured.
	SLS_CapturedScene,
	// The cube map in Cubemap.
	SLS_SpecifiedCubemap,
};

// Light from the whole sky onto the scene. A captured sky only changes when it is recaptured, so RecaptureSky
// marks the capture stale for the renderer to redo.
UCLASS(BlueprintType)
class USkyLightComponent : public ULightComponentBase
{
	GENERATED_BODY()

public:
	explicit USkyLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TEnumAsByte<ESkyLightSourceType> SourceType = SLS_CapturedScene;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<UTextureCube> Cubemap;
	UPROPERTY(EditAnywhere)
	float SourceCubemapAngle = 0.0f;
	UPROPERTY(EditAnywhere)
	int32 CubemapResolution = 128;
	// Scene further away than this (cm) counts as sky in a capture.
	UPROPERTY(EditAnywhere)
	float SkyDistanceThreshold = 150000.0f;
	UPROPERTY(EditAnywhere)
	bool bRealTimeCapture = false;
	UPROPERTY(EditAnywhere)
	bool bLowerHemisphereIsBlack = true;
	UPROPERTY(EditAnywhere)
	FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);

	void SetIntensity(float NewIntensity) { Intensity = NewIntensity; }
	void SetLightColor(const FLinearColor& NewLightColor) { LightColor = NewLightColor.ToFColor(true); }
	void SetCubemap(UTextureCube* NewCubemap) { Cubemap = NewCubemap; }
	void SetSourceCubemapAngle(float NewValue) { SourceCubemapAngle = NewValue; }
	void SetLowerHemisphereColor(const FLinearColor& NewColor) { LowerHemisphereColor = NewColor; }

	// Asks for a new capture of the scene (or of the cube map) before the next frame is lit.
	void RecaptureSky();
	bool IsCaptureStale() const { return bCaptureStale; }
	// The renderer's acknowledgement that it captured the current state.
	void MarkCaptured() { bCaptureStale = false; }
	// How many recaptures were asked for since creation.
	int32 GetRecaptureCount() const { return RecaptureCount; }

private:
	// A new sky light has never been captured.
	bool bCaptureStale = true;
	int32 RecaptureCount = 0;
};
