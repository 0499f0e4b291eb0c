/*
 * Turns the change in a mapped value between two frames into a trigger state, and a pair of states
 * into the event its handlers get. The triggers compare values through IsActuated and store
 * nothing, so the caller has to supply last frame's value and state.
 */
#include "Engine/Input/InputTriggers.h"

ETriggerState UInputTriggerDown::UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const
{
	return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerPressed::UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const
{
	// Last frame's value must be under the threshold: at 0.5, going from 0.2 to 0.7 fires, but 0.7
	// to 0.9 does not.
	return IsActuated(ModifiedValue) && !IsActuated(LastValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const FInputActionValue& LastValue, const FInputActionValue& ModifiedValue, float DeltaTime) const
{
	if (IsActuated(ModifiedValue))
	{
		return ETriggerState::Ongoing;
	}
	return IsActuated(LastValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerEvent GetTriggerEventFromStates(ETriggerState LastState, ETriggerState NewState)
{
	switch (LastState)
	{
	case ETriggerState::None:
		// A trigger that fires straight out of None gives Triggered, with no Started before it.
		return NewState == ETriggerState::Ongoing ? ETriggerEvent::Started
			   : NewState == ETriggerState::Triggered ? ETriggerEvent::Triggered
													  : ETriggerEvent::None;
	case ETriggerState::Ongoing:
		return NewState == ETriggerState::None ? ETriggerEvent::Canceled
			   : NewState == ETriggerState::Ongoing ? ETriggerEvent::Ongoing
													: ETriggerEvent::Triggered;
	case ETriggerState::Triggered:
		// Falling back from Triggered to Ongoing is not an end; Completed needs None.
		return NewState == ETriggerState::Triggered ? ETriggerEvent::Triggered
			   : NewState == ETriggerState::Ongoing ? ETriggerEvent::Ongoing
													: ETriggerEvent::Completed;
	}
	return ETriggerEvent::None;
}
