/*
 * Collects key events into per-key state as they arrive, then once per frame turns that state into
 * binding calls. InputKey writes KeyStateMap, ProcessLegacyBindings reads it for the whole
 * component stack, and FinishFrame clears the frame's events and lets the next deferred change in.
 * Analog values are stored raw and shaped by MassageAxisInput only when they are read.
 */
#include "Engine/Input/PlayerInput.h"

#include "Core/Math/MathUtility.h"
#include "Core/Set.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputComponent.h"

#include <cmath>
#include <functional>

void UPlayerInput::PostInitProperties()
{
	Super::PostInitProperties();
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		const UInputSettings* Settings = UInputSettings::GetInputSettings();
		AxisMappings = Settings->AxisMappings;
		for (const FInputAxisConfigEntry& Entry : Settings->AxisConfig)
		{
			// Adding a key that is already present replaces its properties, so the last config
			// entry for a key wins.
			AxisProperties.Add(FKey(Entry.AxisKeyName), Entry.AxisProperties);
		}
	}
}

APlayerController* UPlayerInput::GetOuterAPlayerController() const
{
	return Cast<APlayerController>(GetOuter());
}

bool UPlayerInput::GetAxisProperties(const FKey& AxisKey, FInputAxisProperties& OutAxisProperties) const
{
	if (const FInputAxisProperties* Found = AxisProperties.Find(AxisKey))
	{
		OutAxisProperties = *Found;
		return true;
	}
	return false;
}

void UPlayerInput::SetAxisProperties(const FKey& AxisKey, const FInputAxisProperties& InAxisProperties)
{
	AxisProperties.Add(AxisKey, InAxisProperties);
}

bool UPlayerInput::InputKey(const FInputKeyParams& Params)
{
	if (!Params.Key.IsValid())
	{
		return false;
	}
	FKeyState& State = KeyStateMap.FindOrAdd(Params.Key);
	// Axis events change neither bDown nor the deferred queue; only the value and this frame's
	// event list.
	if (Params.Event == IE_Axis)
	{
		// Mouse movement adds up over the frame; a stick or trigger is where it is now.
		State.RawValue = Params.Key.IsMouseAxis() ? State.RawValue + Params.GetAnalogValue() : Params.GetAnalogValue();
		State.EventsThisFrame.Add(IE_Axis);
		return true;
	}
	// A second change of the key within one frame (a quick tap) waits for the next frame, and whatever follows it
	// waits behind it, so the bindings see every press and release in order.
	if (!State.DeferredEvents.IsEmpty() || ((Params.Event == IE_Pressed || Params.Event == IE_Released) && ChangedThisFrame(State)))
	{
		// Press, release, press within one frame: the first press applies now, the other two wait
		// here, and the bindings see down, up, down over three frames.
		State.DeferredEvents.Add(Params.Event);
		return true;
	}
	ApplyButtonEvent(State, Params.Event);
	return true;
}

void UPlayerInput::ApplyButtonEvent(FKeyState& State, EInputEvent Event)
{
	// Every event except a release counts as down, so a repeat keeps the key held.
	const bool bDown = Event != IE_Released;
	State.bDown = bDown;
	State.RawValue = bDown ? 1.0f : 0.0f;
	State.EventsThisFrame.Add(Event);
}

bool UPlayerInput::ChangedThisFrame(const FKeyState& State)
{
	return State.EventsThisFrame.Contains(IE_Pressed) || State.EventsThisFrame.Contains(IE_Released);
}

bool UPlayerInput::IsPressed(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State && State->bDown;
}

float UPlayerInput::GetKeyValue(const FKey& Key) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	if (!State)
	{
		return 0.0f;
	}
	return Key.IsAxis1D() ? MassageAxisInput(Key, State->RawValue) : (State->bDown ? 1.0f : 0.0f);
}

void UPlayerInput::FlushPressedKeys()
{
	for (auto& Pair : KeyStateMap)
	{
		if (Pair.Value.bDown)
		{
			// The release goes straight into this frame's events instead of the deferred queue, so
			// the next dispatch still tells the bindings the key went up.
			Pair.Value.EventsThisFrame.Add(IE_Released);
		}
		Pair.Value.bDown = false;
		Pair.Value.RawValue = 0.0f;
		// Waiting presses are dropped, or FinishFrame would put the key down again after the
		// flush.
		Pair.Value.DeferredEvents.Reset();
	}
}

