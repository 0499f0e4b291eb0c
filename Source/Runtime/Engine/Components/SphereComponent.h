#pragma once

#include "Engine/Components/ShapeComponent.h"

#include "SphereComponent.generated.h"

// A sphere centred on the component; its radius scales by the smallest axis of the component's scale.
UCLASS(BlueprintType)
class USphereComponent : public UShapeComponent
{
	GENERATED_BODY()

public:
	explicit USphereComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// A negative radius is taken as zero.
	void InitSphereRadius(float InSphereRadius) { SphereRadius = FMath::Max(0.0f, InSphereRadius); }
	void SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps = true);
	float GetUnscaledSphereRadius() const { return SphereRadius; }
	float GetScaledSphereRadius() const { return SphereRadius * static_cast<float>(GetComponentScale().GetAbsMin()); }
	float GetShapeScale() const { return static_cast<float>(GetComponentScale().GetAbsMin()); }

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

private:
	UPROPERTY(EditAnywhere)
	float SphereRadius = 32.0f;
};
