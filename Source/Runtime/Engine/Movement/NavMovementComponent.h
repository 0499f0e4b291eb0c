/*
 * Gives a movement component a set of navigation abilities that other code can read or edit. The
 * CanEver queries read NavAgentProps directly, so a change made through the mutable reference
 * shows in the next query.
 */
#pragma once

#include "Engine/Movement/MovementComponent.h"

#include "NavMovementComponent.generated.h"

// What the navigation system may plan for an agent.
struct FNavAgentProperties
{
	// By default an agent may walk and jump; crouching, swimming and flying must be switched on.
	bool bCanCrouch = false;
	bool bCanJump = true;
	bool bCanWalk = true;
	bool bCanSwim = false;
	bool bCanFly = false;
	float AgentRadius = -1.0f;
	float AgentHeight = -1.0f;
};

// A movement component of something that navigates.
UCLASS(Abstract)
class UNavMovementComponent : public UMovementComponent
{
	GENERATED_BODY()

public:
	explicit UNavMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	FNavAgentProperties NavAgentProps;
	FNavAgentProperties& GetNavAgentPropertiesRef() { return NavAgentProps; }
	const FNavAgentProperties& GetNavAgentPropertiesRef() const { return NavAgentProps; }
	bool CanEverCrouch() const { return NavAgentProps.bCanCrouch; }
	bool CanEverJump() const { return NavAgentProps.bCanJump; }
	bool CanEverSwim() const { return NavAgentProps.bCanSwim; }
};
