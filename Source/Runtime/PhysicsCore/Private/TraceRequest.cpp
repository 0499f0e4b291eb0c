/*
 * Builds the geometry of a query. MakeQueryCore turns a collision shape into a placed convex core,
 * and MakeLine and MakeSweep combine a core with the motion. A sweep begins as a line request,
 * then replaces the flag, the shape and the extent.
 */
#include "PhysicsCore/Private/TraceRequest.h"

namespace PhysicsCore
{
FConvexCore MakeQueryCore(const FCollisionShape& Shape, const FVector& Position, const FQuat& Rotation)
{
	const FQuat Unit = Rotation.GetNormalized();
	switch (Shape.ShapeType)
	{
	case ECollisionShape::Box:
	{
		const FVector Axes[3] = {Unit.RotateVector(FVector(1, 0, 0)), Unit.RotateVector(FVector(0, 1, 0)), Unit.RotateVector(FVector(0, 0, 1))};
		return FConvexCore::MakeBox(Position, Axes, Shape.GetBox());
	}
	case ECollisionShape::Sphere:
		return FConvexCore::MakePoint(Position, Shape.GetSphereRadius());
	case ECollisionShape::Capsule:
		// The capsule is a segment along the turned Z axis, rounded by its radius.
		return FConvexCore::MakeSegment(Position, Unit.RotateVector(FVector(0, 0, 1)), Shape.GetCapsuleAxisHalfLength(), Shape.GetCapsuleRadius());
	case ECollisionShape::Line:
	default:
		return FConvexCore::MakePoint(Position, 0.0);
	}
}

FTraceRequest FTraceRequest::MakeLine(const FVector& Start, const FVector& End)
{
	FTraceRequest Request;
	Request.Start = Start;
	Request.End = End;
	Request.Delta = End - Start;
	Request.bLine = true;
	Request.Shape = FConvexCore::MakePoint(Start, 0.0);
	return Request;
}

FTraceRequest FTraceRequest::MakeSweep(const FVector& Start, const FVector& End, const FQuat& Rotation, const FCollisionShape& CollisionShape)
{
	if (CollisionShape.IsNearlyZero())
	{
		return MakeLine(Start, End);
	}
	FTraceRequest Request = MakeLine(Start, End);
	Request.bLine = false;
	Request.Shape = MakeQueryCore(CollisionShape, Start, Rotation);
	// Taken from the core after rotation, so the broad phase margin follows the shape's
	// orientation.
	Request.Extent = Request.Shape.GetBounds().GetExtent();
	return Request;
}
} // namespace PhysicsCore
