/*
 * Translates SDL's input codes into the engine's key names and scales raw controller axis
 * readings. Each kind of input has its own constant table, and the lookups share one search that
 * yields NAME_None when no entry matches. Letters are the exception: their names are computed from
 * the keycode. Nothing here keeps state between calls, so the functions can be called in any
 * order.
 */
#include "Render/SdlKeyNames.h"

#include <SDL.h>

#include <algorithm>

namespace
{
struct FCodeName
{
	// Meaningful only within its own table: SDL numbers buttons and axes separately, so
	// SDL_CONTROLLER_BUTTON_A and SDL_CONTROLLER_AXIS_LEFTX are both 0.
	int32 Code;
	const TCHAR* Name;
};

// Both Enter keys share one name, so a receiver cannot tell the keypad's from the main one. A to Z
// are absent because FromKeycode builds them.
const FCodeName KeyNames[] = {
	{SDLK_SPACE, TEXT("SpaceBar")}, {SDLK_RETURN, TEXT("Enter")}, {SDLK_KP_ENTER, TEXT("Enter")}, {SDLK_ESCAPE, TEXT("Escape")},
	{SDLK_TAB, TEXT("Tab")}, {SDLK_BACKSPACE, TEXT("BackSpace")}, {SDLK_DELETE, TEXT("Delete")}, {SDLK_INSERT, TEXT("Insert")},
	{SDLK_HOME, TEXT("Home")}, {SDLK_END, TEXT("End")}, {SDLK_PAGEUP, TEXT("PageUp")}, {SDLK_PAGEDOWN, TEXT("PageDown")},
	{SDLK_UP, TEXT("Up")}, {SDLK_DOWN, TEXT("Down")}, {SDLK_LEFT, TEXT("Left")}, {SDLK_RIGHT, TEXT("Right")},
	{SDLK_LSHIFT, TEXT("LeftShift")}, {SDLK_RSHIFT, TEXT("RightShift")}, {SDLK_LCTRL, TEXT("LeftControl")},
	{SDLK_RCTRL, TEXT("RightControl")}, {SDLK_LALT, TEXT("LeftAlt")}, {SDLK_RALT, TEXT("RightAlt")},
	{SDLK_CAPSLOCK, TEXT("CapsLock")}, {SDLK_BACKQUOTE, TEXT("Tilde")}, {SDLK_MINUS, TEXT("Hyphen")}, {SDLK_EQUALS, TEXT("Equals")},
	{SDLK_LEFTBRACKET, TEXT("LeftBracket")}, {SDLK_RIGHTBRACKET, TEXT("RightBracket")}, {SDLK_BACKSLASH, TEXT("Backslash")},
	{SDLK_SEMICOLON, TEXT("Semicolon")}, {SDLK_QUOTE, TEXT("Apostrophe")}, {SDLK_COMMA, TEXT("Comma")}, {SDLK_PERIOD, TEXT("Period")},
	{SDLK_SLASH, TEXT("Slash")}, {SDLK_0, TEXT("Zero")}, {SDLK_1, TEXT("One")}, {SDLK_2, TEXT("Two")}, {SDLK_3, TEXT("Three")},
	{SDLK_4, TEXT("Four")}, {SDLK_5, TEXT("Five")}, {SDLK_6, TEXT("Six")}, {SDLK_7, TEXT("Seven")}, {SDLK_8, TEXT("Eight")},
	{SDLK_9, TEXT("Nine")}, {SDLK_F1, TEXT("F1")}, {SDLK_F2, TEXT("F2")}, {SDLK_F3, TEXT("F3")}, {SDLK_F4, TEXT("F4")},
	{SDLK_F5, TEXT("F5")}, {SDLK_F6, TEXT("F6")}, {SDLK_F7, TEXT("F7")}, {SDLK_F8, TEXT("F8")}, {SDLK_F9, TEXT("F9")},
	{SDLK_F10, TEXT("F10")}, {SDLK_F11, TEXT("F11")}, {SDLK_F12, TEXT("F12")},
};

const FCodeName MouseButtonNames[] = {
	{SDL_BUTTON_LEFT, TEXT("LeftMouseButton")}, {SDL_BUTTON_RIGHT, TEXT("RightMouseButton")},
	{SDL_BUTTON_MIDDLE, TEXT("MiddleMouseButton")}, {SDL_BUTTON_X1, TEXT("ThumbMouseButton")},
	{SDL_BUTTON_X2, TEXT("ThumbMouseButton2")},
};

// Buttons without an entry, such as the guide button, come out as NAME_None.
const FCodeName ControllerButtonNames[] = {
	{SDL_CONTROLLER_BUTTON_A, TEXT("Gamepad_FaceButton_Bottom")}, {SDL_CONTROLLER_BUTTON_B, TEXT("Gamepad_FaceButton_Right")},
	{SDL_CONTROLLER_BUTTON_X, TEXT("Gamepad_FaceButton_Left")}, {SDL_CONTROLLER_BUTTON_Y, TEXT("Gamepad_FaceButton_Top")},
	{SDL_CONTROLLER_BUTTON_BACK, TEXT("Gamepad_Special_Left")}, {SDL_CONTROLLER_BUTTON_START, TEXT("Gamepad_Special_Right")},
	{SDL_CONTROLLER_BUTTON_LEFTSTICK, TEXT("Gamepad_LeftThumbstick")},
	{SDL_CONTROLLER_BUTTON_RIGHTSTICK, TEXT("Gamepad_RightThumbstick")},
	{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, TEXT("Gamepad_LeftShoulder")},
	{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, TEXT("Gamepad_RightShoulder")}, {SDL_CONTROLLER_BUTTON_DPAD_UP, TEXT("Gamepad_DPad_Up")},
	{SDL_CONTROLLER_BUTTON_DPAD_DOWN, TEXT("Gamepad_DPad_Down")}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, TEXT("Gamepad_DPad_Left")},
	{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, TEXT("Gamepad_DPad_Right")},
};

