#pragma once

#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/Controller.h"

#include "AIController.generated.h"

// The controller of a pawn that no player drives. Moves go through its path following: over the navigation mesh
// when path finding is asked for, else straight to the goal.
UCLASS(Blueprintable)
class AAIController : public AController
{
	GENERATED_BODY()

public:
	explicit AAIController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }
	EPathFollowingStatus::Type GetMoveStatus() const;
	// Negative AcceptanceRadius means none. Fails without a pawn, when path finding finds no (complete, unless
	// partial paths are allowed) path, or when the destination cannot be projected and projection was asked for.
	EPathFollowingRequestResult::Type MoveToLocation(const FVector& Dest, float AcceptanceRadius = -1.0f, bool bStopOnOverlap = true,
		bool bUsePathfinding = true, bool bProjectDestinationToNavigation = false, bool bCanStrafe = true, bool bAllowPartialPath = true);
	virtual void StopMovement();

protected:
	void OnUnPossess() override;

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UPathFollowingComponent> PathFollowingComponent;
};
