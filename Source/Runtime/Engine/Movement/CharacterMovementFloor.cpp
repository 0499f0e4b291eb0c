#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/World.h"

namespace
{
// The floor sweep starts from a capsule this much shorter (at the top), so it does not begin inside the floor.
constexpr float FloorSweepShrinkScale = 0.9f;
// The edge retry sweeps with a nearly flat capsule.
constexpr float FloorSweepShrinkScaleOverlap = 0.1f;
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
	if (!Hit.IsValidBlockingHit())
	{
		return false;
	}
	// Never walk up vertical or overhanging surfaces.
	if (Hit.ImpactNormal.Z < UE_KINDA_SMALL_NUMBER)
	{
		return false;
	}
	return Hit.ImpactNormal.Z >= WalkableFloorZ;
}

bool UCharacterMovementComponent::IsWithinEdgeTolerance(const FVector& CapsuleLocation, const FVector& TestImpactPoint,
	float CapsuleRadius) const
{
	const double DistFromCenterSq = (TestImpactPoint - CapsuleLocation).SizeSquared2D();
	const double ReducedRadius = FMath::Max(SWEEP_EDGE_REJECT_DISTANCE + UE_KINDA_SMALL_NUMBER, CapsuleRadius - SWEEP_EDGE_REJECT_DISTANCE);
	return DistFromCenterSq < ReducedRadius * ReducedRadius;
}

void UCharacterMovementComponent::ComputeFloorDist(const FVector& CapsuleLocation, float LineDistance, float SweepDistance,
	FFindFloorResult& OutFloorResult, float SweepRadius, const FHitResult* DownwardSweepResult) const
{
	OutFloorResult.Clear();
	const UCapsuleComponent* Capsule = CharacterOwner ? CharacterOwner->GetCapsuleComponent() : nullptr;
	const UWorld* World = GetWorld();
	if (!Capsule || !World)
	{
		return;
	}
	float PawnRadius = 0.0f;
	float PawnHalfHeight = 0.0f;
	Capsule->GetScaledCapsuleSize(PawnRadius, PawnHalfHeight);

	// A sweep just made straight down (landing) already tells where the floor is.
	bool bSkipSweep = false;
	if (DownwardSweepResult && DownwardSweepResult->IsValidBlockingHit())
	{
		const FVector& Start = DownwardSweepResult->TraceStart;
		const FVector& End = DownwardSweepResult->TraceEnd;
		if (Start.Z > End.Z && (Start - End).SizeSquared2D() <= UE_KINDA_SMALL_NUMBER)
		{
			if (IsWithinEdgeTolerance(DownwardSweepResult->Location, DownwardSweepResult->ImpactPoint, PawnRadius))
			{
				bSkipSweep = true;
				const bool bIsWalkable = IsWalkable(*DownwardSweepResult);
				const float FloorDist = static_cast<float>(CapsuleLocation.Z - DownwardSweepResult->Location.Z);
				OutFloorResult.SetFromSweep(*DownwardSweepResult, FloorDist, bIsWalkable);
				if (bIsWalkable)
				{
					return;
				}
			}
		}
	}
	if (SweepDistance < LineDistance)
	{
		return;
	}

	const FCollisionQueryParams QueryParams = MakeSweepParams(SCENE_QUERY_STAT(ComputeFloorDist));
	const FCollisionResponseParams ResponseParam = GetCapsuleResponseParams();
	const ECollisionChannel CollisionChannel = GetCapsuleChannel();

	if (!bSkipSweep && SweepDistance > 0.0f && SweepRadius > 0.0f)
	{
		// Sweep a capsule shortened at the top so that it starts clear of anything it stands in.
		const float ShrinkScale = FloorSweepShrinkScale;
		float ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - ShrinkScale);
		float TraceDist = SweepDistance + ShrinkHeight;
		FCollisionShape CapsuleShape = FCollisionShape::MakeCapsule(SweepRadius, PawnHalfHeight - ShrinkHeight);
		FHitResult Hit(1.0f);
		bool bBlockingHit = World->SweepSingleByChannel(Hit, CapsuleLocation, CapsuleLocation + FVector(0.0, 0.0, -TraceDist),
			FQuat::Identity, CollisionChannel, CapsuleShape, QueryParams, ResponseParam);
		if (bBlockingHit && (Hit.bStartPenetrating || !IsWithinEdgeTolerance(CapsuleLocation, Hit.ImpactPoint, CapsuleShape.Capsule.Radius)))
		{
			// On an edge (or stuck): retry with a narrower, flatter capsule so the rim does not count as floor.
			CapsuleShape.Capsule.Radius = FMath::Max(0.0f, CapsuleShape.Capsule.Radius - SWEEP_EDGE_REJECT_DISTANCE - UE_KINDA_SMALL_NUMBER);
			if (CapsuleShape.Capsule.Radius > UE_KINDA_SMALL_NUMBER)
			{
				ShrinkHeight = (PawnHalfHeight - PawnRadius) * (1.0f - FloorSweepShrinkScaleOverlap);
				TraceDist = SweepDistance + ShrinkHeight;
				CapsuleShape.Capsule.HalfHeight = FMath::Max(PawnHalfHeight - ShrinkHeight, CapsuleShape.Capsule.Radius);
				Hit.Reset(1.0f, false);
				bBlockingHit = World->SweepSingleByChannel(Hit, CapsuleLocation, CapsuleLocation + FVector(0.0, 0.0, -TraceDist),
					FQuat::Identity, CollisionChannel, CapsuleShape, QueryParams, ResponseParam);
			}
		}
		if (bBlockingHit && !Hit.bStartPenetrating)
		{
			const float SweepResult = FMath::Max(-MAX_FLOOR_DIST, Hit.Time * TraceDist - ShrinkHeight);
			OutFloorResult.SetFromSweep(Hit, SweepResult, false);
			if (IsWalkable(Hit) && SweepResult <= SweepDistance)
			{
				OutFloorResult.bWalkableFloor = true;
				return;
			}
		}
		else if (bBlockingHit)
		{
			// Stuck in something: report it so the walking update can push the character out.
			OutFloorResult.SetFromSweep(Hit, 0.0f, false);
			return;
		}
	}

	// The sweep found nothing walkable under the capsule: nothing below means no floor.
	if (!OutFloorResult.bBlockingHit && !OutFloorResult.HitResult.bStartPenetrating)
	{
		OutFloorResult.FloorDist = SweepDistance;
		return;
	}

	// Something unwalkable under the rim: a line straight down from the centre tells what the feet stand over.
	if (LineDistance > 0.0f)
	{
		const float ShrinkHeight = PawnHalfHeight;
		const FVector LineTraceStart = CapsuleLocation;
		const float TraceDist = LineDistance + ShrinkHeight;
		FHitResult Hit(1.0f);
		const bool bBlockingHit = World->LineTraceSingleByChannel(Hit, LineTraceStart, LineTraceStart + FVector(0.0, 0.0, -TraceDist),
			CollisionChannel, QueryParams, ResponseParam);
		if (bBlockingHit && Hit.Time > 0.0f)
		{
			const float LineResult = FMath::Max(-MAX_FLOOR_DIST, Hit.Time * TraceDist - ShrinkHeight);
			OutFloorResult.bBlockingHit = true;
			if (LineResult <= LineDistance && IsWalkable(Hit))
			{
				OutFloorResult.SetFromLineTrace(Hit, OutFloorResult.FloorDist, LineResult, true);
				return;
			}
		}
	}
	OutFloorResult.bWalkableFloor = false;
}

