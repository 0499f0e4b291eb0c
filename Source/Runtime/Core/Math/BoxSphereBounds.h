#pragma once

#include "Core/Math/Box.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

// A box and a sphere sharing one origin, both enclosing the same thing; components and meshes report their extent so.
struct FBoxSphereBounds
{
	FVector Origin;
	FVector BoxExtent;
	double SphereRadius = 0.0;

	constexpr FBoxSphereBounds() = default;
	explicit constexpr FBoxSphereBounds(EForceInit) {}
	constexpr FBoxSphereBounds(const FVector& InOrigin, const FVector& InBoxExtent, double InSphereRadius)
		: Origin(InOrigin), BoxExtent(InBoxExtent), SphereRadius(InSphereRadius)
	{
	}
	// The box's centre and half size; the sphere just encloses the box.
	explicit FBoxSphereBounds(const FBox& Box);
	// Around the points; zero bounds for none.
	FBoxSphereBounds(const FVector* Points, int32 Count);

	FBox GetBox() const { return FBox(Origin - BoxExtent, Origin + BoxExtent); }
	FVector GetBoxExtrema(bool bMax) const { return bMax ? Origin + BoxExtent : Origin - BoxExtent; }
	// Bounds of the transformed volume: the box as FBox::TransformBy; the sphere scaled by the largest axis scale,
	// and never larger than the sphere around the new box.
	FBoxSphereBounds TransformBy(const FTransform& Transform) const;
	// The union of both.
	FBoxSphereBounds operator+(const FBoxSphereBounds& Other) const;
	bool operator==(const FBoxSphereBounds& Other) const
	{
		return Origin == Other.Origin && BoxExtent == Other.BoxExtent && SphereRadius == Other.SphereRadius;
	}
	bool operator!=(const FBoxSphereBounds& Other) const { return !(*this == Other); }
	bool ContainsNaN() const { return Origin.ContainsNaN() || BoxExtent.ContainsNaN() || !std::isfinite(SphereRadius); }

	// "Origin=%s, BoxExtent=(%s), SphereRadius=(%f)".
	FString ToString() const;
};
