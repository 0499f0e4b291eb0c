/*
 * Reports whether a component has any key or axis bindings, and zeroes the values stored in its
 * axis bindings without removing the bindings or calling their handlers.
 */
#include "Engine/Input/InputComponent.h"

UInputComponent::UInputComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

bool UInputComponent::HasBindings() const
{
	return KeyBindings.Num() > 0 || AxisBindings.Num() > 0 || AxisKeyBindings.Num() > 0;
}

void UInputComponent::ClearBindingValues()
{
	for (FInputAxisBinding& Binding : AxisBindings)
	{
		Binding.AxisValue = 0.0f;
	}
	for (FInputAxisKeyBinding& Binding : AxisKeyBindings)
	{
		Binding.AxisValue = 0.0f;
	}
}
