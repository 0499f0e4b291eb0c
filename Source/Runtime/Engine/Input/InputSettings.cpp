/*
 * Seeds the default mouse shaping and resolves the input classes, falling back to the enhanced
 * ones when none is configured.
 */
#include "Engine/Input/InputSettings.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedPlayerInput.h"

UInputSettings::UInputSettings()
{
	FInputAxisProperties Mouse;
	// The struct's default dead zone of 0.2 would swallow small mouse movements.
	Mouse.DeadZone = 0.0f;
	Mouse.Sensitivity = DefaultMouseAxisSensitivity;
	for (const TCHAR* Axis : {TEXT("MouseX"), TEXT("MouseY")})
	{
		FInputAxisConfigEntry& Entry = AxisConfig.AddDefaulted_GetRef();
		Entry.AxisKeyName = FName(Axis);
		Entry.AxisProperties = Mouse;
	}
}

UInputSettings* UInputSettings::GetInputSettings()
{
	// This is the class default object, so a change made through the pointer is seen by all later
	// callers.
	return GetMutableDefault<UInputSettings>();
}

UClass* UInputSettings::GetDefaultInputComponentClass() const
{
	return DefaultInputComponentClass ? DefaultInputComponentClass.Get() : UEnhancedInputComponent::StaticClass();
}

UClass* UInputSettings::GetDefaultPlayerInputClass() const
{
	return DefaultPlayerInputClass ? DefaultPlayerInputClass.Get() : UEnhancedPlayerInput::StaticClass();
}
