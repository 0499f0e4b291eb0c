#include "Engine/Movement/MovementComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "PhysicsCore/HitResult.h"

namespace
{
// How far beyond the reported depth a penetration is resolved, so the next sweep does not start touching.
constexpr double PenetrationPullback = 0.125;
// A blocking hit whose normal is this close to the previous one is the same wall.
constexpr double SameWallDot = 0.999;
}

UMovementComponent::UMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	bWantsInitializeComponent = true;
	// A movement component is at work from the start, as its owner begins to move.
	bAutoActivate = true;
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	UpdatedComponent = NewUpdatedComponent;
	UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

void UMovementComponent::OnRegister()
{
	Super::OnRegister();
	BindUpdatedComponent();
}

void UMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	BindUpdatedComponent();
}

void UMovementComponent::BindUpdatedComponent()
{
	// A component set in a constructor (assigned, not set) still needs the owner references SetUpdatedComponent keeps.
	USceneComponent* Target = UpdatedComponent.Get();
	if (!Target && bAutoRegisterUpdatedComponent && GetOwner())
	{
		Target = GetOwner()->GetRootComponent();
	}
	if (Target)
	{
		SetUpdatedComponent(Target);
	}
}

bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit,
	ETeleportType Teleport)
{
	if (!UpdatedComponent)
	{
		if (OutHit)
		{
			OutHit->Init();
		}
		return false;
	}
	FHitResult LocalHit;
	FHitResult* Hit = OutHit ? OutHit : &LocalHit;
	const bool bMoved = UpdatedComponent->MoveComponent(Delta, NewRotation, bSweep, Hit, MOVECOMP_NoFlags, Teleport);
	// Both sides hear of a blocking hit, the way a physics contact would tell them.
	if (Hit->bBlockingHit && GetOwner())
	{
		AActor* Other = Hit->GetActor();
		UPrimitiveComponent* OtherComp = Hit->GetComponent();
		GetOwner()->NotifyHit(UpdatedPrimitive, Other, OtherComp, true, Hit->ImpactPoint, Hit->ImpactNormal, FVector::ZeroVector, *Hit);
		if (Other && Other != GetOwner())
		{
			Other->NotifyHit(OtherComp, GetOwner(), UpdatedPrimitive, false, Hit->ImpactPoint, -Hit->ImpactNormal,
				FVector::ZeroVector, *Hit);
		}
	}
	return bMoved;
}

bool UMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit,
	ETeleportType Teleport)
{
	if (!UpdatedComponent)
	{
		OutHit.Reset(1.0f);
		return false;
	}
	bool bMoveResult = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
	if (OutHit.bStartPenetrating && UpdatedComponent)
	{
		const FVector Adjustment = GetPenetrationAdjustment(OutHit);
		if (ResolvePenetration(Adjustment, OutHit, NewRotation))
		{
			// Free again: the move itself gets its chance.
			bMoveResult = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit, Teleport);
		}
	}
	return bMoveResult;
}

FVector UMovementComponent::GetPenetrationAdjustment(const FHitResult& Hit) const
{
	if (!Hit.bStartPenetrating)
	{
		return FVector::ZeroVector;
	}
	const double Depth = FMath::Max(0.0, static_cast<double>(Hit.PenetrationDepth)) + PenetrationPullback;
	return Hit.Normal * Depth;
}

bool UMovementComponent::ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation)
{
	if (Adjustment.IsZero() || !UpdatedComponent)
	{
		return false;
	}
	// Sweep out first so the push does not land inside something else; when even that starts stuck, place it.
	FHitResult SweepOutHit;
	const bool bMoved = MoveUpdatedComponent(Adjustment, NewRotation, true, &SweepOutHit, ETeleportType::TeleportPhysics);
	if (bMoved && !SweepOutHit.bStartPenetrating)
	{
		return true;
	}
	if (SweepOutHit.bStartPenetrating)
	{
		const FVector SecondAdjustment = Adjustment + GetPenetrationAdjustment(SweepOutHit);
		if (!SecondAdjustment.IsNearlyZero() && (SecondAdjustment | Adjustment) > 0.0)
		{
			return MoveUpdatedComponent(SecondAdjustment, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
		}
		return MoveUpdatedComponent(Adjustment, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
	}
	return bMoved;
}

FVector UMovementComponent::ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const
{
	// The part of the remaining move that runs along the surface.
	return (Delta - Normal * (Delta | Normal)) * Time;
}

float UMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact)
{
	if (!Hit.bBlockingHit || !UpdatedComponent)
	{
		return 0.0f;
	}
	float PercentTimeApplied = 0.0f;
	const FVector OldHitNormal = Normal;
	FVector SlideDelta = ComputeSlideVector(Delta, Time, Normal, Hit);
	if ((SlideDelta | Delta) <= 0.0)
	{
		return 0.0f;
	}
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
	const float FirstHitPercent = Hit.Time;
	PercentTimeApplied = FirstHitPercent;
	if (Hit.IsValidBlockingHit())
	{
		if (bHandleImpact)
		{
			HandleImpact(Hit, FirstHitPercent * Time, SlideDelta);
		}
		// A second wall: follow the crease between both, unless it turns back against the first move.
		TwoWallAdjust(SlideDelta, Hit, OldHitNormal);
		if (!SlideDelta.IsNearlyZero(1e-3) && (SlideDelta | Delta) > 0.0)
		{
			SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
			const float SecondHitPercent = Hit.Time * (1.0f - FirstHitPercent);
			PercentTimeApplied += SecondHitPercent;
			if (bHandleImpact && Hit.bBlockingHit)
			{
				HandleImpact(Hit, SecondHitPercent * Time, SlideDelta);
			}
		}
	}
	return FMath::Clamp(PercentTimeApplied, 0.0f, 1.0f);
}

void UMovementComponent::TwoWallAdjust(FVector& OutDelta, const FHitResult& Hit, const FVector& OldHitNormal) const
{
	const FVector Delta = OutDelta;
	const FVector HitNormal = Hit.Normal;
	if ((OldHitNormal | HitNormal) <= 0.0)
	{
		// The walls face each other (a corner narrower than 90 degrees): move along the crease.
		const FVector DesiredDir = Delta;
		FVector NewDir = HitNormal ^ OldHitNormal;
		NewDir = NewDir.GetSafeNormal();
		OutDelta = NewDir * (Delta | NewDir) * (1.0f - Hit.Time);
		if ((DesiredDir | OutDelta) < 0.0)
		{
			OutDelta = -OutDelta;
		}
		return;
	}
	if ((OldHitNormal | HitNormal) > SameWallDot)
	{
		OutDelta = ComputeSlideVector(Delta, 1.0f - Hit.Time, HitNormal, Hit);
		return;
	}
	// An open corner: slide along the new wall, but not back into the old one.
	const FVector DesiredDir = Delta;
	FVector NewDelta = ComputeSlideVector(Delta, 1.0f - Hit.Time, HitNormal, Hit);
	if ((NewDelta | OldHitNormal) < 0.0)
	{
		const FVector Crease = (HitNormal ^ OldHitNormal).GetSafeNormal();
		NewDelta = Crease * (NewDelta | Crease);
	}
	if ((NewDelta | DesiredDir) <= 0.0)
	{
		NewDelta = FVector::ZeroVector;
	}
	OutDelta = NewDelta;
}

void UMovementComponent::UpdateComponentVelocity()
{
	if (UpdatedComponent)
	{
		UpdatedComponent->ComponentVelocity = Velocity;
	}
}
