/*
 * Passes each window event to the Slate widgets and then, if none handled it, to the next sink.
 * Modifier keys are tracked ahead of routing, since the Slate events built here carry their state.
 * Focus changes skip the widgets' routing and go to both the application and the sink. Vertical
 * motion of the left stick is additionally turned into button events, which re-enter OnWindowInput
 * and so travel the same path as real keys.
 */
#include "Render/WindowInputRouter.h"

#include "Slate/Application/SlateApplication.h"
#include "Slate/Input/InputCoreTypes.h"

namespace
{
// How far the stick must lean before it counts as a press.
constexpr float StickPressThreshold = 0.5f;
} // namespace

void FWindowInputRouter::OnWindowInput(const FWindowInputEvent& Event)
{
	// Must come before routing: the press of a Shift key then already carries bIsShiftDown as
	// true, and its release carries it as false.
	TrackModifiers(Event);
	// Letting go of what is held is everyone's business: no widget may keep it from the players.
	if (Event.Kind == EWindowInputKind::FocusGained)
	{
		FSlateApplication::Get().SetApplicationActive(true);
		if (Unhandled)
		{
			Unhandled->OnWindowInput(Event);
		}
		return;
	}
	if (Event.Kind == EWindowInputKind::FocusLost)
	{
		// No Released events are sent for these, as the FocusLost passed on below stands for
		// letting go of everything. With the flags cleared, a stick still leaning after the focus
		// returns counts as a new press.
		bLeftStickUpHeld = false;
		bLeftStickDownHeld = false;
		FSlateApplication::Get().ReleaseAllPointerCapture();
		FSlateApplication::Get().SetApplicationActive(false);
		if (Unhandled)
		{
			Unhandled->OnWindowInput(Event);
		}
		return;
	}
	if (!RouteToWidgets(Event) && Unhandled)
	{
		Unhandled->OnWindowInput(Event);
	}
	// The axis event itself goes out first, then any button made from it.
	UpdateStickButtons(Event);
}

void FWindowInputRouter::UpdateStickButtons(const FWindowInputEvent& Event)
{
	if (Event.Kind != EWindowInputKind::Axis || Event.Key != FName(TEXT("Gamepad_LeftY")))
	{
		return;
	}
	// Up is settled before Down: a jump from 0.7 to -0.7 releases Gamepad_LeftStick_Up and then
	// presses Gamepad_LeftStick_Down, so the two are never held together.
	SetStickButton(bLeftStickUpHeld, Event.AxisValue >= StickPressThreshold, TEXT("Gamepad_LeftStick_Up"), Event);
	SetStickButton(bLeftStickDownHeld, Event.AxisValue <= -StickPressThreshold, TEXT("Gamepad_LeftStick_Down"), Event);
}

void FWindowInputRouter::SetStickButton(bool& bHeld, bool bPushed, const TCHAR* ButtonName, const FWindowInputEvent& Source)
{
	// Only a change is reported, so a stick resting at 0.8 and sending 0.8, 0.9, 0.8 gives one
	// press.
	if (bHeld == bPushed)
	{
		return;
	}
	bHeld = bPushed;
	FWindowInputEvent Button;
	Button.Kind = bPushed ? EWindowInputKind::Pressed : EWindowInputKind::Released;
	Button.Key = FName(ButtonName);
	Button.MousePosition = Source.MousePosition;
	// This re-entry goes one level deep, because a Pressed or Released event makes
	// UpdateStickButtons return at once.
	OnWindowInput(Button);
}

void FWindowInputRouter::TrackModifiers(const FWindowInputEvent& Event)
{
	if (Event.Kind == EWindowInputKind::FocusLost)
	{
		Modifiers = FModifierKeysState();
		return;
	}
	if (Event.Kind != EWindowInputKind::Pressed && Event.Kind != EWindowInputKind::Released)
	{
		return;
	}
	const bool bDown = Event.Kind == EWindowInputKind::Pressed;
	const FString Key = Event.Key.ToString();
	if (Key == TEXT("LeftShift") || Key == TEXT("RightShift"))
	{
		Modifiers.bIsShiftDown = bDown;
	}
	else if (Key == TEXT("LeftControl") || Key == TEXT("RightControl"))
	{
		Modifiers.bIsControlDown = bDown;
	}
	else if (Key == TEXT("LeftAlt") || Key == TEXT("RightAlt"))
	{
		Modifiers.bIsAltDown = bDown;
	}
}

bool FWindowInputRouter::RouteToWidgets(const FWindowInputEvent& Event)
{
	FSlateApplication& Slate = FSlateApplication::Get();
	const FKey Key(Event.Key);
	switch (Event.Kind)
	{
	case EWindowInputKind::Pressed:
	case EWindowInputKind::Repeat:
		if (Key.IsMouseButton())
		{
			return Slate.ProcessMouseButtonDownEvent(FPointerEvent(Event.MousePosition, Key, 0.0f, Modifiers));
		}
		return Slate.ProcessKeyDownEvent(FKeyEvent(Key, Modifiers, 0, Event.Kind == EWindowInputKind::Repeat));
	case EWindowInputKind::Released:
		if (Key.IsMouseButton())
		{
			return Slate.ProcessMouseButtonUpEvent(FPointerEvent(Event.MousePosition, Key, 0.0f, Modifiers));
		}
		return Slate.ProcessKeyUpEvent(FKeyEvent(Key, Modifiers, 0, false));
	case EWindowInputKind::Axis:
		if (Event.Key == FName(TEXT("MouseWheelAxis")))
		{
			return Slate.ProcessMouseWheelOrGestureEvent(FPointerEvent(Event.MousePosition, EKeys::Invalid, Event.AxisValue, Modifiers));
		}
		// The pointer's position moves the widgets' hover; the motion itself (and every stick) is the players'.
		if (Event.Key == FName(TEXT("MouseX")) || Event.Key == FName(TEXT("MouseY")))
		{
			Slate.ProcessMouseMoveEvent(FPointerEvent(Event.MousePosition, EKeys::Invalid, 0.0f, Modifiers));
		}
		return false;
	case EWindowInputKind::Character:
	{
		bool bHandled = false;
		for (const TCHAR Character : Event.Text.GetStd())
		{
			// The |= does not short-circuit, so every character is delivered even after one was
			// handled. One handled character is enough to keep the whole text from the next sink.
			bHandled |= Slate.ProcessKeyCharEvent(FCharacterEvent(Character, Modifiers, 0, false));
		}
		return bHandled;
	}
	case EWindowInputKind::FocusLost:
	case EWindowInputKind::FocusGained:
		// OnWindowInput deals with focus changes before it gets here.
		return false;
	}
	return false;
}
