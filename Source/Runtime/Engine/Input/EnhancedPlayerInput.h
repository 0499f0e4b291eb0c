#pragma once

#include "Core/Map.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputTriggers.h"
#include "Engine/Input/PlayerInput.h"

#include "EnhancedPlayerInput.generated.h"

class UEnhancedInputLocalPlayerSubsystem;
class UInputAction;
struct FEnhancedActionKeyMapping;

// Where one action stands this frame.
struct FInputActionInstance
{
	ETriggerState TriggerState = ETriggerState::None;
	FInputActionValue Value;
};

// The player input of enhanced input: each frame it reads the mapping contexts its local player's subsystem applies,
// works out every mapped action's value and trigger state from the keys, and calls the action bindings of the
// enhanced input components on the stack for the events that gives; then the key and axis bindings run as before.
UCLASS(Transient)
class UEnhancedPlayerInput : public UPlayerInput
{
	GENERATED_BODY()

public:
	UEnhancedPlayerInput() = default;

	void ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused) override;

	// The action's value and state as of the last processed frame.
	FInputActionValue GetActionValue(const UInputAction* Action) const;
	UEnhancedInputLocalPlayerSubsystem* GetEnhancedInputSubsystem() const;

private:
	FInputActionValue EvaluateMapping(const FEnhancedActionKeyMapping& Mapping, float DeltaTime, ETriggerState& OutState);
	void EvaluateActions(TMap<const UInputAction*, FInputActionInstance>& OutFrame, float DeltaTime);
	void DispatchActionEvents(const TArray<UInputComponent*>& InputComponentStack, const TMap<const UInputAction*, FInputActionInstance>& Frame);

	TMap<const UInputAction*, FInputActionInstance> ActionInstances;
	// The last value of each mapping, for triggers that fire on a change.
	TMap<const FEnhancedActionKeyMapping*, FInputActionValue> LastMappingValues;
};
