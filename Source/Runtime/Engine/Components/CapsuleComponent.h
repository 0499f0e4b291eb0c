#pragma once

#include "Engine/Components/ShapeComponent.h"

#include "CapsuleComponent.generated.h"

// A capsule along the component's Z axis: a radius and a half height (centre to the tip of a cap). The half height
// is never less than the radius.
UCLASS(BlueprintType)
class UCapsuleComponent : public UShapeComponent
{
	GENERATED_BODY()

public:
	explicit UCapsuleComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Sets both sizes before registration.
	void InitCapsuleSize(float InRadius, float InHalfHeight);
	void SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps = true);
	void SetCapsuleRadius(float Radius, bool bUpdateOverlaps = true) { SetCapsuleSize(Radius, CapsuleHalfHeight, bUpdateOverlaps); }
	void SetCapsuleHalfHeight(float HalfHeight, bool bUpdateOverlaps = true) { SetCapsuleSize(CapsuleRadius, HalfHeight, bUpdateOverlaps); }

	float GetUnscaledCapsuleRadius() const { return CapsuleRadius; }
	float GetUnscaledCapsuleHalfHeight() const { return CapsuleHalfHeight; }
	// Scaled by the smaller of the X and Y world scales (radius) and by the Z scale (half height).
	float GetScaledCapsuleRadius() const;
	float GetScaledCapsuleHalfHeight() const;
	void GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;
	void GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

private:
	UPROPERTY(EditAnywhere)
	float CapsuleHalfHeight = 44.0f;
	UPROPERTY(EditAnywhere)
	float CapsuleRadius = 22.0f;
};
