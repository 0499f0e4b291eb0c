#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "CoreUObject/Object.h"
#include "Engine/Input/InputCoreTypes.h"
#include "Engine/Input/InputSettings.h"

#include "PlayerInput.generated.h"

class APlayerController;
class UInputComponent;

// One key event as the platform (or a test, or a headless client) delivers it: a button press or release, or an
// analog key's value (sticks and triggers: where they are held; mouse axes: how far they moved).
struct FInputKeyParams
{
	FInputKeyParams() = default;
	FInputKeyParams(const FKey& InKey, EInputEvent InEvent, double InAmount, bool bInGamepad = false)
		: Key(InKey), Event(InEvent), Delta(InAmount, 0.0, 0.0), bIsGamepadOverride(bInGamepad)
	{
	}

	FKey Key;
	EInputEvent Event = IE_Pressed;
	FVector Delta = FVector::ZeroVector;
	float DeltaTime = 0.0f;
	int32 NumSamples = 1;
	bool bIsGamepadOverride = false;

	bool IsAnalog() const { return Event == IE_Axis; }
	float GetAnalogValue() const { return static_cast<float>(Delta.X); }
};

// A local player controller's input: the state of every key as events arrive, and once per frame the dispatch of
// key events and axis values to the bindings of the controller's input stack (the possessed pawn's input component).
UCLASS(Config = Input, Transient)
class UPlayerInput : public UObject
{
	GENERATED_BODY()

public:
	UPlayerInput() = default;
	void PostInitProperties() override;

	// The named axes this player reads; copied from the input settings when the object is made.
	TArray<FInputAxisKeyMapping> AxisMappings;

	bool GetAxisProperties(const FKey& AxisKey, FInputAxisProperties& OutAxisProperties) const;
	void SetAxisProperties(const FKey& AxisKey, const FInputAxisProperties& InAxisProperties);

	// A key event; true when the key is one this input knows.
	virtual bool InputKey(const FInputKeyParams& Params);
	bool IsPressed(const FKey& Key) const;
	// The key's value as bindings see it: 1 or 0 for a button, the shaped value for an analog key.
	float GetKeyValue(const FKey& Key) const;
	// Releases every held key (the player input loses focus); held analog values go back to zero.
	void FlushPressedKeys();

	// Calls the bindings of the stack (last entry first: the highest priority) for this frame's input, then forgets
	// this frame's events and mouse movement.
	virtual void ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused);

	APlayerController* GetOuterAPlayerController() const;

protected:
	struct FKeyState
	{
		float RawValue = 0.0f;
		bool bDown = false;
		// The events that arrived since the last processing, in order.
		TArray<EInputEvent> EventsThisFrame;
		// Presses and releases that came after the key already went down or up this frame. Each waits for a frame
		// of its own, so that a tap shorter than a frame is seen down in one frame and up in the next.
		TArray<EInputEvent> DeferredEvents;
	};

	// Applies a press, repeat or release to the key's state and this frame's events.
	static void ApplyButtonEvent(FKeyState& State, EInputEvent Event);
	static bool ChangedThisFrame(const FKeyState& State);

	float MassageAxisInput(const FKey& Key, float RawValue) const;
	bool HadEventThisFrame(const FKey& Key, EInputEvent Event) const;
	void ProcessLegacyBindings(const TArray<UInputComponent*>& InputComponentStack);
	void FinishFrame();

	TMap<FKey, FKeyState> KeyStateMap;
	TMap<FKey, FInputAxisProperties> AxisProperties;
};
