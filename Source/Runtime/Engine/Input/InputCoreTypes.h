#pragma once

#include "Core/Name.h"
#include "CoreUObject/CoreUObject.h"
#include "CoreUObject/ScriptStruct.h"

#include "InputCoreTypes.generated.h"

// One key, button or axis of a keyboard, mouse or gamepad, known by its name ("W", "Gamepad_RightX").
USTRUCT(BlueprintType)
struct FKey
{
	GENERATED_BODY()

	FKey() = default;
	FKey(const TCHAR* InName) : KeyName(InName) {}
	explicit FKey(FName InName) : KeyName(InName) {}

	// A key is valid when it is one of the keys EKeys lists.
	bool IsValid() const;
	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	bool IsGamepadKey() const;
	// An analog axis (stick, trigger or mouse axis) rather than a button.
	bool IsAxis1D() const;
	// Mouse axes report movement since the last frame; sticks and triggers report where they are held.
	bool IsMouseAxis() const;

	bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
	bool operator!=(const FKey& Other) const { return KeyName != Other.KeyName; }

	UPROPERTY()
	FName KeyName;
};

inline uint32 GetTypeHash(const FKey& Key)
{
	return GetTypeHash(Key.KeyName);
}

// Keys are written as their bare names in configuration and content ("Key=Gamepad_LeftY").
template <>
struct TStructTextFormat<FKey>
{
	static constexpr bool bCustom = true;
	static void Export(FString& Out, const FKey& Value, int32 PortFlags);
	static bool Import(const TCHAR*& Buffer, FKey& Value, int32 PortFlags);
};

// What happened to a key.
UENUM(BlueprintType)
enum EInputEvent : uint8
{
	IE_Pressed,
	IE_Released,
	IE_Repeat,
	IE_DoubleClick,
	IE_Axis,
};

// The keys this engine knows, by the engine's names.
struct EKeys
{
	static const FKey MouseX;
	static const FKey MouseY;
	static const FKey LeftMouseButton;
	static const FKey RightMouseButton;

	static const FKey Tab;
	static const FKey Enter;
	static const FKey Escape;
	static const FKey SpaceBar;
	static const FKey Delete;
	static const FKey LeftShift;
	static const FKey RightShift;
	static const FKey LeftControl;

	static const FKey One;
	static const FKey Two;
	static const FKey Three;
	static const FKey Four;
	static const FKey Five;
	static const FKey Six;
	static const FKey Seven;
	static const FKey Eight;
	static const FKey Nine;

	static const FKey A;
	static const FKey C;
	static const FKey D;
	static const FKey E;
	static const FKey F;
	static const FKey I;
	static const FKey N;
	static const FKey P;
	static const FKey S;
	static const FKey T;
	static const FKey V;
	static const FKey W;
	static const FKey Y;
	static const FKey Z;

	static const FKey Gamepad_LeftX;
	static const FKey Gamepad_LeftY;
	static const FKey Gamepad_RightX;
	static const FKey Gamepad_RightY;
	static const FKey Gamepad_LeftTriggerAxis;
	static const FKey Gamepad_RightTriggerAxis;
	static const FKey Gamepad_LeftThumbstick;
	static const FKey Gamepad_RightThumbstick;
	static const FKey Gamepad_Special_Left;
	static const FKey Gamepad_Special_Right;
	static const FKey Gamepad_FaceButton_Bottom;
	static const FKey Gamepad_FaceButton_Right;
	static const FKey Gamepad_FaceButton_Left;
	static const FKey Gamepad_FaceButton_Top;
	static const FKey Gamepad_LeftShoulder;
	static const FKey Gamepad_RightShoulder;
	static const FKey Gamepad_LeftTrigger;
	static const FKey Gamepad_RightTrigger;
	static const FKey Gamepad_DPad_Up;
	static const FKey Gamepad_DPad_Down;
	static const FKey Gamepad_DPad_Right;
	static const FKey Gamepad_DPad_Left;

	// The listed key of that name (ignoring case), or an invalid key.
	static FKey GetKeyByName(FName Name);
};