void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation,
	const FHitResult* DownwardSweepResult) const
{
	if (!HasValidData() || !UpdatedPrimitive || !UpdatedPrimitive->IsQueryCollisionEnabled())
	{
		OutFloorResult.Clear();
		return;
	}
	// A walking capsule looks a step further down than it hovers, so it follows the floor down stairs.
	const float HeightCheckAdjust = IsMovingOnGround() ? MAX_FLOOR_DIST + UE_KINDA_SMALL_NUMBER : -MAX_FLOOR_DIST;
	const float FloorSweepTraceDist = FMath::Max(MAX_FLOOR_DIST, MaxStepHeight + HeightCheckAdjust);
	const float FloorLineTraceDist = FloorSweepTraceDist;

	const UPrimitiveComponent* CachedFloor = CurrentFloor.HitResult.GetComponent();
	if (bCanUseCachedLocation && !bForceNextFloorCheck && !bJustTeleported && CurrentFloor.IsWalkableFloor() && CachedFloor &&
		CachedFloor->IsQueryCollisionEnabled() &&
		CachedFloor->GetCollisionResponseToChannel(UpdatedPrimitive->GetCollisionObjectType()) == ECR_Block)
	{
		// Standing still on a floor that still blocks the capsule: the last result still holds.
		OutFloorResult = CurrentFloor;
		return;
	}
	ComputeFloorDist(CapsuleLocation, FloorLineTraceDist, FloorSweepTraceDist, OutFloorResult, CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleRadius(),
		DownwardSweepResult);
}

bool UCharacterMovementComponent::IsValidLandingSpot(const FVector& CapsuleLocation, const FHitResult& Hit) const
{
	if (!Hit.bBlockingHit || !CharacterOwner)
	{
		return false;
	}
	if (!Hit.bStartPenetrating)
	{
		if (!IsWalkable(Hit))
		{
			return false;
		}
		float PawnRadius = 0.0f;
		float PawnHalfHeight = 0.0f;
		CharacterOwner->GetCapsuleComponent()->GetScaledCapsuleSize(PawnRadius, PawnHalfHeight);
		// A hit on the upper half of the capsule is a ceiling or a wall, not ground.
		const double LowerHemisphereZ = Hit.Location.Z - PawnHalfHeight + PawnRadius;
		if (Hit.ImpactPoint.Z >= LowerHemisphereZ)
		{
			return false;
		}
		if (!IsWithinEdgeTolerance(Hit.Location, Hit.ImpactPoint, PawnRadius))
		{
			return false;
		}
	}
	else if (Hit.Normal.Z < UE_KINDA_SMALL_NUMBER)
	{
		return false;
	}
	FFindFloorResult FloorResult;
	FindFloor(CapsuleLocation, FloorResult, false, &Hit);
	return FloorResult.IsWalkableFloor();
}
