#include "Engine/AI/AIController.h"

#include "Engine/AI/NavigationSystem.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"

AAIController::AAIController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PathFollowingComponent = CreateDefaultSubobject<UPathFollowingComponent>(TEXT("PathFollowingComponent"));
}

EPathFollowingStatus::Type AAIController::GetMoveStatus() const
{
	return PathFollowingComponent ? PathFollowingComponent->GetStatus() : EPathFollowingStatus::Idle;
}

EPathFollowingRequestResult::Type AAIController::MoveToLocation(const FVector& Dest, float AcceptanceRadius, bool bStopOnOverlap,
	bool bUsePathfinding, bool bProjectDestinationToNavigation, bool bCanStrafe, bool bAllowPartialPath)
{
	APawn* MyPawn = GetPawn();
	if (!MyPawn || !PathFollowingComponent)
	{
		return EPathFollowingRequestResult::Failed;
	}
	const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
	FVector Goal = Dest;
	if (bProjectDestinationToNavigation)
	{
		FNavLocation Projected;
		if (!Navigation || !Navigation->ProjectPointToNavigation(Dest, Projected, FVector(200.0, 200.0, 200.0)))
		{
			return EPathFollowingRequestResult::Failed;
		}
		Goal = Projected.Location;
	}
	const FVector Start = MyPawn->GetActorLocation();
	if (FVector::DistSquared2D(Start, Goal) <= FMath::Square(static_cast<double>(FMath::Max(AcceptanceRadius, 0.0f))) &&
		FMath::Abs(Start.Z - Goal.Z) < 200.0)
	{
		PathFollowingComponent->AbortMove();
		return EPathFollowingRequestResult::AlreadyAtGoal;
	}
	TArray<FVector> Points = {Start, Goal};
	if (bUsePathfinding)
	{
		bool bPartial = false;
		if (!Navigation || !Navigation->FindPathSync(Start, Goal, Points, bPartial) || (bPartial && !bAllowPartialPath))
		{
			return EPathFollowingRequestResult::Failed;
		}
	}
	PathFollowingComponent->RequestMove(Points, AcceptanceRadius, bStopOnOverlap);
	return EPathFollowingRequestResult::RequestSuccessful;
}

void AAIController::StopMovement()
{
	if (PathFollowingComponent)
	{
		PathFollowingComponent->AbortMove();
	}
}

void AAIController::OnUnPossess()
{
	StopMovement();
	Super::OnUnPossess();
}
