#include "Engine/Input/InputSettings.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedPlayerInput.h"

UInputSettings* UInputSettings::GetInputSettings()
{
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