float UPlayerInput::MassageAxisInput(const FKey& Key, float RawValue) const
{
	const FInputAxisProperties* Properties = AxisProperties.Find(Key);
	if (!Properties)
	{
		return RawValue;
	}
	float Value = RawValue;
	if (Properties->DeadZone > 0.0f)
	{
		const float Magnitude = std::fabs(Value);
		// Rescales what lies past the dead zone so the value starts from 0 at its edge: with
		// DeadZone 0.25, 0.2 gives 0 and 0.625 gives 0.375 / 0.75 = 0.5. The sign is put back by
		// copysign.
		Value = Magnitude <= Properties->DeadZone
					? 0.0f
					: std::copysign(FMath::Min(1.0f, (Magnitude - Properties->DeadZone) / (1.0f - Properties->DeadZone)), Value);
	}
	if (Properties->Exponent != 1.0f)
	{
		// The power is taken of the magnitude because a negative base with a fractional exponent
		// gives NaN; -0.5 with exponent 2 becomes -0.25.
		Value = std::copysign(std::pow(std::fabs(Value), Properties->Exponent), Value);
	}
	Value *= Properties->Sensitivity;
	return Properties->bInvert ? -Value : Value;
}

bool UPlayerInput::HadEventThisFrame(const FKey& Key, EInputEvent Event) const
{
	const FKeyState* State = KeyStateMap.Find(Key);
	return State && State->EventsThisFrame.Contains(Event);
}

void UPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
	ProcessLegacyBindings(InputComponentStack);
	// Must follow the dispatch, which reads the events and mouse movement cleared here.
	FinishFrame();
}

void UPlayerInput::ProcessLegacyBindings(const TArray<UInputComponent*>& InputComponentStack)
{
	// Handlers run after the whole stack is read: a handler may change the bindings (or destroy the pawn).
	TArray<std::function<void()>> Calls;
	TSet<FKey> ConsumedKeys;
	// Runs from the top of the stack down, so keys consumed by a higher component are hidden from
	// those below it.
	for (int32 Index = InputComponentStack.Num() - 1; Index >= 0; --Index)
	{
		UInputComponent* Component = InputComponentStack[Index];
		if (!IsValid(Component))
		{
			continue;
		}
		for (const FInputKeyBinding& Binding : Component->KeyBindings)
		{
			if (!Binding.KeyDelegate.IsBound() || ConsumedKeys.Contains(Binding.Key) || !HadEventThisFrame(Binding.Key, Binding.KeyEvent))
			{
				continue;
			}
			// The delegate and key are captured by value, so the call does not depend on the
			// binding still existing when it runs.
			Calls.Add([Delegate = Binding.KeyDelegate, Key = Binding.Key] { Delegate.Execute(Key); });
			if (Binding.bConsumeInput)
			{
				ConsumedKeys.Add(Binding.Key);
			}
		}
		for (FInputAxisKeyBinding& Binding : Component->AxisKeyBindings)
		{
			// A consumed key writes 0 instead of skipping the binding, so no value from an earlier
			// frame is left in AxisValue.
			Binding.AxisValue = ConsumedKeys.Contains(Binding.AxisKey) ? 0.0f : GetKeyValue(Binding.AxisKey);
			if (Binding.AxisDelegate.IsBound())
			{
				Calls.Add([Delegate = Binding.AxisDelegate, Value = Binding.AxisValue] { Delegate.Execute(Value); });
			}
		}
		for (FInputAxisBinding& Binding : Component->AxisBindings)
		{
			float Value = 0.0f;
			for (const FInputAxisKeyMapping& Mapping : AxisMappings)
			{
				if (Mapping.AxisName == Binding.AxisName && !ConsumedKeys.Contains(Mapping.Key))
				{
					// Keys of one axis add up: two held buttons with scales 1 and -1 cancel to 0.
					// The sum is not clamped.
					Value += GetKeyValue(Mapping.Key) * Mapping.Scale;
				}
			}
			Binding.AxisValue = Value;
			if (Binding.AxisDelegate.IsBound())
			{
				Calls.Add([Delegate = Binding.AxisDelegate, Value] { Delegate.Execute(Value); });
			}
		}
	}
	for (const std::function<void()>& Call : Calls)
	{
		Call();
	}
}

void UPlayerInput::FinishFrame()
{
	for (auto& Pair : KeyStateMap)
	{
		FKeyState& State = Pair.Value;
		State.EventsThisFrame.Reset();
		if (Pair.Key.IsMouseAxis())
		{
			// Mouse movement accumulates in InputKey, so it has to start each frame from 0; a
			// stick keeps its last reported value until a new one comes.
			State.RawValue = 0.0f;
		}
		// The next frame takes the oldest waiting change, with the repeats queued behind it.
		bool bChanged = false;
		while (!State.DeferredEvents.IsEmpty())
		{
			const EInputEvent Next = State.DeferredEvents[0];
			const bool bChange = Next == IE_Pressed || Next == IE_Released;
			// Only one press or release is let in per frame. From release, press, repeat this
			// frame takes the release; the next takes the press and the repeat.
			if (bChange && bChanged)
			{
				break;
			}
			State.DeferredEvents.RemoveAt(0);
			ApplyButtonEvent(State, Next);
			bChanged |= bChange;
		}
	}
}
