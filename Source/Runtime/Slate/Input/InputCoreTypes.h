#pragma once

#include "Core/Name.h"

// A key of the keyboard, mouse or gamepad, named as the engine names it ("Enter", "LeftMouseButton").
struct FKey
{
	FKey() = default;
	FKey(const TCHAR* InName) : KeyName(InName) {}
	explicit FKey(FName InName) : KeyName(InName) {}

	bool IsValid() const { return !KeyName.IsNone(); }
	FName GetFName() const { return KeyName; }
	FString ToString() const { return KeyName.ToString(); }
	bool IsMouseButton() const;
	bool IsGamepadKey() const;
	bool operator==(const FKey& Other) const { return KeyName == Other.KeyName; }
	bool operator!=(const FKey& Other) const { return !(*this == Other); }

private:
	FName KeyName;
};

// The keys the game and the widgets name.
struct EKeys
{
	static const FKey Invalid;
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
	static const FKey E;
	static const FKey F;
	static const FKey T;
	static const FKey V;

	static const FKey Gamepad_FaceButton_Bottom;
	static const FKey Gamepad_FaceButton_Right;
	static const FKey Gamepad_LeftShoulder;
	static const FKey Gamepad_RightShoulder;
	static const FKey Gamepad_Special_Right;
	static const FKey Virtual_Accept;
	static const FKey Virtual_Back;
};