const FCodeName ControllerAxisNames[] = {
	{SDL_CONTROLLER_AXIS_LEFTX, TEXT("Gamepad_LeftX")}, {SDL_CONTROLLER_AXIS_LEFTY, TEXT("Gamepad_LeftY")},
	{SDL_CONTROLLER_AXIS_RIGHTX, TEXT("Gamepad_RightX")}, {SDL_CONTROLLER_AXIS_RIGHTY, TEXT("Gamepad_RightY")},
	{SDL_CONTROLLER_AXIS_TRIGGERLEFT, TEXT("Gamepad_LeftTriggerAxis")},
	{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, TEXT("Gamepad_RightTriggerAxis")},
};

// Taking the table by array reference lets the compiler deduce Count, so a table can grow without
// a length to update. The search is linear and the first match wins, so a second entry for the
// same code would never be reached.
template <size_t Count>
FName FindName(const FCodeName (&Table)[Count], int32 Code)
{
	for (const FCodeName& Entry : Table)
	{
		if (Entry.Code == Code)
		{
			return FName(Entry.Name);
		}
	}
	return NAME_None;
}
} // namespace

FName SdlKeyNames::FromKeycode(int32 SdlKeycode)
{
	// SDL's letter keycodes are the contiguous lowercase ASCII values, whether or not Shift is
	// held. SDLK_d is 100 and SDLK_a is 97, so the offset 3 from 'A' gives "D".
	if (SdlKeycode >= SDLK_a && SdlKeycode <= SDLK_z)
	{
		const TCHAR Letter[2] = {static_cast<TCHAR>(TEXT('A') + (SdlKeycode - SDLK_a)), 0};
		return FName(Letter);
	}
	return FindName(KeyNames, SdlKeycode);
}

FName SdlKeyNames::FromMouseButton(int32 SdlButton)
{
	return FindName(MouseButtonNames, SdlButton);
}

FName SdlKeyNames::FromControllerButton(int32 SdlControllerButton)
{
	return FindName(ControllerButtonNames, SdlControllerButton);
}

FName SdlKeyNames::FromControllerAxis(int32 SdlControllerAxis)
{
	return FindName(ControllerAxisNames, SdlControllerAxis);
}

float SdlKeyNames::ControllerAxisValue(int32 SdlControllerAxis, int32 SdlValue)
{
	// The negative end reaches one step further than the positive: -32768 / 32767 is about
	// -1.00003, which the clamp brings back to -1.
	const float Value = std::clamp(static_cast<float>(SdlValue) / 32767.0f, -1.0f, 1.0f);
	// SDL's sticks point down for positive Y; the engine's point up.
	const bool bVertical = SdlControllerAxis == SDL_CONTROLLER_AXIS_LEFTY || SdlControllerAxis == SDL_CONTROLLER_AXIS_RIGHTY;
	// Only the two stick Y axes flip: a stick pushed fully up reads -32768 and returns 1. Triggers
	// and X axes keep their sign.
	return bVertical ? -Value : Value;
}
