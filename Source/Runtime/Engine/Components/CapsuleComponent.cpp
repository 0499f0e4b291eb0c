/*
 * Turns a radius and half height into bounds and collision geometry. Size changes pass through
 * InitCapsuleSize, which clamps them, before bounds and physics state are rebuilt.
 */
#include "Engine/Components/CapsuleComponent.h"

UCapsuleComponent::UCapsuleComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

void UCapsuleComponent::InitCapsuleSize(float InRadius, float InHalfHeight)
{
	CapsuleRadius = FMath::Max(0.0f, InRadius);
	// Uses the radius already clamped above: a radius of 50 with a half height of 20 gives 50 and
	// 50, a sphere.
	CapsuleHalfHeight = FMath::Max(CapsuleRadius, InHalfHeight);
}

void UCapsuleComponent::SetCapsuleSize(float InRadius, float InHalfHeight, bool bUpdateOverlaps)
{
	InitCapsuleSize(InRadius, InHalfHeight);
	UpdateBounds();
	RecreatePhysicsState();
}

float UCapsuleComponent::GetScaledCapsuleRadius() const
{
	const FVector Scale = GetComponentScale();
	// One factor for both axes keeps the cross-section round: radius 22 at scale (2, 1) stays 22.
	// Abs keeps mirrored scales positive.
	return CapsuleRadius * static_cast<float>(FMath::Min(FMath::Abs(Scale.X), FMath::Abs(Scale.Y)));
}

float UCapsuleComponent::GetScaledCapsuleHalfHeight() const
{
	return CapsuleHalfHeight * static_cast<float>(FMath::Abs(GetComponentScale().Z));
}

void UCapsuleComponent::GetScaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
	OutRadius = GetScaledCapsuleRadius();
	OutHalfHeight = GetScaledCapsuleHalfHeight();
}

void UCapsuleComponent::GetUnscaledCapsuleSize(float& OutRadius, float& OutHalfHeight) const
{
	OutRadius = CapsuleRadius;
	OutHalfHeight = CapsuleHalfHeight;
}

FBoxSphereBounds UCapsuleComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const FVector Extent(CapsuleRadius, CapsuleRadius, CapsuleHalfHeight);
	// The cap tips are the farthest points from the centre, so the half height serves as the
	// sphere radius.
	return FBoxSphereBounds(FVector::ZeroVector, Extent, CapsuleHalfHeight).TransformBy(LocalToWorld);
}

void UCapsuleComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	FPrimitiveCollisionPart& Part = OutParts.AddDefaulted_GetRef();
	Part.Geometry = FCollisionGeometry::MakeCapsule(CapsuleRadius, CapsuleHalfHeight);
}
