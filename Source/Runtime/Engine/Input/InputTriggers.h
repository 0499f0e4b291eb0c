#pragma once

#include "CoreUObject/Object.h"
#include "Engine/Input/InputActionValue.h"

#include "InputTriggers.generated.h"

// Where a trigger stands this frame: not actuated, building up, or firing.
UENUM(BlueprintType)
enum class ETriggerState : uint8
{
	None,
	Ongoing,
	Triggered,
};

// The events an action's handlers bind to, from its trigger state last frame and this frame: Started on the first
// frame out of None, Triggered every frame it fires, Completed when it stops firing, Canceled when it stops while
// only building up.
UENUM(BlueprintType)
enum class ETriggerEvent : uint8
{
	None,
	Triggered,
	Started,
	Ongoing,
	Canceled,
	Completed,
};

// Decides from a mapped key's value when the action fires. A mapping without triggers fires while its value is
// not zero.
UCLASS(Abstract, EditInlineNew)
class UInputTrigger : public UObject
{
	GENERATED_BODY()

public:
	UInputTrigger() = default;

	// Values at or above this magnitude count as actuated.
	UPROPERTY(EditAnywhere)
	float ActuationThreshold = 0.5f;

	bool IsActuated(const FInputActionValue& Value) const { return Value.GetMagnitudeSq() >= ActuationThreshold * ActuationThreshold; }
	// Called once per frame with the mapping's value this frame and last frame. A trigger keeps no state of its own:
	// one mapping context may serve several players.
	virtual ETriggerState UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const
	{
		return ETriggerState::None;
	}
};

// Fires every frame the key is actuated.
UCLASS()
class UInputTriggerDown : public UInputTrigger
{
	GENERATED_BODY()

public:
	UInputTriggerDown() = default;

	ETriggerState UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const override;
};

// Fires once, on the frame the key becomes actuated.
UCLASS()
class UInputTriggerPressed : public UInputTrigger
{
	GENERATED_BODY()

public:
	UInputTriggerPressed() = default;

	ETriggerState UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const override;
};

// Fires once, on the frame the key stops being actuated (building up while it is held).
UCLASS()
class UInputTriggerReleased : public UInputTrigger
{
	GENERATED_BODY()

public:
	UInputTriggerReleased() = default;

	ETriggerState UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const override;
};

// The event that a change of trigger state gives.
ETriggerEvent GetTriggerEventFromStates(ETriggerState LastState, ETriggerState NewState);
