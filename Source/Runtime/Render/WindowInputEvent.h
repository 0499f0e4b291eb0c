#pragma once

#include "Core/Math/Vector2D.h"
#include "Core/Name.h"
#include "Core/String.h"

// What a window event is to the engine's input: a key or button going down, repeating or up, an axis moving (mouse
// motion as a delta in pixels, with the engine's sign: up is positive; sticks and triggers within [-1, 1]), typed
// text, or the window losing the keyboard focus (the releases of whatever is held then never come to the window, so
// everything held counts as let go) or gaining it back.
enum class EWindowInputKind : uint8
{
	Pressed,
	Repeat,
	Released,
	Axis,
	Character,
	FocusLost,
	FocusGained,
};

// One input event of a window. Keys carry the engine's key names: "W", "SpaceBar", "Escape", "LeftMouseButton",
// "MouseX", "Gamepad_LeftX", "Gamepad_FaceButton_Bottom"...
struct FWindowInputEvent
{
	EWindowInputKind Kind = EWindowInputKind::Pressed;
	FName Key;
	float AxisValue = 0.0f;
	// The mouse position in window pixels at the time of the event.
	FVector2D MousePosition = FVector2D(0.0, 0.0);
	// The typed text of a Character event.
	FString Text;
};

// Who a window hands its input to: the engine's input layer, a menu, a test.
class IWindowInputSink
{
public:
	virtual ~IWindowInputSink() = default;
	virtual void OnWindowInput(const FWindowInputEvent& Event) = 0;
};
