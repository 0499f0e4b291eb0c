/*
 * Intersects a line with a single primitive by a closed-form test per shape, or through the mesh's
 * own ray cast. RayCastPrimitive picks the test from the primitive's kind. Times are fractions of
 * Delta, which need not be unit length. Solid shapes first check whether the start lies strictly
 * inside and then report through StartInside; otherwise they look for the first entry within
 * MaxTime. The contact's time and normal are meaningful only when the test returns true.
 */
#include "PhysicsCore/Private/PrimitiveRayCast.h"

#include "PhysicsCore/Private/TriangleMeshShape.h"

namespace PhysicsCore
{
namespace
{
void StartInside(const FVector& Delta, FRayContact& Out)
{
	Out.Time = 0.0;
	// A zero Delta has no direction, and the normal is then the zero vector.
	Out.Normal = -Delta.GetSafeNormal(0.0);
	Out.bStartPenetrating = true;
}

// Slab test of a box centred on the origin with the given half extents, in the box's own axes. OutAxis and OutSign
// name the face the line enters through.
bool LocalSlab(const FVector& Start, const FVector& Delta, const FVector& HalfExtent, double MaxTime, double& OutTime, int32& OutAxis,
			   bool& bOutInside)
{
	// Strict comparisons leave a start on the surface to the slab test. When inside, OutTime and
	// OutAxis are not written, so the caller must look at bOutInside first.
	bOutInside = FMath::Abs(Start.X) < HalfExtent.X && FMath::Abs(Start.Y) < HalfExtent.Y && FMath::Abs(Start.Z) < HalfExtent.Z;
	if (bOutInside)
	{
		return true;
	}
	double Enter = -1.0;
	// Starting from MaxTime makes the final Enter > Exit check also reject boxes the line reaches
	// too late.
	double Exit = MaxTime;
	int32 EnterAxis = INDEX_NONE;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A line parallel to this pair of faces either misses altogether or is unconstrained by
		// them; handling it here avoids dividing by zero.
		if (Delta[Axis] == 0.0)
		{
			if (Start[Axis] < -HalfExtent[Axis] || Start[Axis] > HalfExtent[Axis])
			{
				return false;
			}
			continue;
		}
		const double Inv = 1.0 / Delta[Axis];
		// Times at which the line crosses the two faces. From -50 with a delta of 100 and a half
		// extent of 10 they are 0.4 and 0.6. A negative delta gives them in reverse, hence the
		// swap.
		double T0 = (-HalfExtent[Axis] - Start[Axis]) * Inv;
		double T1 = (HalfExtent[Axis] - Start[Axis]) * Inv;
		if (T0 > T1)
		{
			const double Swap = T0;
			T0 = T1;
			T1 = Swap;
		}
		// The line is inside the box only once it is within all slabs, so the latest entry counts.
		// The first slab is accepted unconditionally because its time may lie below the initial
		// -1.
		if (EnterAxis == INDEX_NONE || T0 > Enter)
		{
			Enter = T0;
			EnterAxis = Axis;
		}
		Exit = FMath::Min(Exit, T1);
	}
	// Entering behind the start means the start is on the surface and the line leaves.
	if (EnterAxis == INDEX_NONE || Enter < 0.0 || Enter > Exit)
	{
		return false;
	}
	OutTime = Enter;
	OutAxis = EnterAxis;
	return true;
}

bool RayBox(const FCollisionPrimitive& Box, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& Out)
{
	const bool bAxisAligned = Box.Kind == FCollisionPrimitive::EKind::AxisBox;
	const FVector Offset = Start - Box.Center;
	// Rotating into box axes leaves times unchanged, so the slab result applies directly to the
	// world line.
	const FVector LocalStart = bAxisAligned ? Offset : FVector(Offset | Box.Axes[0], Offset | Box.Axes[1], Offset | Box.Axes[2]);
	const FVector LocalDelta = bAxisAligned ? Delta : FVector(Delta | Box.Axes[0], Delta | Box.Axes[1], Delta | Box.Axes[2]);
	double Time = 0.0;
	int32 Axis = 0;
	bool bInside = false;
	if (!LocalSlab(LocalStart, LocalDelta, Box.HalfExtent, MaxTime, Time, Axis, bInside))
	{
		return false;
	}
	if (bInside)
	{
		StartInside(Delta, Out);
		return true;
	}
	Out.Time = Time;
	// Moving towards positive on the entry axis means coming in through the negative face, and the
	// other way round.
	Out.Normal = Box.Axes[Axis] * (LocalDelta[Axis] > 0.0 ? -1.0 : 1.0);
	Out.bStartPenetrating = false;
	return true;
}

// First crossing of a sphere's surface from outside; false when the start is inside (the caller checked) or behind.
bool RaySphereSurface(const FVector& Center, double Radius, const FVector& Start, const FVector& Delta, double MaxTime, double& OutTime)
{
	const FVector M = Start - Center;
	const double A = Delta.SizeSquared();
	const double B = M | Delta;
	const double C = M.SizeSquared() - Radius * Radius;
	// Starting outside and moving away can never hit, and a zero Delta would divide by zero below.
	if (A <= 0.0 || (C > 0.0 && B > 0.0))
	{
		return false;
	}
	const double Discriminant = B * B - A * C;
	if (Discriminant < 0.0)
	{
		return false;
	}
	// The smaller root is the entry. With radius 30 at the origin, start (100, 0, 0) and delta
	// (-200, 0, 0), A is 40000, B is -20000 and C is 9100, so T is (20000 - 6000) / 40000 = 0.35,
	// at x = 30. A start on the surface gives 0 when heading in and a negative time when leaving.
	const double T = (-B - FMath::Sqrt(Discriminant)) / A;
	if (T < 0.0 || T > MaxTime)
	{
		return false;
	}
	OutTime = T;
	return true;
}

bool RaySphere(const FCollisionPrimitive& Sphere, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& Out)
{
	if ((Start - Sphere.Center).SizeSquared() < Sphere.Radius * Sphere.Radius)
	{
		StartInside(Delta, Out);
		return true;
	}
	double Time;
	if (!RaySphereSurface(Sphere.Center, Sphere.Radius, Start, Delta, MaxTime, Time))
	{
		return false;
	}
	Out.Time = Time;
	Out.Normal = (Start + Delta * Time - Sphere.Center).GetSafeNormal(0.0);
	Out.bStartPenetrating = false;
	return true;
}

bool RayCapsule(const FCollisionPrimitive& Capsule, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& Out)
{
	const FVector& Axis = Capsule.Axes[2];
	const FVector Bottom = Capsule.Center - Axis * Capsule.HalfSegment;
	const FVector Top = Capsule.Center + Axis * Capsule.HalfSegment;
	const double Radius = Capsule.Radius;
	const FVector Relative = Start - Bottom;
	// Clamping finds the segment point nearest to the start, so one distance check covers the
	// cylinder and both caps.
	const double StartAlong = FMath::Clamp(Relative | Axis, 0.0, 2.0 * Capsule.HalfSegment);
	if ((Start - (Bottom + Axis * StartAlong)).SizeSquared() < Radius * Radius)
	{
		StartInside(Delta, Out);
		return true;
	}

	// The capsule is the union of its cylinder and two end spheres, so the line enters it where it first enters any.
	bool bHit = false;
	// Shrinks with each hit, so later parts are searched only up to the nearest entry so far.
	double Best = MaxTime;
	FVector BestNormal;
	// Dropping the components along the axis reduces the cylinder to a circle in 2D. A line
	// parallel to the axis leaves no radial movement, and only the end spheres can then be hit.
	const FVector RadialStart = Relative - Axis * (Relative | Axis);
	const FVector RadialDelta = Delta - Axis * (Delta | Axis);
	const double A = RadialDelta.SizeSquared();
	if (A > 0.0)
	{
		const double B = RadialStart | RadialDelta;
		const double C = RadialStart.SizeSquared() - Radius * Radius;
		const double Discriminant = B * B - A * C;
		if (Discriminant >= 0.0)
		{
			const double T = (-B - FMath::Sqrt(Discriminant)) / A;
			const double Along = (Relative + Delta * T) | Axis;
			// The quadratic describes an endless cylinder, so entries beyond either segment end
			// are discarded here and left to the spheres.
			if (T >= 0.0 && T <= Best && Along >= 0.0 && Along <= 2.0 * Capsule.HalfSegment)
			{
				bHit = true;
				Best = T;
				BestNormal = (RadialStart + RadialDelta * T).GetSafeNormal(0.0);
			}
		}
	}
	for (const FVector& End : {Bottom, Top})
	{
		double T;
		// Without a hit yet, a contact at exactly MaxTime still counts; after one, only a strictly
		// earlier contact replaces it.
		if (RaySphereSurface(End, Radius, Start, Delta, Best, T) && (!bHit || T < Best))
		{
			bHit = true;
			Best = T;
			BestNormal = (Start + Delta * T - End).GetSafeNormal(0.0);
		}
	}
	if (!bHit)
	{
		return false;
	}
	Out.Time = Best;
	Out.Normal = BestNormal;
	Out.bStartPenetrating = false;
	return true;
}

bool RayMesh(const FCollisionPrimitive& MeshPrimitive, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& Out)
{
	double Time;
	int32 Triangle;
	if (!MeshPrimitive.Mesh->RayCast(Start, Delta, MaxTime, Time, Triangle))
	{
		return false;
	}
	const FVector Face = MeshPrimitive.Mesh->GetFaceNormal(Triangle);
	Out.Time = Time;
	// The face normal is turned against the line, so a triangle struck from behind still reports a
	// normal facing back along it.
	Out.Normal = (Face | Delta) > 0.0 ? -Face : Face;
	Out.FaceIndex = MeshPrimitive.Mesh->GetSourceFace(Triangle);
	Out.bStartPenetrating = false;
	return true;
}
} // namespace

bool RayCastPrimitive(const FCollisionPrimitive& Primitive, const FVector& Start, const FVector& Delta, double MaxTime, FRayContact& OutContact)
{
	// Cleared first because only the mesh test sets it, and a reused contact would otherwise keep
	// an old face.
	OutContact.FaceIndex = INDEX_NONE;
	switch (Primitive.Kind)
	{
	case FCollisionPrimitive::EKind::Sphere:
		return RaySphere(Primitive, Start, Delta, MaxTime, OutContact);
	case FCollisionPrimitive::EKind::Capsule:
		return RayCapsule(Primitive, Start, Delta, MaxTime, OutContact);
	case FCollisionPrimitive::EKind::TriangleMesh:
		return RayMesh(Primitive, Start, Delta, MaxTime, OutContact);
	case FCollisionPrimitive::EKind::AxisBox:
	case FCollisionPrimitive::EKind::OrientedBox:
	default:
		return RayBox(Primitive, Start, Delta, MaxTime, OutContact);
	}
}
} // namespace PhysicsCore
