#pragma once

#include "Core/SharedPointer.h"
#include "Slate/Input/Events.h"

class SWidget;

// Where a navigation key asks the keyboard focus to go.
enum class EUINavigation : uint8
{
	Left,
	Right,
	Up,
	Down,
	Next,
	Previous,
	Invalid,
};

// Moving the keyboard focus between the focusable controls of a menu, as its hints promise: the arrow keys, the
// d-pad and the left stick go to the nearest control that way, Tab and Shift+Tab to the next and previous one in
// the menu's order (wrapping round). Only controls that were laid out at the last paint, visible and enabled, are
// reached: a hidden page or a collapsed button is not.
namespace SlateWidgetNavigation
{
EUINavigation GetNavigation(const FKeyEvent& InKeyEvent);
// The control the move reaches from the focused widget within Root, or null when there is none that way.
TSharedPtr<SWidget> FindDestination(const TSharedRef<SWidget>& Root, const TSharedRef<SWidget>& Focused, EUINavigation Navigation);
// Scrolls every scroll box around Widget so that it shows.
void BringIntoView(const TSharedRef<SWidget>& Widget);
} // namespace SlateWidgetNavigation
