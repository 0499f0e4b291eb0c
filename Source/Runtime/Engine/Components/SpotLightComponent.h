#pragma once

#include "Engine/Components/PointLightComponent.h"

#include "SpotLightComponent.generated.h"

// A point light limited to a cone along the component's forward axis: full brightness inside InnerConeAngle,
// fading to nothing at OuterConeAngle (both half angles, in degrees).
UCLASS(BlueprintType)
class USpotLightComponent : public UPointLightComponent
{
	GENERATED_BODY()

public:
	explicit USpotLightComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float InnerConeAngle = 0.0f;
	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	float OuterConeAngle = 44.0f;

	void SetInnerConeAngle(float NewInnerConeAngle) { InnerConeAngle = NewInnerConeAngle; }
	void SetOuterConeAngle(float NewOuterConeAngle) { OuterConeAngle = NewOuterConeAngle; }

	// The cone the renderer uses: the outer angle within [1, 89] degrees, the inner one within [0, outer - 0.001],
	// so that a cone set wider than the light can shine or with the inner angle past the outer stays well formed.
	float GetHalfConeAngle() const;
	float GetCosHalfConeAngle() const;
	float GetInnerHalfConeAngle() const;
};
