#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

FCollisionScene& UWorld::GetCollisionScene() const
{
	if (!CollisionScene)
	{
		CollisionScene = std::make_shared<FCollisionScene>();
	}
	return *CollisionScene;
}

bool UWorld::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().LineTraceSingleByChannel(OutHit, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().LineTraceMultiByChannel(OutHits, Start, End, TraceChannel, Params, ResponseParam);
}

bool UWorld::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	return GetCollisionScene().LineTraceSingleByObjectType(OutHit, Start, End, ObjectQueryParams, Params);
}

bool UWorld::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	return GetCollisionScene().LineTraceMultiByObjectType(OutHits, Start, End, ObjectQueryParams, Params);
}

bool UWorld::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().SweepSingleByChannel(OutHit, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().SweepMultiByChannel(OutHits, Start, End, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	return GetCollisionScene().SweepSingleByObjectType(OutHit, Start, End, Rot, ObjectQueryParams, CollisionShape, Params);
}

bool UWorld::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().OverlapBlockingTestByChannel(Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().OverlapAnyTestByChannel(Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	return GetCollisionScene().OverlapMultiByChannel(OutOverlaps, Pos, Rot, TraceChannel, CollisionShape, Params, ResponseParam);
}

bool UWorld::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	return GetCollisionScene().OverlapMultiByObjectType(OutOverlaps, Pos, Rot, ObjectQueryParams, CollisionShape, Params);
}

bool UWorld::EncroachingBlockingGeometry(const AActor* TestActor, const FVector& TestLocation, const FRotator& TestRotation,
	FVector* ProposedAdjustment) const
{
	if (ProposedAdjustment)
	{
		*ProposedAdjustment = FVector::ZeroVector;
	}
	const UPrimitiveComponent* Root = TestActor ? Cast<UPrimitiveComponent>(TestActor->GetRootComponent()) : nullptr;
	if (!Root || !Root->IsQueryCollisionEnabled())
	{
		return false;
	}
	// The root is tested where it would stand: a class default's root has no world transform of its own yet.
	const FTransform Placement(TestRotation, TestLocation, Root->GetRelativeScale3D());
	TArray<FPrimitiveCollisionPart> Parts;
	Root->GetCollisionParts(Parts);
	FCollisionQueryParams Params(SCENE_QUERY_STAT(EncroachingBlockingGeometry), false, TestActor);
	const FCollisionResponseParams Responses(Root->GetCollisionResponseToChannels());
	FCollisionScene& Scene = GetCollisionScene();
	for (const FPrimitiveCollisionPart& Part : Parts)
	{
		const FTransform PartToWorld = Part.LocalTransform * Placement;
		const FVector Scale = PartToWorld.GetScale3D().GetAbs();
		FCollisionShape Shape;
		switch (Part.Geometry.Shape)
		{
		case ECollisionBodyShape::Sphere:
			Shape = FCollisionShape::MakeSphere(static_cast<float>(Part.Geometry.SphereRadius * Scale.GetMin()));
			break;
		case ECollisionBodyShape::Capsule:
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
		if (Scene.OverlapBlockingTestByChannel(PartToWorld.GetLocation(), PartToWorld.GetRotation(), Root->GetCollisionObjectType(),
				Shape, Params, Responses))
		{
			return true;
		}
	}
	return false;
}
