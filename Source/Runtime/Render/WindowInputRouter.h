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

	IWindowInputSink* Unhandled = nullptr;
	FModifierKeysState Modifiers;
};
