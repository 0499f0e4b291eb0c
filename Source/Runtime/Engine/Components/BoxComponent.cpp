/*
 * Turns a half extent into bounds and collision geometry; a size change stores the clamped extent
 * first, then refreshes both from it.
 */
#include "Engine/Components/BoxComponent.h"

UBoxComponent::UBoxComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void UBoxComponent::InitBoxExtent(const FVector& InBoxExtent)
{
	BoxExtent = FVector(FMath::Max(0.0, InBoxExtent.X), FMath::Max(0.0, InBoxExtent.Y), FMath::Max(0.0, InBoxExtent.Z));
}

void UBoxComponent::SetBoxExtent(const FVector& InBoxExtent, bool bUpdateOverlaps)
{
	InitBoxExtent(InBoxExtent);
	UpdateBounds();
	RecreatePhysicsState();
}

FBoxSphereBounds UBoxComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// The sphere reaches from the centre to a corner: about 55.4 for an extent of 32 on each axis.
	return FBoxSphereBounds(FVector::ZeroVector, BoxExtent, BoxExtent.Size()).TransformBy(LocalToWorld);
}

void UBoxComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	OutParts.AddDefaulted_GetRef().Geometry = FCollisionGeometry::MakeBox(BoxExtent);
}
