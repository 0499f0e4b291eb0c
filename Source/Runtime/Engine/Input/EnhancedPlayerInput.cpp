/*
 * Turns key values into action values and trigger states each frame, then into handler calls.
 * EvaluateActions walks the subsystem's contexts from high to low priority and merges the result
 * of each mapping into one instance per action. DispatchActionEvents compares these instances with
 * ActionInstances, which still holds the previous frame, to find the events to fire. The
 * evaluation must therefore finish before the dispatch, and ActionInstances may be replaced only
 * after the comparison.
 */
#include "Engine/Input/EnhancedPlayerInput.h"

#include "Core/Set.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/Input/InputModifiers.h"

#include <cmath>
#include <functional>

namespace
{
// Where several mappings drive one action, each axis takes the value of largest magnitude.
FVector MergeAxes(const FVector& A, const FVector& B)
{
	// The sign survives: 0.3 and -0.8 give -0.8. On equal magnitudes the first value stays, so 1
	// and -1 give 1 rather than cancelling out.
	auto Larger = [](double X, double Y) { return std::fabs(Y) > std::fabs(X) ? Y : X; };
	return FVector(Larger(A.X, B.X), Larger(A.Y, B.Y), Larger(A.Z, B.Z));
}
} // namespace

UEnhancedInputLocalPlayerSubsystem* UEnhancedPlayerInput::GetEnhancedInputSubsystem() const
{
	const APlayerController* Controller = GetOuterAPlayerController();
	const ULocalPlayer* LocalPlayer = Controller ? Controller->GetLocalPlayer() : nullptr;
	return LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
}

FInputActionValue UEnhancedPlayerInput::GetActionValue(const UInputAction* Action) const
{
	const FInputActionInstance* Instance = ActionInstances.Find(Action);
	// An action without an instance in the last processed frame reads as a zero Boolean value.
	return Instance ? Instance->Value : FInputActionValue();
}

void UEnhancedPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
	TMap<const UInputAction*, FInputActionInstance> Frame;
	EvaluateActions(Frame, DeltaTime);
	DispatchActionEvents(InputComponentStack, Frame);
	ProcessLegacyBindings(InputComponentStack);
	FinishFrame();
}

FInputActionValue UEnhancedPlayerInput::EvaluateMapping(const FEnhancedActionKeyMapping& Mapping, float DeltaTime, ETriggerState& OutState)
{
	// A key starts as a one-axis value on X, so a modifier that keeps the type can only change X;
	// the swizzle widens the type to reach Y or Z.
	FInputActionValue Value(EInputActionValueType::Axis1D, FVector(GetKeyValue(Mapping.Key), 0.0, 0.0));
	for (const UInputModifier* Modifier : Mapping.Modifiers)
	{
		if (Modifier)
		{
			Value = Modifier->ModifyRaw(Value, DeltaTime);
		}
	}
	// The action's type is applied only after the last modifier, so that axes moved on the way
	// survive. A key at 1 swizzled to (0, 1, 0) stays so for an Axis2D action but becomes zero for
	// an Axis1D one.
	Value = FInputActionValue(Mapping.Action->ValueType, Value.Get<FVector>());

	// Taken as a copy, since the entry is overwritten below; a mapping seen for the first time
	// starts from zero.
	const FInputActionValue LastValue = LastMappingValues.FindOrAdd(&Mapping);
	bool bHasTriggers = false;
	OutState = ETriggerState::None;
	for (const UInputTrigger* Trigger : Mapping.Triggers)
	{
		if (!Trigger)
		{
			continue;
		}
		bHasTriggers = true;
		const ETriggerState State = Trigger->UpdateState(LastValue, Value, DeltaTime);
		// The strongest trigger wins, which relies on the numeric order of ETriggerState.
		OutState = static_cast<uint8>(State) > static_cast<uint8>(OutState) ? State : OutState;
	}
	if (!bHasTriggers)
	{
		// Without a non-null trigger the mapping fires for as long as its value is non-zero.
		OutState = Value.IsNonZero() ? ETriggerState::Triggered : ETriggerState::None;
	}
	LastMappingValues.Add(&Mapping, Value);
	return Value;
}

