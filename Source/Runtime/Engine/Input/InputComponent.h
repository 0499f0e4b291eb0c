#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Input/InputCoreTypes.h"

#include "InputComponent.generated.h"

DECLARE_DELEGATE(FInputActionHandlerSignature);
DECLARE_DELEGATE_OneParam(FInputActionHandlerWithKeySignature, FKey);
DECLARE_DELEGATE_OneParam(FInputAxisHandlerSignature, float);

// What a key binding calls: a handler without arguments or one that is told the key.
struct FInputActionUnifiedDelegate
{
	FInputActionHandlerSignature Delegate;
	FInputActionHandlerWithKeySignature DelegateWithKey;

	bool IsBound() const { return Delegate.IsBound() || DelegateWithKey.IsBound(); }
	void Execute(const FKey& Key) const
	{
		if (Delegate.IsBound())
		{
			Delegate.Execute();
		}
		else if (DelegateWithKey.IsBound())
		{
			DelegateWithKey.Execute(Key);
		}
	}
};

// A key event bound to a handler.
struct FInputKeyBinding
{
	FInputKeyBinding() = default;
	FInputKeyBinding(const FKey& InKey, EInputEvent InKeyEvent) : Key(InKey), KeyEvent(InKeyEvent) {}

	FKey Key;
	EInputEvent KeyEvent = IE_Pressed;
	// A handled event is not seen by components lower in the input stack.
	bool bConsumeInput = true;
	FInputActionUnifiedDelegate KeyDelegate;
};

// A named axis (the sum of the keys the input settings map to it, each times its scale) bound to a handler that is
// called every frame with the axis value.
struct FInputAxisBinding
{
	FName AxisName;
	bool bConsumeInput = true;
	FInputAxisHandlerSignature AxisDelegate;
	// The value handed to the handler in the last frame.
	float AxisValue = 0.0f;
};

// One analog key bound directly to a handler that is called every frame with the key's value.
struct FInputAxisKeyBinding
{
	FKey AxisKey;
	bool bConsumeInput = true;
	FInputAxisHandlerSignature AxisDelegate;
	float AxisValue = 0.0f;
};

// The bindings of one actor's input: key events and axes, called by the player controller's input each frame while
// the component is on its input stack (the possessed pawn's component is).
UCLASS()
class UInputComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UInputComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	TArray<FInputKeyBinding> KeyBindings;
	TArray<FInputAxisBinding> AxisBindings;
	TArray<FInputAxisKeyBinding> AxisKeyBindings;
	// Components of higher priority see input first.
	int32 Priority = 0;

	template <class UserClass>
	FInputKeyBinding& BindKey(const FKey& Key, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)())
	{
		FInputKeyBinding Binding(Key, KeyEvent);
		Binding.KeyDelegate.Delegate.BindUObject(Object, Func);
		return KeyBindings[KeyBindings.Add(std::move(Binding))];
	}
	template <class UserClass>
	FInputKeyBinding& BindKey(const FKey& Key, EInputEvent KeyEvent, UserClass* Object, void (UserClass::*Func)(FKey))
	{
		FInputKeyBinding Binding(Key, KeyEvent);
		Binding.KeyDelegate.DelegateWithKey.BindUObject(Object, Func);
		return KeyBindings[KeyBindings.Add(std::move(Binding))];
	}
	template <class UserClass>
	FInputAxisBinding& BindAxis(FName AxisName, UserClass* Object, void (UserClass::*Func)(float))
	{
		FInputAxisBinding Binding;
		Binding.AxisName = AxisName;
		Binding.AxisDelegate.BindUObject(Object, Func);
		return AxisBindings[AxisBindings.Add(std::move(Binding))];
	}
	template <class UserClass>
	FInputAxisKeyBinding& BindAxisKey(const FKey& AxisKey, UserClass* Object, void (UserClass::*Func)(float))
	{
		FInputAxisKeyBinding Binding;
		Binding.AxisKey = AxisKey;
		Binding.AxisDelegate.BindUObject(Object, Func);
		return AxisKeyBindings[AxisKeyBindings.Add(std::move(Binding))];
	}

	bool HasBindings() const;
	void ClearBindingValues();
};
