#pragma once

#include "Core/Math/Vector.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/Controller.h"

#include "AIController.generated.h"

// The priorities at which an AI controller may be told where to look; the highest one set wins.
namespace EAIFocusPriority
{
using Type = uint8;
inline constexpr Type Default = 0;
inline constexpr Type Move = 1;
inline constexpr Type Gameplay = 2;
inline constexpr Type LastFocusPriority = Gameplay;
} // namespace EAIFocusPriority

// The controller of a pawn that no player drives. It keeps, per priority, an actor or a point to look at and turns
// its pawn toward the highest priority one every frame; moves go through its path following: over the navigation
// mesh when path finding is asked for, else straight to the goal.
UCLASS(BlueprintType, Blueprintable)
class AAIController : public AController
{
	GENERATED_BODY()

public:
	explicit AAIController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// ---- Focus ----
	// Looks at the actor at that priority (and forgets a point set there).
	virtual void SetFocus(AActor* NewFocus, EAIFocusPriority::Type InPriority = EAIFocusPriority::Gameplay);
	// Looks at the point at that priority (and forgets an actor set there).
	virtual void SetFocalPoint(FVector NewFocus, EAIFocusPriority::Type InPriority = EAIFocusPriority::Gameplay);
	virtual void ClearFocus(EAIFocusPriority::Type InPriority);
	// The actor of the highest priority that has an actor or point; null when that one is a point or nothing is set.
	AActor* GetFocusActor() const;
	AActor* GetFocusActorForPriority(EAIFocusPriority::Type InPriority) const;
	// Where the pawn looks: the highest priority actor's location or point; zero when nothing is set.
	FVector GetFocalPoint() const;
	FVector GetFocalPointForPriority(EAIFocusPriority::Type InPriority) const;
	// Turns the control rotation (and the pawn, as it follows it) toward the focal point.
	virtual void UpdateControlRotation(float DeltaTime, bool bUpdatePawn = true);

	// ---- Movement ----
	UPathFollowingComponent* GetPathFollowingComponent() const { return PathFollowingComponent; }
	EPathFollowingStatus::Type GetMoveStatus() const;
	// Negative AcceptanceRadius means none. Fails without a pawn, when path finding finds no (complete, unless
	// partial paths are allowed) path, or when the destination cannot be projected and projection was asked for.
	EPathFollowingRequestResult::Type MoveToLocation(const FVector& Dest, float AcceptanceRadius = -1.0f, bool bStopOnOverlap = true,
		bool bUsePathfinding = true, bool bProjectDestinationToNavigation = false, bool bCanStrafe = true, bool bAllowPartialPath = true);
	// Ends whatever the pawn was moving to: the path move is aborted and the pawn's movement stops at once.
	virtual void StopMovement();

	void Tick(float DeltaSeconds) override;

protected:
	void OnUnPossess() override;

private:
	struct FFocusKnowledge
	{
		TWeakObjectPtr<AActor> Actor;
		FVector Position = FVector::ZeroVector;
		bool bHasPosition = false;
	};
	FFocusKnowledge FocusInformation[EAIFocusPriority::LastFocusPriority + 1];

	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UPathFollowingComponent> PathFollowingComponent;
};
