#include "PhysicsCore/Private/ShapeCast.h"

#include "PhysicsCore/Private/ClosestPoints.h"
#include "PhysicsCore/Private/Penetration.h"

namespace PhysicsCore
{
namespace
{
constexpr int32 MaxAdvanceSteps = 64;

// Signed gap between the rounded shapes (negative inside), the direction from B toward A, and the point of B's
// surface where they meet.
struct FSeparation
{
	double Gap = 0.0;
	FVector Normal = FVector::UpVector;
	FVector PointOnB = FVector::ZeroVector;
};

FSeparation MeasureSeparation(const FConvexCore& A, const FConvexCore& B)
{
	const double Radii = A.Radius + B.Radius;
	const FClosestPoints Closest = ComputeClosestPoints(A, B);
	FSeparation Result;
	if (!Closest.bIntersecting)
	{
		Result.Normal = (Closest.PointA - Closest.PointB) * (1.0 / Closest.Distance);
		Result.Gap = Closest.Distance - Radii;
		Result.PointOnB = Closest.PointB + Result.Normal * B.Radius;
		return Result;
	}
	const FCorePenetration Penetration = ComputeCorePenetration(A, B);
	Result.Normal = Penetration.Normal;
	Result.Gap = -(Penetration.Depth + Radii);
	// A's deepest point, carried back out to B's surface.
	const FVector Deepest = A.Support(-Result.Normal) - Result.Normal * A.Radius;
	Result.PointOnB = Deepest - Result.Normal * Result.Gap;
	return Result;
}

void FillContact(const FSeparation& Separation, double Time, FCoreContact& Out)
{
	Out.Time = Time;
	Out.Normal = Separation.Normal;
	Out.ImpactPoint = Separation.PointOnB;
	Out.PenetrationDepth = 0.0;
	Out.bStartPenetrating = false;
}
} // namespace

bool CastCores(const FConvexCore& A, const FVector& Delta, const FConvexCore& B, double MaxTime, FCoreContact& OutContact)
{
	FSeparation Separation = MeasureSeparation(A, B);
	if (Separation.Gap < -ContactTolerance)
	{
		FillContact(Separation, 0.0, OutContact);
		OutContact.PenetrationDepth = -Separation.Gap;
		OutContact.bStartPenetrating = true;
		return true;
	}
	const double DeltaLength = Delta.Size();
	if (DeltaLength <= 0.0)
	{
		return false;
	}
	const double MinClosing = 1e-12 * DeltaLength;
	double Time = 0.0;
	FConvexCore Moved = A;
	for (int32 Step = 0; Step < MaxAdvanceSteps; ++Step)
	{
		const double Closing = -(Delta | Separation.Normal);
		if (Separation.Gap <= ContactTolerance)
		{
			// Touching at the very start counts only when the motion presses in; sliding along or leaving is free.
			if (Step == 0 && Closing <= MinClosing)
			{
				return false;
			}
			FillContact(Separation, Time, OutContact);
			return true;
		}
		if (Closing <= MinClosing)
		{
			return false;
		}
		// The gap is convex along a straight motion, so this step never passes the contact.
		Time += Separation.Gap / Closing;
		if (Time > MaxTime)
		{
			return false;
		}
		Moved = A;
		Moved.Translate(Delta * Time);
		Separation = MeasureSeparation(Moved, B);
	}
	if (Separation.Gap <= 10.0 * ContactTolerance)
	{
		FillContact(Separation, Time, OutContact);
		return true;
	}
	return false;
}

bool OverlapCores(const FConvexCore& A, const FConvexCore& B, FCoreContact* OutContact)
{
	const FSeparation Separation = MeasureSeparation(A, B);
	if (Separation.Gap >= -ContactTolerance)
	{
		return false;
	}
	if (OutContact != nullptr)
	{
		FillContact(Separation, 0.0, *OutContact);
		OutContact->PenetrationDepth = -Separation.Gap;
		OutContact->bStartPenetrating = true;
	}
	return true;
}
} // namespace PhysicsCore
