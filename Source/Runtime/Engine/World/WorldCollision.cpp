/*
 * Answers a world's traces, sweeps and overlap tests by passing each one unchanged to its
 * collision scene, which is made on first use and then shared by all later calls. The queries
 * reach it through GetQueryScene, which first lets in bodies still held by an open batch;
 * GetCollisionScene alone does not, so code that calls it directly may miss them.
 * EncroachingBlockingGeometry builds on the same scene: it places each collision part of an
 * actor's root at a proposed transform and asks whether something blocks it there.
 */
#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/PrimitiveCollisionBatch.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

namespace
{
// The scene for a query: bodies waiting in an open collision batch are let in first.
const FCollisionScene& GetQueryScene(const UWorld& World)
{
	// Must come before the scene is read: a body added earlier in an open batch would otherwise be
	// invisible to this query.
	FPrimitiveCollisionBatch::FlushOpen(&World);
	return World.GetCollisionScene();
}
} // namespace

FCollisionScene& UWorld::GetCollisionScene() const
{
	// Created on demand even though the method is const, so a query on a world without any bodies
	// gets an empty scene rather than a null one.
	if (!CollisionScene)
	{
		CollisionScene = std::make_shared<FCollisionScene>();
	}
	return *CollisionScene;
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).LineTraceMultiByChannel(OutHits, Start, End, TraceChannel, Params, ResponseParam);
}

// Takes no response params, unlike the channel queries: the object query params select what can be
// hit.
bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	return GetQueryScene(*this).LineTraceSingleByObjectType(OutHit, Start, End, ObjectQueryParams, Params);
}

bool UWorld::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	return GetQueryScene(*this).LineTraceMultiByObjectType(OutHits, Start, End, ObjectQueryParams, Params);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).SweepSingleByChannel(OutHit, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).SweepMultiByChannel(OutHits, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	return GetQueryScene(*this).SweepSingleByObjectType(OutHit, Start, End, Rot, ObjectQueryParams, CollisionShape, Params);
}

// EncroachingBlockingGeometry calls the scene's version directly, so behaviour added to this
// wrapper would not reach it.
bool UWorld::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).OverlapBlockingTestByChannel(Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).OverlapAnyTestByChannel(Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetQueryScene(*this).OverlapMultiByChannel(OutOverlaps, Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	return GetQueryScene(*this).OverlapMultiByObjectType(OutOverlaps, Pos, Rot, ObjectQueryParams, CollisionShape, Params);
}

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation,
	FVector* ProposedAdjustment) const
{
	// Written ahead of the early returns, so the caller's vector is defined on every path.
	if (ProposedAdjustment)
	{
		*ProposedAdjustment = FVector::ZeroVector;
	}
	// A null actor, a missing root and a root that is no primitive all end up as null here and
	// count as not blocked.
	const UPrimitiveComponent* Root = TestActor ? Cast<UPrimitiveComponent>(TestActor->GetRootComponent()) : nullptr;
	if (!Root || !Root->IsQueryCollisionEnabled())
	{
		return false;
	}
	// The root is tested where it would stand: a class default's root has no world transform of its own yet.
	const FTransform Placement(TestRotation, TestLocation, Root->GetRelativeScale3D());
	TArray<FPrimitiveCollisionPart> Parts;
	Root->GetCollisionParts(Parts);
	// TestActor is passed as the actor to ignore, so one that already stands in the world does not
	// block itself.
	FCollisionQueryParams Params(SCENE_QUERY_STAT(EncroachingBlockingGeometry), false, TestActor);
	const FCollisionResponseParams Responses(Root->GetCollisionResponseToChannels());
	// Fetched once for all parts, so an open batch is flushed a single time before the loop.
	const FCollisionScene& Scene = GetQueryScene(*this);
	for (const FPrimitiveCollisionPart& Part : Parts)
	{
		// The part's local transform applies first, then the placement: a part at (0,0,50) under
		// scale 2, no rotation and location (100,0,0) lands at (100,0,100).
		const FTransform PartToWorld = Part.LocalTransform * Placement;
		// A mirrored root has negative scale; the absolute value keeps the sizes below from
		// turning negative.
		const FVector Scale = PartToWorld.GetScale3D().GetAbs();
		FCollisionShape Shape;
		switch (Part.Geometry.Shape)
		{
		case ECollisionBodyShape::Sphere:
			// A sphere cannot stretch, so the smallest axis decides: radius 50 under scale (1,2,3)
			// stays 50.
			Shape = FCollisionShape::MakeSphere(static_cast<float>(Part.Geometry.SphereRadius * Scale.GetMin()));
			break;
		case ECollisionBodyShape::Capsule:
			// The radius follows the smaller of X and Y, the half height follows Z: 30 and 90
			// under scale (2,1,1.5) become 30 and 135.
			Shape = FCollisionShape::MakeCapsule(static_cast<float>(Part.Geometry.CapsuleRadius * FMath::Min(Scale.X, Scale.Y)),
				static_cast<float>(Part.Geometry.CapsuleHalfHeight * Scale.Z));
			break;
		case ECollisionBodyShape::Box:
			Shape = FCollisionShape::MakeBox(Part.Geometry.BoxHalfExtent * Scale);
			break;
		default:
			// Triangles and instances only ever stand still; spawning tests the movable shapes.
			continue;
		}
		// The root's object type serves as the trace channel, together with its own responses, so
		// the test asks what would block this root. One blocked part settles the answer.
		if (Scene.OverlapBlockingTestByChannel(PartToWorld.GetLocation(), PartToWorld.GetRotation(), Root->GetCollisionObjectType(),
				Shape, Params, Responses))
		{
			return true;
		}
	}
	// Also reached when the root has no parts or only shapes that the switch skips.
	return false;
}
