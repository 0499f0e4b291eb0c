/*
 * Defines the key constants from a single macro list and answers questions about a key by
 * comparing names. The list is expanded twice, once to define the constants and once to fill the
 * lookup table, so a key added to it (and declared in EKeys) is found by name without further
 * work. Validity goes through that lookup, while the button and axis tests compare directly with
 * the constants.
 */
#include "Slate/Input/InputCoreTypes.h"

#include "Core/Array.h"

// Every listed key, defined once and gathered for the lookup by name.
#define OSTREL_KEYS(X) X(MouseX) X(MouseY) X(LeftMouseButton) X(RightMouseButton) X(MiddleMouseButton) X(MouseScrollUp) X(MouseScrollDown) X(BackSpace) X(Tab) X(Enter) X(Escape) X(SpaceBar) X(PageUp) X(PageDown) X(End) X(Home) X(Left) X(Up) X(Right) X(Down) X(Delete) X(LeftShift) X(RightShift) X(LeftControl) X(Zero) X(One) X(Two) X(Three) X(Four) X(Five) X(Six) X(Seven) X(Eight) X(Nine) X(A) X(C) X(D) X(E) X(F) X(I) X(N) X(P) X(S) X(T) X(V) X(W) X(Y) X(Z) X(Gamepad_LeftX) X(Gamepad_LeftY) X(Gamepad_RightX) X(Gamepad_RightY) X(Gamepad_LeftTriggerAxis) X(Gamepad_RightTriggerAxis) X(Gamepad_LeftThumbstick) X(Gamepad_RightThumbstick) X(Gamepad_Special_Left) X(Gamepad_Special_Right) X(Gamepad_FaceButton_Bottom) X(Gamepad_FaceButton_Right) X(Gamepad_FaceButton_Left) X(Gamepad_FaceButton_Top) X(Gamepad_LeftShoulder) X(Gamepad_RightShoulder) X(Gamepad_LeftTrigger) X(Gamepad_RightTrigger) X(Gamepad_DPad_Up) X(Gamepad_DPad_Down) X(Gamepad_DPad_Right) X(Gamepad_DPad_Left) X(Gamepad_LeftStick_Up) X(Gamepad_LeftStick_Down) X(Virtual_Accept) X(Virtual_Back)

// Kept out of the list, so the lookup returns it only when nothing matches.
const FKey EKeys::Invalid;
#define OSTREL_DEFINE_KEY(Name) const FKey EKeys::Name(TEXT(#Name));
OSTREL_KEYS(OSTREL_DEFINE_KEY)
#undef OSTREL_DEFINE_KEY

FKey EKeys::GetKeyByName(FName Name)
{
#define OSTREL_LIST_KEY(Name) &EKeys::Name,
	// Built on the first call; it holds the addresses of the constants, not copies of the keys.
	static const TArray<const FKey*> Keys = {OSTREL_KEYS(OSTREL_LIST_KEY)};
#undef OSTREL_LIST_KEY
	for (const FKey* Key : Keys)
	{
		// A None name matches no key and falls through to Invalid.
		if (!Name.IsNone() && Key->KeyName == Name)
		{
			return *Key;
		}
	}
	return Invalid;
}

bool FKey::IsValid() const
{
	// An unlisted name gets Invalid back and so fails the comparison. None is ruled out first,
	// because the lookup answers it with Invalid too.
	return !KeyName.IsNone() && EKeys::GetKeyByName(KeyName) == *this;
}

bool FKey::IsMouseButton() const
{
	// The two scroll directions count as buttons, not as axes.
	return *this == EKeys::LeftMouseButton || *this == EKeys::RightMouseButton || *this == EKeys::MiddleMouseButton ||
		*this == EKeys::MouseScrollUp || *this == EKeys::MouseScrollDown;
}

bool FKey::IsGamepadKey() const
{
	// Goes by prefix alone, so an unlisted name with it passes too, while Virtual_Accept does not.
	return ToString().StartsWith(TEXT("Gamepad_"));
}

bool FKey::IsAxis1D() const
{
	// Gamepad_LeftTriggerAxis is an axis; Gamepad_LeftTrigger and Gamepad_LeftStick_Up are buttons
	// and give false.
	return IsMouseAxis() || *this == EKeys::Gamepad_LeftX || *this == EKeys::Gamepad_LeftY || *this == EKeys::Gamepad_RightX ||
		   *this == EKeys::Gamepad_RightY || *this == EKeys::Gamepad_LeftTriggerAxis || *this == EKeys::Gamepad_RightTriggerAxis;
}

bool FKey::IsMouseAxis() const
{
	return *this == EKeys::MouseX || *this == EKeys::MouseY;
}
