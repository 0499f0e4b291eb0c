/*
 * Keeps a sphere's bounds and collision in step with its radius.
 */
#include "Engine/Components/SphereComponent.h"

USphereComponent::USphereComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void USphereComponent::SetSphereRadius(float InSphereRadius, bool bUpdateOverlaps)
{
	InitSphereRadius(InSphereRadius);
	// Bounds and physics body both derive from the radius, so they are rebuilt after it is stored.
	UpdateBounds();
	RecreatePhysicsState();
}

FBoxSphereBounds USphereComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	// Radius 32 at scale (2, -3, 4) gives 64: the sign is ignored.
	const double Radius = SphereRadius * LocalToWorld.GetScale3D().GetAbsMin();
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector(Radius), Radius);
}

void USphereComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	OutParts.AddDefaulted_GetRef().Geometry = FCollisionGeometry::MakeSphere(SphereRadius);
}
