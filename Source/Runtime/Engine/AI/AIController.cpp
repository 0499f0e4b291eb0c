/*
 * Drives a pawn's facing and its moves. Focus requests are stored in one slot per priority, and
 * Tick reads them back from the highest priority down to set the control rotation and turn the
 * pawn. Moves are independent of focus: MoveToLocation settles the goal and the points, then hands
 * them to the path following component, which also supplies the move status. Unpossessing stops a
 * move through the same StopMovement that callers use.
 */
#include "Engine/AI/AIController.h"

#include "Engine/AI/NavigationSystem.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Movement/PawnMovementComponent.h"
#include "Engine/World/World.h"

AAIController::AAIController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	bWantsPlayerState = false;
	PathFollowingComponent = CreateDefaultSubobject<UPathFollowingComponent>(TEXT("PathFollowingComponent"));
}

void AAIController::SetFocus(AActor* NewFocus, EAIFocusPriority::Type InPriority)
{
	// The priority is unsigned, so this upper bound alone keeps the array index in range.
	if (InPriority > EAIFocusPriority::LastFocusPriority)
	{
		return;
	}
	FFocusKnowledge& Focus = FocusInformation[InPriority];
	Focus.Actor = NewFocus;
	Focus.bHasPosition = false;
}

void AAIController::SetFocalPoint(FVector NewFocus, EAIFocusPriority::Type InPriority)
{
	if (InPriority > EAIFocusPriority::LastFocusPriority)
	{
		return;
	}
	FFocusKnowledge& Focus = FocusInformation[InPriority];
	Focus.Actor = nullptr;
	Focus.Position = NewFocus;
	Focus.bHasPosition = true;
}

void AAIController::ClearFocus(EAIFocusPriority::Type InPriority)
{
	if (InPriority <= EAIFocusPriority::LastFocusPriority)
	{
		FocusInformation[InPriority] = FFocusKnowledge();
	}
}

AActor* AAIController::GetFocusActorForPriority(EAIFocusPriority::Type InPriority) const
{
	return InPriority <= EAIFocusPriority::LastFocusPriority ? FocusInformation[InPriority].Actor.Get() : nullptr;
}

FVector AAIController::GetFocalPointForPriority(EAIFocusPriority::Type InPriority) const
{
	if (InPriority > EAIFocusPriority::LastFocusPriority)
	{
		return FVector::ZeroVector;
	}
	const FFocusKnowledge& Focus = FocusInformation[InPriority];
	if (const AActor* Actor = Focus.Actor.Get())
	{
		return Actor->GetActorLocation();
	}
	// An actor that no longer resolves leaves no point behind, since SetFocus cleared
	// bHasPosition, so the result is zero.
	return Focus.bHasPosition ? Focus.Position : FVector::ZeroVector;
}

AActor* AAIController::GetFocusActor() const
{
	for (int32 Priority = EAIFocusPriority::LastFocusPriority; Priority >= 0; --Priority)
	{
		const FFocusKnowledge& Focus = FocusInformation[Priority];
		if (AActor* Actor = Focus.Actor.Get())
		{
			return Actor;
		}
		// A point hides actors at lower priorities: with a point at Gameplay (2) and an actor at
		// Move (1), the result is null.
		if (Focus.bHasPosition)
		{
			return nullptr;
		}
	}
	return nullptr;
}

FVector AAIController::GetFocalPoint() const
{
	for (int32 Priority = EAIFocusPriority::LastFocusPriority; Priority >= 0; --Priority)
	{
		const FFocusKnowledge& Focus = FocusInformation[Priority];
		// A slot whose actor has gone counts as unset, so the next lower priority takes over
		// without a ClearFocus call.
		if (Focus.Actor.IsValid() || Focus.bHasPosition)
		{
			return GetFocalPointForPriority(static_cast<EAIFocusPriority::Type>(Priority));
		}
	}
	return FVector::ZeroVector;
}

void AAIController::UpdateControlRotation(float DeltaTime, bool bUpdatePawn)
{
	APawn* const MyPawn = GetPawn();
	if (!MyPawn)
	{
		return;
	}
	const FVector FocalPoint = GetFocalPoint();
	const FVector Direction = FocalPoint - MyPawn->GetPawnViewLocation();
	// Zero is how GetFocalPoint reports that nothing is set, and a near-zero direction gives no
	// usable heading; both keep the current rotation.
	if (FocalPoint.IsZero() || Direction.IsNearlyZero())
	{
		return;
	}
	FRotator NewControlRotation = Direction.Rotation();
	// Wraps the yaw into 0 to 360, so -90 becomes 270.
	NewControlRotation.Yaw = FRotator::ClampAxis(NewControlRotation.Yaw);
	SetControlRotation(NewControlRotation);
	if (bUpdatePawn)
	{
		MyPawn->FaceRotation(NewControlRotation, DeltaTime);
	}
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
	// From here on the projected point replaces Dest, both in the arrival test and as the end of
	// the path.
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
	// A negative radius becomes 0, so only an exact horizontal match counts. With radius 50, a
	// goal offset by (30, 40) gives 2500 <= 2500 and counts as reached, provided the heights
	// differ by less than 200.
	if (FVector::DistSquared2D(Start, Goal) <= FMath::Square(static_cast<double>(FMath::Max(AcceptanceRadius, 0.0f))) &&
		FMath::Abs(Start.Z - Goal.Z) < 200.0)
	{
		PathFollowingComponent->AbortMove();
		return EPathFollowingRequestResult::AlreadyAtGoal;
	}
	// Without path finding, these two points are the whole path.
	TArray<FVector> Points = {Start, Goal};
	if (bUsePathfinding)
	{
		bool bPartial = false;
		// Failing here returns before RequestMove, and nothing above has aborted a move already
		// under way.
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
	if (APawn* MyPawn = GetPawn(); MyPawn && MyPawn->GetMovementComponent())
	{
		MyPawn->GetMovementComponent()->StopMovementImmediately();
	}
}

void AAIController::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UpdateControlRotation(DeltaSeconds);
}

void AAIController::OnUnPossess()
{
	// StopMovement reaches the pawn through GetPawn, so it runs before the base class handles the
	// unpossess.
	StopMovement();
	Super::OnUnPossess();
}
