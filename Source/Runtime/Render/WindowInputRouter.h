#pragma once

#include "Render/WindowInputEvent.h"
#include "Slate/Input/Events.h"

// Hands a window's input to the widgets first (FSlateApplication: focus, key routing, the pointer), as the engine's
// viewport does, and what no widget handled to the next sink: the players' input, once it is connected.
class FWindowInputRouter : public IWindowInputSink
{
public:
	explicit FWindowInputRouter(IWindowInputSink* InUnhandled = nullptr) : Unhandled(InUnhandled) {}

	void SetUnhandledSink(IWindowInputSink* InUnhandled) { Unhandled = InUnhandled; }
	void OnWindowInput(const FWindowInputEvent& Event) override;

private:
	// True when a widget handled the event.
	bool RouteToWidgets(const FWindowInputEvent& Event);
	void TrackModifiers(const FWindowInputEvent& Event);
	// The left stick pushed up or down past the press threshold also arrives as a button press, and letting it back
	// as its release, as menus expect of a stick.
	void UpdateStickButtons(const FWindowInputEvent& Event);
	void SetStickButton(bool& bHeld, bool bPushed, const TCHAR* ButtonName, const FWindowInputEvent& Source);

	IWindowInputSink* Unhandled = nullptr;
	FModifierKeysState Modifiers;
	bool bLeftStickUpHeld = false;
	bool bLeftStickDownHeld = false;
};
