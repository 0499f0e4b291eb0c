/*
 * Gives input tests an object whose handlers note their calls as text in one list, in the order
 * they ran, while axis values go to a list of their own.
 */
#pragma once

#include "Core/Array.h"
#include "Core/String.h"
#include "CoreUObject/Object.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputCoreTypes.h"

#include "InputTestTypes.generated.h"

// Records the input handlers it is bound with: "Jump", "Key:W", "Axis:0.5", "Move:(X,Y)".
UCLASS()
class UInputTestReceiver : public UObject
{
	GENERATED_BODY()

public:
	UInputTestReceiver() = default;

	void OnJump() { Calls.Add(TEXT("Jump")); }
	void OnStop() { Calls.Add(TEXT("Stop")); }
	void OnKey(FKey Key) { Calls.Add(TEXT("Key:") + Key.ToString()); }
	void OnAxis(float Value) { AxisValues.Add(Value); }
	void OnStarted() { Calls.Add(TEXT("Started")); }
	void OnCompleted() { Calls.Add(TEXT("Completed")); }
	void OnMove(const FInputActionValue& Value)
	{
		const FVector2D Move = Value.Get<FVector2D>();
		// %g drops trailing zeros, so 1.0 is written as 1 and tests can expect "Move:(0,1)".
		Calls.Add(FString::Printf(TEXT("Move:(%g,%g)"), Move.X, Move.Y));
	}

	TArray<FString> Calls;
	TArray<float> AxisValues;
};
