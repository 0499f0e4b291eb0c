#pragma once

#include "Engine/Components/LocalLightComponent.h"

#include "RectLightComponent.generated.h"

// A light from a rectangle facing the component's forward axis, with barn doors that narrow its spread.
UCLASS(BlueprintType)
class URectLightComponent : public ULocalLightComponent
{
	GENERATED_BODY()

public:
	explicit URectLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The widest barn door opening; 0 folds the doors flat against the source plane.
	static constexpr float MaxBarnDoorAngle = 88.0f;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SourceWidth = 64.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float SourceHeight = 64.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float BarnDoorAngle = MaxBarnDoorAngle;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float BarnDoorLength = 20.0f;

	void SetSourceWidth(float NewValue) { SourceWidth = NewValue; }
	void SetSourceHeight(float NewValue) { SourceHeight = NewValue; }
	// Clamped to [0, MaxBarnDoorAngle] degrees.
	void SetBarnDoorAngle(float NewValue);
	// Never negative.
	void SetBarnDoorLength(float NewValue);
};
