/*
 * Steers the controlled pawn along a list of points, one movement input per tick. RequestMove
 * stores the path, then TickComponent moves NextPathIndex past the corners HasReached accepts and
 * heads for the first one left. Arriving, losing the pawn and cancelling all go through AbortMove,
 * so Idle alone does not tell them apart.
 */
#include "Engine/AI/PathFollowingComponent.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"

namespace
{
// A corner counts as passed this close (2D), so the pawn never circles a point it cannot quite touch.
constexpr double CornerReach = 30.0;
} // namespace

UPathFollowingComponent::UPathFollowingComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
}

FAIRequestID UPathFollowingComponent::RequestMove(const TArray<FVector>& Points, float InAcceptanceRadius, bool bInStopOnOverlap)
{
	PathPoints = Points;
	// Point 0 is where the path starts, so a longer path heads for point 1 at once; a single point
	// is itself the goal.
	NextPathIndex = PathPoints.Num() > 1 ? 1 : 0;
	AcceptanceRadius = FMath::Max(InAcceptanceRadius, 0.0f);
	bStopOnOverlap = bInStopOnOverlap;
	Status = PathPoints.IsEmpty() ? EPathFollowingStatus::Idle : EPathFollowingStatus::Moving;
	CurrentRequestId.RequestID = NextRequestId++;
	return CurrentRequestId;
}

void UPathFollowingComponent::AbortMove()
{
	PathPoints.Reset();
	NextPathIndex = 0;
	Status = EPathFollowingStatus::Idle;
}

void UPathFollowingComponent::PauseMove()
{
	// Path and index stay untouched, so ResumeMove continues towards the same corner.
	if (Status == EPathFollowingStatus::Moving)
	{
		Status = EPathFollowingStatus::Paused;
	}
}

void UPathFollowingComponent::ResumeMove()
{
	if (Status == EPathFollowingStatus::Paused)
	{
		Status = EPathFollowingStatus::Moving;
	}
}

bool UPathFollowingComponent::HasReached(const FVector& PawnLocation, const FVector& Point, bool bGoal) const
{
	// The floor of 1 keeps a zero acceptance radius reachable. With a radius of 50 and a capsule
	// of 34, stopping on overlap gives 84; height is ignored.
	double Reach = bGoal ? FMath::Max(static_cast<double>(AcceptanceRadius), 1.0) : CornerReach;
	if (bGoal && bStopOnOverlap)
	{
		if (const ACharacter* Character = Cast<ACharacter>(GetOwner() ? Cast<AController>(GetOwner())->GetPawn() : nullptr))
		{
			Reach += Character->GetCapsuleComponent()->GetScaledCapsuleRadius();
		}
	}
	return FVector::DistSquared2D(PawnLocation, Point) <= Reach * Reach;
}

void UPathFollowingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	const AController* Controller = Cast<AController>(GetOwner());
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	if (Status != EPathFollowingStatus::Moving)
	{
		return;
	}
	if (!Pawn || !PathPoints.IsValidIndex(NextPathIndex))
	{
		AbortMove();
		return;
	}
	const FVector Location = Pawn->GetActorLocation();
	// Several close corners can be passed in one tick; only the last point is tested as the goal.
	while (PathPoints.IsValidIndex(NextPathIndex) && HasReached(Location, PathPoints[NextPathIndex], NextPathIndex == PathPoints.Num() - 1))
	{
		++NextPathIndex;
	}
	if (!PathPoints.IsValidIndex(NextPathIndex))
	{
		AbortMove();
		return;
	}
	const FVector Direction = (PathPoints[NextPathIndex] - Location).GetSafeNormal2D();
	Pawn->AddMovementInput(Direction, 1.0f);
}
