#pragma once

#include "Core/Math/Vector2D.h"
#include "Slate/Input/InputCoreTypes.h"
#include "Slate/Types/SlateEnums.h"

// Which modifier keys were held when an input event happened.
struct FModifierKeysState
{
	bool bIsShiftDown = false;
	bool bIsControlDown = false;
	bool bIsAltDown = false;

	bool IsShiftDown() const { return bIsShiftDown; }
	bool IsControlDown() const { return bIsControlDown; }
	bool IsAltDown() const { return bIsAltDown; }
};

// What every input event carries: the modifiers, whether the platform repeated it, and the user it came from.
class FInputEvent
{
public:
	FInputEvent() = default;
	FInputEvent(const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
		: ModifierKeys(InModifierKeys), UserIndex(InUserIndex), bIsRepeat(bInIsRepeat)
	{
	}
	virtual ~FInputEvent() = default;

	// True for the events a held key sends after its first press.
	bool IsRepeat() const { return bIsRepeat; }
	bool IsShiftDown() const { return ModifierKeys.IsShiftDown(); }
	bool IsControlDown() const { return ModifierKeys.IsControlDown(); }
	bool IsAltDown() const { return ModifierKeys.IsAltDown(); }
	const FModifierKeysState& GetModifierKeys() const { return ModifierKeys; }
	uint32 GetUserIndex() const { return UserIndex; }

private:
	FModifierKeysState ModifierKeys;
	uint32 UserIndex = 0;
	bool bIsRepeat = false;
};

// A key pressed or released.
class FKeyEvent : public FInputEvent
{
public:
	FKeyEvent() = default;
	FKeyEvent(const FKey& InKey, const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat,
		uint32 InCharacterCode = 0, uint32 InKeyCode = 0)
		: FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Key(InKey), CharacterCode(InCharacterCode), KeyCode(InKeyCode)
	{
	}

	const FKey& GetKey() const { return Key; }
	uint32 GetCharacter() const { return CharacterCode; }
	uint32 GetKeyCode() const { return KeyCode; }

private:
	FKey Key;
	uint32 CharacterCode = 0;
	uint32 KeyCode = 0;
};

// A character typed (after the keyboard layout turned key presses into text).
class FCharacterEvent : public FInputEvent
{
public:
	FCharacterEvent() = default;
	FCharacterEvent(TCHAR InCharacter, const FModifierKeysState& InModifierKeys, uint32 InUserIndex, bool bInIsRepeat)
		: FInputEvent(InModifierKeys, InUserIndex, bInIsRepeat), Character(InCharacter)
	{
	}

	TCHAR GetCharacter() const { return Character; }

private:
	TCHAR Character = 0;
};

// The pointer moved, a mouse button changed or the wheel turned, at a position in window pixels.
class FPointerEvent : public FInputEvent
{
public:
	FPointerEvent() = default;
	FPointerEvent(const FVector2D& InScreenSpacePosition, const FKey& InEffectingButton, float InWheelDelta = 0.0f,
		const FModifierKeysState& InModifierKeys = FModifierKeysState())
		: FInputEvent(InModifierKeys, 0, false), ScreenSpacePosition(InScreenSpacePosition), EffectingButton(InEffectingButton),
		  WheelDelta(InWheelDelta)
	{
	}

	const FVector2D& GetScreenSpacePosition() const { return ScreenSpacePosition; }
	const FKey& GetEffectingButton() const { return EffectingButton; }
	float GetWheelDelta() const { return WheelDelta; }

private:
	FVector2D ScreenSpacePosition = FVector2D::ZeroVector;
	FKey EffectingButton;
	float WheelDelta = 0.0f;
};

// Keyboard focus arrived or left, and why.
class FFocusEvent
{
public:
	FFocusEvent() = default;
	explicit FFocusEvent(EFocusCause InCause, uint32 InUserIndex = 0) : Cause(InCause), UserIndex(InUserIndex) {}

	EFocusCause GetCause() const { return Cause; }
	uint32 GetUser() const { return UserIndex; }

private:
	EFocusCause Cause = EFocusCause::SetDirectly;
	uint32 UserIndex = 0;
};
