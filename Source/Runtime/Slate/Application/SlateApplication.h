#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/SharedPointer.h"
#include "Slate/Input/Events.h"
#include "Slate/Input/Reply.h"
#include "Slate/Rendering/DrawElements.h"
#include "Slate/Widgets/SWidget.h"

// The user interface's input and frame driver. It keeps the keyboard focus, the widgets under the pointer and the
// mouse captor; routes key events to the focused widget (a preview pass from the outermost ancestor down to the
// focused widget, then bubbling from the focused widget up; the first handled reply ends the route; a navigation key
// no widget took moves the focus to the next control that way) and pointer
// events to the widgets under the pointer; and ticks, lays out and paints widget trees into display lists.
// Game thread only.
DECLARE_MULTICAST_DELEGATE_OneParam(FOnApplicationActivationStateChanged, bool);

class FSlateApplication
{
public:
	static FSlateApplication& Get();
	static bool IsInitialized() { return true; }

	// The tree the pointer is hit-tested against (the game viewport's widgets).
	void RegisterGameViewport(const TSharedRef<SWidget>& InViewportWidget) { GameViewportWidget = InViewportWidget; }
	void UnregisterGameViewport() { GameViewportWidget.Reset(); }
	TSharedPtr<SWidget> GetGameViewport() const { return GameViewportWidget.Pin(); }

	// Focus.
	bool SetKeyboardFocus(const TSharedPtr<SWidget>& OptionalWidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	bool SetUserFocus(uint32 InUserIndex, const TSharedPtr<SWidget>& WidgetToFocus, EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly)
	{
		return SetKeyboardFocus(WidgetToFocus, ReasonFocusIsChanging);
	}
	void ClearKeyboardFocus(EFocusCause ReasonFocusIsChanging = EFocusCause::SetDirectly);
	TSharedPtr<SWidget> GetKeyboardFocusedWidget() const { return FocusedWidget.Pin(); }
	TSharedPtr<SWidget> GetMouseCaptor() const { return MouseCaptor.Pin(); }
	// Lets go of the mouse capture; the captor hears of it through OnMouseCaptureLost.
	void ReleaseAllPointerCapture() { ApplyReply(FReply::Unhandled().ReleaseMouseCapture()); }

	// Whether the game's window has the user's focus (true until the platform says otherwise).
	bool IsActive() const { return bAppIsActive; }
	// The platform's report that the window gained or lost the focus; listeners hear of each change.
	void SetApplicationActive(bool bActive);
	FOnApplicationActivationStateChanged& OnApplicationActivationStateChanged() { return ActivationStateChanged; }

	// Input. Each returns whether a widget handled the event (an unhandled event is the game's).
	bool ProcessKeyDownEvent(const FKeyEvent& InKeyEvent);
	bool ProcessKeyUpEvent(const FKeyEvent& InKeyEvent);
	bool ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent);
	bool ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseMoveEvent(const FPointerEvent& MouseEvent);
	bool ProcessMouseWheelOrGestureEvent(const FPointerEvent& WheelEvent);

	// Frames. Tick runs every visible widget's Tick with its geometry in a space of that size; Paint measures the
	// tree again (bound attributes are re-read) and records it into the display list, then the deferred paints
	// (open menus) above it.
	void TickWidgetTree(const TSharedRef<SWidget>& Root, const FVector2D& Size, double CurrentTime, float DeltaTime, float Scale = 1.0f);
	void PaintWidgetTree(const TSharedRef<SWidget>& Root, const FVector2D& Size, FSlateWindowElementList& OutDrawElements, float Scale = 1.0f);

	// The widgets from the outermost ancestor down to Widget, through parent links.
	static TArray<TSharedRef<SWidget>> GetPathToWidget(const TSharedRef<SWidget>& Widget);
	// The visible, hit-testable widgets under a point of the tree's last paint, outermost first.
	static TArray<TSharedRef<SWidget>> FindWidgetsUnderPoint(const TSharedRef<SWidget>& Root, const FVector2D& AbsolutePosition);

private:
	FSlateApplication() = default;
	void ApplyReply(const FReply& Reply);
	// Moves the focus for a navigation key; false for any other key or when nothing lies that way.
	bool NavigateFocus(const TArray<TSharedRef<SWidget>>& Path, const FKeyEvent& InKeyEvent);
	bool RouteMouseEvent(const FPointerEvent& MouseEvent, FReply (SWidget::*Handler)(const FGeometry&, const FPointerEvent&));
	void UpdateHoveredWidgets(const FPointerEvent& MouseEvent, const TArray<TSharedRef<SWidget>>& UnderPointer);

	TWeakPtr<SWidget> GameViewportWidget;
	TWeakPtr<SWidget> FocusedWidget;
	TWeakPtr<SWidget> MouseCaptor;
	TArray<TWeakPtr<SWidget>> HoveredWidgets;
	FOnApplicationActivationStateChanged ActivationStateChanged;
	bool bAppIsActive = true;
};
