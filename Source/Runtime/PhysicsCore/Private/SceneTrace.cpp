/*
 * Finds where a line or a swept shape meets primitives. TraceScene walks the tree, filters each
 * candidate and hands it to TracePrimitive, which picks a ray cast, a sweep over mesh triangles or
 * a single core cast. Accepted hits go to the gather, whose clip time limits the next narrow test
 * and is also returned to the tree walk. Times are fractions of Request.Delta throughout.
 */
#include "PhysicsCore/Private/SceneTrace.h"

#include "PhysicsCore/Private/PrimitiveRayCast.h"
#include "PhysicsCore/Private/ShapeCast.h"
#include "PhysicsCore/Private/TriangleMeshShape.h"

namespace PhysicsCore
{
namespace
{
bool TraceLine(const FCollisionPrimitive& Primitive, const FTraceRequest& Request, double MaxTime, FPrimitiveHit& Out)
{
	FRayContact Contact;
	if (!RayCastPrimitive(Primitive, Request.Start, Request.Delta, MaxTime, Contact))
	{
		return false;
	}
	Out.Time = Contact.Time;
	Out.Normal = Contact.Normal;
	Out.ImpactNormal = Contact.Normal;
	Out.ImpactPoint = Request.Start + Request.Delta * Contact.Time;
	Out.PenetrationDepth = 0.0;
	Out.FaceIndex = Contact.FaceIndex;
	Out.bStartPenetrating = Contact.bStartPenetrating;
	return true;
}

void FillFromContact(const FCoreContact& Contact, FPrimitiveHit& Out)
{
	Out.Time = Contact.Time;
	Out.Normal = Contact.Normal;
	Out.ImpactPoint = Contact.ImpactPoint;
	Out.PenetrationDepth = Contact.PenetrationDepth;
	Out.bStartPenetrating = Contact.bStartPenetrating;
	// A core contact knows no face, so SweepMesh sets the index afterwards. ImpactNormal is not
	// written here either; both callers must fill it.
	Out.FaceIndex = INDEX_NONE;
}

// Better contact with the same mesh: earlier, or at the start deeper inside.
bool IsBetterMeshContact(const FCoreContact& Candidate, const FCoreContact& Best)
{
	if (Candidate.Time != Best.Time)
	{
		return Candidate.Time < Best.Time;
	}
	return Candidate.PenetrationDepth > Best.PenetrationDepth;
}

bool SweepMesh(const FCollisionPrimitive& Primitive, const FTraceRequest& Request, double MaxTime, FPrimitiveHit& Out)
{
	const FTriangleMeshShape& Mesh = *Primitive.Mesh;
	const FBox StartBounds = Request.Shape.GetBounds();
	// Joining the bounds at both ends of the motion covers the whole straight path up to MaxTime.
	const FBox SweptBounds = (StartBounds + StartBounds.ShiftBy(Request.Delta * MaxTime)).ExpandBy(ContactTolerance);
	bool bHit = false;
	FCoreContact Best;
	int32 BestTriangle = INDEX_NONE;
	Mesh.QueryBox(SweptBounds, [&](int32 Triangle) {
		FVector A;
		FVector B;
		FVector C;
		Mesh.GetTriangle(Triangle, A, B, C);
		FCoreContact Contact;
		// After the first hit the limit drops to Best.Time, so a later triangle can only tie or
		// come earlier. With Best.Time at 0.4, a triangle met at 0.6 is rejected inside CastCores.
		if (CastCores(Request.Shape, Request.Delta, FConvexCore::MakeTriangle(A, B, C), bHit ? Best.Time : MaxTime, Contact) &&
			(!bHit || IsBetterMeshContact(Contact, Best)))
		{
			Best = Contact;
			BestTriangle = Triangle;
			bHit = true;
		}
		return true;
	});
	if (!bHit)
	{
		return false;
	}
	FillFromContact(Best, Out);
	const FVector Face = Mesh.GetFaceNormal(BestTriangle);
	// Either side can be hit, so the face normal is turned to agree with the contact normal. A
	// start inside keeps the push-out direction instead.
	Out.ImpactNormal = Best.bStartPenetrating ? Best.Normal : ((Face | Best.Normal) >= 0.0 ? Face : -Face);
	Out.FaceIndex = Mesh.GetSourceFace(BestTriangle);
	return true;
}
} // namespace

bool TracePrimitive(const FCollisionPrimitive& Primitive, const FTraceRequest& Request, double MaxTime, FPrimitiveHit& OutHit)
{
	if (Request.bLine)
	{
		return TraceLine(Primitive, Request, MaxTime, OutHit);
	}
	if (Primitive.Kind == FCollisionPrimitive::EKind::TriangleMesh)
	{
		return SweepMesh(Primitive, Request, MaxTime, OutHit);
	}
	FCoreContact Contact;
	if (!CastCores(Request.Shape, Request.Delta, Primitive.ToCore(), MaxTime, Contact))
	{
		return false;
	}
	FillFromContact(Contact, OutHit);
	OutHit.ImpactNormal =
		Contact.bStartPenetrating ? Contact.Normal : Primitive.OpposingNormal(Contact.ImpactPoint, Request.Delta, Contact.Normal);
	return true;
}

void TraceScene(const FAabbTree& Tree, const std::vector<FCollisionPrimitive>& Primitives, const FTraceRequest& Request,
				const FQueryFilter& Filter, FHitGather& Gather)
{
	// Lines keep a start inside whatever the flag says; the flag only governs sweeps.
	const bool bKeepInitialOverlaps = Request.bLine || Filter.GetParams().bFindInitialOverlaps;
	const FCollisionPrimitive* PrimitiveData = Primitives.data();
	Tree.RayCast(Request.Start, Request.Delta, Request.Extent, 1.0, [&](int32 PrimitiveIndex, double) {
		const FCollisionPrimitive& Primitive = PrimitiveData[PrimitiveIndex];
		const EQueryHit Type = Filter.Classify(Primitive);
		if (Type != EQueryHit::None)
		{
			FPrimitiveHit Hit;
			if (TracePrimitive(Primitive, Request, Gather.GetClipTime(), Hit) && (bKeepInitialOverlaps || !Hit.bStartPenetrating))
			{
				Hit.Type = Type;
				// Points into the caller's array, so the hit is good only while that array stays
				// unchanged.
				Hit.Primitive = &Primitive;
				Gather.Add(Hit);
			}
		}
		return Gather.GetClipTime();
	});
}
} // namespace PhysicsCore
