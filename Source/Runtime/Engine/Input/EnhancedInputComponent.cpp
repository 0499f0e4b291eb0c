/*
 * Stores action bindings in an array and numbers them for later removal.
 */
#include "Engine/Input/EnhancedInputComponent.h"

UEnhancedInputComponent::UEnhancedInputComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent)
{
	// Shared by all components, so a handle is not reused in another one; the first is 1, leaving
	// 0 for unset.
	static uint32 NextHandle = 0;
	FEnhancedInputActionEventBinding Binding;
	Binding.Action = Action;
	Binding.TriggerEvent = TriggerEvent;
	Binding.Handle = ++NextHandle;
	// The reference points into the array, so adding or removing a binding can invalidate it; keep
	// the handle instead.
	return EnhancedActionEventBindings[EnhancedActionEventBindings.Add(std::move(Binding))];
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
	for (int32 Index = 0; Index < EnhancedActionEventBindings.Num(); ++Index)
	{
		if (EnhancedActionEventBindings[Index].Handle == Handle)
		{
			EnhancedActionEventBindings.RemoveAt(Index);
			return true;
		}
	}
	return false;
}
