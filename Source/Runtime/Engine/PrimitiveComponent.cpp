/*
 * Recomputes the world bounds on registration and after each transform update through the virtual
 * CalcBounds, which here gives a zero-size box at the component's location.
 */
#include "Engine/PrimitiveComponent.h"

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

void UPrimitiveComponent::OnUpdateTransform(ETeleportType Teleport)
{
	Super::OnUpdateTransform(Teleport);
	UpdateBounds();
}

void UPrimitiveComponent::OnRegister()
{
	Super::OnRegister();
	UpdateBounds();
}
