#pragma once

#include "Core/Delegate.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/InputTriggers.h"

#include "EnhancedInputComponent.generated.h"

class UInputAction;

DECLARE_DELEGATE(FEnhancedInputActionHandlerSignature);
DECLARE_DELEGATE_OneParam(FEnhancedInputActionHandlerValueSignature, const FInputActionValue&);

// One handler of one trigger event of an input action.
struct FEnhancedInputActionEventBinding
{
	const UInputAction* Action = nullptr;
	ETriggerEvent TriggerEvent = ETriggerEvent::None;
	uint32 Handle = 0;
	FEnhancedInputActionHandlerSignature Delegate;
	FEnhancedInputActionHandlerValueSignature ValueDelegate;

	bool IsBound() const { return Delegate.IsBound() || ValueDelegate.IsBound(); }
	void Execute(const FInputActionValue& Value) const
	{
		if (ValueDelegate.IsBound())
		{
			ValueDelegate.Execute(Value);
		}
		else if (Delegate.IsBound())
		{
			Delegate.Execute();
		}
	}
};

// An input component that also binds handlers to input actions: the player's enhanced input calls them when the
// mapping contexts of its local player make the action's trigger event happen. Key and axis bindings still work.
UCLASS()
class UEnhancedInputComponent : public UInputComponent
{
	GENERATED_BODY()

public:
	explicit UEnhancedInputComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object, void (UserClass::*Func)())
	{
		FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
		Binding.Delegate.BindUObject(Object, Func);
		return Binding;
	}
	template <class UserClass>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
		void (UserClass::*Func)(const FInputActionValue&))
	{
		FEnhancedInputActionEventBinding& Binding = AddBinding(Action, TriggerEvent);
		Binding.ValueDelegate.BindUObject(Object, Func);
		return Binding;
	}

	const TArray<FEnhancedInputActionEventBinding>& GetActionEventBindings() const { return EnhancedActionEventBindings; }
	bool RemoveBindingByHandle(uint32 Handle);
	void ClearActionEventBindings() { EnhancedActionEventBindings.Reset(); }

private:
	FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent);

	TArray<FEnhancedInputActionEventBinding> EnhancedActionEventBindings;
};
