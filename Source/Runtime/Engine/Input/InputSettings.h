#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/Input/InputCoreTypes.h"

#include "InputSettings.generated.h"

class UInputComponent;
class UPlayerInput;

// How an analog key's raw value is shaped before bindings see it: values inside the dead zone are zero, the rest is
// rescaled from the dead zone's edge, raised to the exponent, multiplied by the sensitivity and maybe negated.
USTRUCT(BlueprintType)
struct FInputAxisProperties
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float DeadZone = 0.2f;
	UPROPERTY(EditAnywhere)
	float Sensitivity = 1.0f;
	UPROPERTY(EditAnywhere)
	float Exponent = 1.0f;
	UPROPERTY(EditAnywhere)
	bool bInvert = false;
};

// The shaping of one analog key's raw value, by the key's name ("MouseX").
USTRUCT(BlueprintType)
struct FInputAxisConfigEntry
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FName AxisKeyName;
	UPROPERTY(EditAnywhere)
	FInputAxisProperties AxisProperties;
};

// A named axis fed by one key, times a scale ("GamepadMoveForward" from Gamepad_LeftY at 1.0).
USTRUCT(BlueprintType)
struct FInputAxisKeyMapping
{
	GENERATED_BODY()

	FInputAxisKeyMapping() = default;
	FInputAxisKeyMapping(FName InAxisName, const FKey& InKey, float InScale = 1.0f) : AxisName(InAxisName), Scale(InScale), Key(InKey) {}

	UPROPERTY(EditAnywhere)
	FName AxisName;
	UPROPERTY(EditAnywhere)
	float Scale = 1.0f;
	UPROPERTY(EditAnywhere)
	FKey Key;
};

// The project's input configuration ([/Script/Engine.InputSettings] in DefaultInput.ini): the named axes, the input
// classes players and pawns get, and whether the controllers' old look scales still apply.
UCLASS(Config = Input, DefaultConfig)
class UInputSettings : public UObject
{
	GENERATED_BODY()

public:
	UInputSettings();

	// What one raw count of mouse motion is worth by default.
	static constexpr float DefaultMouseAxisSensitivity = 0.07f;

	UPROPERTY(Config)
	TArray<FInputAxisKeyMapping> AxisMappings;
	// How analog keys are shaped before any binding or action sees them. The engine's defaults scale the mouse
	// (DefaultMouseAxisSensitivity), so that a look sensitivity of 1 turns the view 0.07 degrees a count.
	UPROPERTY(Config)
	TArray<FInputAxisConfigEntry> AxisConfig;
	// While set, the player controllers multiply look input by their deprecated yaw, pitch and roll scales.
	UPROPERTY(Config)
	bool bEnableLegacyInputScales = false;
	// The player controllers show their on-screen touch controls (a desktop has no touch screen of its own).
	UPROPERTY(Config)
	bool bAlwaysShowTouchInterface = false;
	// The input component a possessed pawn binds in; the enhanced input component when unset.
	UPROPERTY(Config)
	TSubclassOf<UInputComponent> DefaultInputComponentClass;
	// The input object a local player controller gets; the enhanced player input when unset.
	UPROPERTY(Config)
	TSubclassOf<UPlayerInput> DefaultPlayerInputClass;

	static UInputSettings* GetInputSettings();
	UClass* GetDefaultInputComponentClass() const;
	UClass* GetDefaultPlayerInputClass() const;
};
