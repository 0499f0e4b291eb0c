#pragma once

#include "Engine/Components/ShapeComponent.h"

#include "BoxComponent.generated.h"

// A box centred on the component, sized by its half extent before the component's scale.
UCLASS(BlueprintType)
class UBoxComponent : public UShapeComponent
{
	GENERATED_BODY()

public:
	explicit UBoxComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Negative extents are taken as zero.
	void InitBoxExtent(const FVector& InBoxExtent);
	void SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps = true);
	FVector GetUnscaledBoxExtent() const { return BoxExtent; }
	FVector GetScaledBoxExtent() const { return BoxExtent * GetComponentScale().GetAbs(); }

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

private:
	UPROPERTY(EditAnywhere)
	FVector BoxExtent = FVector(32.0, 32.0, 32.0);
};