void UEnhancedPlayerInput::EvaluateActions(TMap<const UInputAction*, FInputActionInstance>& OutFrame, float DeltaTime)
{
	const UEnhancedInputLocalPlayerSubsystem* Subsystem = GetEnhancedInputSubsystem();
	if (!Subsystem)
	{
		// The frame stays empty, so the dispatch ends the actions that were active before.
		return;
	}
	TSet<FKey> ConsumedKeys;
	for (const FAppliedInputContext& Applied : Subsystem->GetAppliedContextsByPriority())
	{
		for (const FEnhancedActionKeyMapping& Mapping : Applied.Context->Mappings)
		{
			// The set is checked for each mapping, so a consumed key is also skipped by later
			// mappings of the same context. A skipped mapping is not evaluated and its last value
			// stays as it was.
			if (!Mapping.Action || ConsumedKeys.Contains(Mapping.Key))
			{
				continue;
			}
			ETriggerState State = ETriggerState::None;
			const FInputActionValue Value = EvaluateMapping(Mapping, DeltaTime, State);
			FInputActionInstance& Instance = OutFrame.FindOrAdd(Mapping.Action);
			Instance.Value = FInputActionValue(Mapping.Action->ValueType, MergeAxes(Instance.Value.Get<FVector>(), Value.Get<FVector>()));
			Instance.TriggerState = static_cast<uint8>(State) > static_cast<uint8>(Instance.TriggerState) ? State : Instance.TriggerState;
			// An idle mapping does not consume its key, which leaves it to the mappings that
			// follow.
			if (Mapping.Action->bConsumeInput && State != ETriggerState::None)
			{
				ConsumedKeys.Add(Mapping.Key);
			}
		}
	}
}

void UEnhancedPlayerInput::DispatchActionEvents(const TArray<UInputComponent*>& InputComponentStack,
	const TMap<const UInputAction*, FInputActionInstance>& Frame)
{
	// Actions that were active last frame and have no mapping now end as well.
	TMap<const UInputAction*, FInputActionInstance> Next = Frame;
	for (const auto& Pair : ActionInstances)
	{
		if (!Next.Contains(Pair.Key))
		{
			// The default instance has state None and a zero value, which gives the action its
			// closing transition. It is not part of Frame, so this happens once.
			Next.Add(Pair.Key, FInputActionInstance());
		}
	}

	TArray<std::function<void()>> Calls;
	for (const auto& Pair : Next)
	{
		const FInputActionInstance* Previous = ActionInstances.Find(Pair.Key);
		const ETriggerState LastState = Previous ? Previous->TriggerState : ETriggerState::None;
		TArray<ETriggerEvent> Events;
		if (LastState == ETriggerState::None && Pair.Value.TriggerState != ETriggerState::None)
		{
			Events.Add(ETriggerEvent::Started);
		}
		const ETriggerEvent Event = GetTriggerEventFromStates(LastState, Pair.Value.TriggerState);
		// Started was already added above; letting it through here would call its handlers twice.
		if (Event != ETriggerEvent::None && Event != ETriggerEvent::Started)
		{
			Events.Add(Event);
		}
		// Started comes before the events of the same frame, whatever order the handlers were bound in.
		for (const ETriggerEvent Fired : Events)
		{
			// Walks from the end of the stack, so the last component's handlers are queued first.
			for (int32 Index = InputComponentStack.Num() - 1; Index >= 0; --Index)
			{
				const UEnhancedInputComponent* Component = Cast<UEnhancedInputComponent>(InputComponentStack[Index]);
				if (!IsValid(Component))
				{
					continue;
				}
				for (const FEnhancedInputActionEventBinding& Binding : Component->GetActionEventBindings())
				{
					if (Binding.Action == Pair.Key && Binding.TriggerEvent == Fired && Binding.IsBound())
					{
						// Binding and value are captured by copy, so a handler that changes a
						// component's bindings cannot disturb the queued calls.
						Calls.Add([Binding, Value = Pair.Value.Value] { Binding.Execute(Value); });
					}
				}
			}
		}
	}
	// Stored before the handlers run, so that GetActionValue called from one of them already
	// returns this frame's value.
	ActionInstances = Frame;
	for (const std::function<void()>& Call : Calls)
	{
		Call();
	}
}
