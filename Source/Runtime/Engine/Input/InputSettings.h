#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/Input/InputCoreTypes.h"

#include "InputSettings.generated.h"

class UInputComponent;
class UPlayerInput;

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
	UInputSettings() = default;

	UPROPERTY(Config)
	TArray<FInputAxisKeyMapping> AxisMappings;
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
