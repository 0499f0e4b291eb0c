#pragma once

#include "Core/Name.h"

// A key, button or axis of the keyboard, mouse or gamepad, named as the engine names it ("Enter", "Gamepad_RightX").
// The engine's input and the widgets share this one type; the engine reflects it (Engine/Input/InputCoreTypes.h).
struct FKey
{
	FKey() = default;
	FKey(const TCHAR* InName) : KeyName(InName) {}
	explicit FKey(FName InName) : KeyName(InName) {}

	// A valid key is one that EKeys lists (names compare ignoring case).
	bool IsValid() const;
	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	bool IsMouseButton() const;
	bool IsGamepadKey() const;
	// An analog axis (stick, trigger or mouse axis) rather than a button.
	bool IsAxis1D() const;
	// Mouse axes report movement since the last frame; sticks and triggers report where they are held.
	bool IsMouseAxis() const;
	bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
	bool operator!=(const FKey& Other) const { return !(*this == Other); }

	// Public for the engine's reflection of the type.
	FName KeyName;
};

inline uint32 GetTypeHash(const FKey& Key)
{
	return GetTypeHash(Key.KeyName);
}

// The keys the game and the widgets name.
struct EKeys
{
	static const FKey Invalid;
	static const FKey MouseX;
	static const FKey MouseY;
	static const FKey LeftMouseButton;
	static const FKey RightMouseButton;
	static const FKey MiddleMouseButton;
	static const FKey MouseScrollUp;
	static const FKey MouseScrollDown;

	static const FKey BackSpace;
	static const FKey Tab;
	static const FKey Enter;
	static const FKey Escape;
	static const FKey SpaceBar;
	static const FKey PageUp;
	static const FKey PageDown;
	static const FKey End;
	static const FKey Home;
	static const FKey Left;
	static const FKey Up;
	static const FKey Right;
	static const FKey Down;
	static const FKey Delete;
	static const FKey LeftShift;
	static const FKey RightShift;
	static const FKey LeftControl;

	static const FKey Zero;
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
	// The left stick pushed past its press threshold, as a button.
	static const FKey Gamepad_LeftStick_Up;
	static const FKey Gamepad_LeftStick_Down;
	static const FKey Virtual_Accept;
	static const FKey Virtual_Back;

	// The listed key of that name (ignoring case), or Invalid.
	static FKey GetKeyByName(FName Name);
};
