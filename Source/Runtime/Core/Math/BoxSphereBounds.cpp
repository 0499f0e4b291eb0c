#include "Core/Math/BoxSphereBounds.h"

#include "Core/Math/Transform.h"

FBoxSphereBounds::FBoxSphereBounds(const FBox& Box)
{
	Box.GetCenterAndExtents(Origin, BoxExtent);
	SphereRadius = BoxExtent.Size();
}

FBoxSphereBounds::FBoxSphereBounds(const FVector* Points, int32 Count)
{
	const FBox Box(Points, Count);
	if (!Box.IsValid)
	{
		return;
	}
	Box.GetCenterAndExtents(Origin, BoxExtent);
	// The sphere around the box centre that reaches the farthest point, which is often tighter than the box's corner.
	double MaxDistanceSquared = 0.0;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		MaxDistanceSquared = FMath::Max(MaxDistanceSquared, FVector::DistSquared(Points[Index], Origin));
	}
	SphereRadius = std::sqrt(MaxDistanceSquared);
}

FBoxSphereBounds FBoxSphereBounds::TransformBy(const FTransform& Transform) const
{
	const FBox NewBox = GetBox().TransformBy(Transform);
	FBoxSphereBounds Result(NewBox);
	Result.SphereRadius = FMath::Min(SphereRadius * Transform.GetMaximumAxisScale(), Result.SphereRadius);
	return Result;
}

FBoxSphereBounds FBoxSphereBounds::operator+(const FBoxSphereBounds& Other) const
{
	FBox Box = GetBox();
	Box += Other.GetBox();
	FBoxSphereBounds Result(Box);
	// Each sphere must still fit: the farthest reach of either from the new origin, but no more than the box's sphere.
	const double ReachThis = FVector::Dist(Origin, Result.Origin) + SphereRadius;
	const double ReachOther = FVector::Dist(Other.Origin, Result.Origin) + Other.SphereRadius;
	Result.SphereRadius = FMath::Min(Result.SphereRadius, FMath::Max(ReachThis, ReachOther));
	return Result;
}

FString FBoxSphereBounds::ToString() const
{
	return FString::Printf(TEXT("Origin=%s, BoxExtent=(%s), SphereRadius=(%f)"), *Origin.ToString(), *BoxExtent.ToString(), SphereRadius);
}
