/*
 * Routes keyboard, character and pointer events through the widget tree and lays out, ticks and
 * paints that tree. Key events follow the path from the outermost parent to the focused widget;
 * pointer events follow the path found under the pointer, unless a widget holds the mouse capture.
 * Handlers answer with a reply, and ApplyReply turns it into changes of capture and focus. Focus,
 * captor and hovered widgets are held weakly and pinned for each use, so a destroyed widget just
 * drops out. Hit tests start from geometry that TickWidgetTree caches, so ticking has to keep pace
 * with layout changes.
 */
#include "Slate/Application/SlateApplication.h"

#include "Core/Threading.h"
#include "Slate/Application/WidgetNavigation.h"

FSlateApplication& FSlateApplication::Get()
{
	static FSlateApplication Application;
	return Application;
}

bool FSlateApplication::SetKeyboardFocus(const TSharedPtr<SWidget>& OptionalWidgetToFocus, EFocusCause ReasonFocusIsChanging)
{
	const TSharedPtr<SWidget> OldFocus = FocusedWidget.Pin();
	if (OldFocus == OptionalWidgetToFocus)
	{
		// Nothing changes, so no focus events are sent; the result is false only when the focus
		// was empty and stays empty.
		return static_cast<bool>(OldFocus);
	}
	if (OptionalWidgetToFocus && !OptionalWidgetToFocus->SupportsKeyboardFocus())
	{
		// Refused before anything is touched, so the old widget keeps the focus and hears nothing.
		return false;
	}
	// Stored before either widget is told, so a handler that asks for the focus sees the new
	// state. The reply to OnFocusReceived may move the focus on again through ApplyReply; the
	// return value still speaks of the widget asked for here.
	FocusedWidget = OptionalWidgetToFocus;
	const FFocusEvent FocusEvent(ReasonFocusIsChanging);
	if (OldFocus)
	{
		OldFocus->OnFocusLost(FocusEvent);
	}
	if (OptionalWidgetToFocus)
	{
		ApplyReply(OptionalWidgetToFocus->OnFocusReceived(OptionalWidgetToFocus->GetCachedGeometry(), FocusEvent));
	}
	return static_cast<bool>(OptionalWidgetToFocus);
}

void FSlateApplication::ClearKeyboardFocus(EFocusCause ReasonFocusIsChanging)
{
	const TSharedPtr<SWidget> OldFocus = FocusedWidget.Pin();
	FocusedWidget.Reset();
	if (OldFocus)
	{
		OldFocus->OnFocusLost(FFocusEvent(ReasonFocusIsChanging));
	}
}

void FSlateApplication::ApplyReply(const FReply& Reply)
{
	// Release comes before capture, so a reply that asks for both ends with the new captor in
	// place. The old one is cleared before it is told, so it no longer finds itself holding the
	// mouse.
	if (Reply.ShouldReleaseMouse())
	{
		const TSharedPtr<SWidget> OldCaptor = MouseCaptor.Pin();
		MouseCaptor.Reset();
		if (OldCaptor)
		{
			OldCaptor->OnMouseCaptureLost();
		}
	}
	if (Reply.GetMouseCaptor())
	{
		MouseCaptor = Reply.GetMouseCaptor();
	}
	// A reply that both names a recipient and asks to clear the focus gives it to the recipient.
	if (Reply.GetUserFocusRecipient())
	{
		SetKeyboardFocus(Reply.GetUserFocusRecipient(), Reply.GetFocusCause());
	}
	else if (Reply.ShouldClearUserFocus())
	{
		ClearKeyboardFocus(Reply.GetFocusCause());
	}
}

TArray<TSharedRef<SWidget>> FSlateApplication::GetPathToWidget(const TSharedRef<SWidget>& Widget)
{
	TArray<TSharedRef<SWidget>> Path;
	for (TSharedPtr<SWidget> Current = Widget.ToSharedPtr(); Current; Current = Current->GetParentWidget())
	{
		// Inserting at the front puts the outermost parent first: a button in a panel in the
		// viewport gives viewport, panel, button. Callers walk this backwards to bubble an event
		// outwards.
		Path.Insert(Current.ToSharedRef(), 0);
	}
	return Path;
}

bool FSlateApplication::ProcessKeyDownEvent(const FKeyEvent& InKeyEvent)
{
	const TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
	if (!Focused)
	{
		return false;
	}
	// The path holds strong references, so a handler that takes widgets out of the tree cannot
	// destroy one while the loops still use it.
	const TArray<TSharedRef<SWidget>> Path = GetPathToWidget(Focused.ToSharedRef());
	// The preview pass lets an ancestor take a key before the focused widget sees it.
	for (const TSharedRef<SWidget>& Widget : Path)
	{
		const FReply Reply = Widget->OnPreviewKeyDown(Widget->GetCachedGeometry(), InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ApplyReply(Reply);
			return true;
		}
	}
	for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
	{
		const FReply Reply = Path[Index]->OnKeyDown(Path[Index]->GetCachedGeometry(), InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ApplyReply(Reply);
			return true;
		}
	}
	// Navigation comes last, so a widget that handles an arrow key itself, such as to move a
	// cursor, keeps it.
	return NavigateFocus(Path, InKeyEvent);
}

bool FSlateApplication::NavigateFocus(const TArray<TSharedRef<SWidget>>& Path, const FKeyEvent& InKeyEvent)
{
	const EUINavigation Navigation = SlateWidgetNavigation::GetNavigation(InKeyEvent);
	if (Navigation == EUINavigation::Invalid || Path.IsEmpty())
	{
		return false;
	}
	// The focus moves within the viewport widget that holds it (one menu), never into another one beside it.
	const TSharedPtr<SWidget> Viewport = GameViewportWidget.Pin();
	// For the path viewport, menu, panel, button the search root is the menu. When the viewport
	// itself has the focus, or the path does not begin at it, the first entry is used.
	const TSharedRef<SWidget>& Root = (Viewport && Path[0] == Viewport.ToSharedRef() && Path.Num() > 1) ? Path[1] : Path[0];
	const TSharedPtr<SWidget> Destination = SlateWidgetNavigation::FindDestination(Root, Path.Last(), Navigation);
	if (!Destination)
	{
		return false;
	}
	SetKeyboardFocus(Destination, EFocusCause::Navigation);
	SlateWidgetNavigation::BringIntoView(Destination.ToSharedRef());
	return true;
}

// The release goes to whatever has the focus now, which need not be the widget that saw the press.
// It has no preview pass and never navigates.
bool FSlateApplication::ProcessKeyUpEvent(const FKeyEvent& InKeyEvent)
{
	const TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
	if (!Focused)
	{
		return false;
	}
	const TArray<TSharedRef<SWidget>> Path = GetPathToWidget(Focused.ToSharedRef());
	for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
	{
		const FReply Reply = Path[Index]->OnKeyUp(Path[Index]->GetCachedGeometry(), InKeyEvent);
		if (Reply.IsEventHandled())
		{
			ApplyReply(Reply);
			return true;
		}
	}
	return false;
}

bool FSlateApplication::ProcessKeyCharEvent(const FCharacterEvent& InCharacterEvent)
{
	const TSharedPtr<SWidget> Focused = FocusedWidget.Pin();
	if (!Focused)
	{
		return false;
	}
	const TArray<TSharedRef<SWidget>> Path = GetPathToWidget(Focused.ToSharedRef());
	for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
	{
		const FReply Reply = Path[Index]->OnKeyChar(Path[Index]->GetCachedGeometry(), InCharacterEvent);
		if (Reply.IsEventHandled())
		{
			ApplyReply(Reply);
			return true;
		}
	}
	return false;
}

namespace
{
// The widgets under the point below Widget (Widget included when it takes the pointer), outermost first; empty
// when the point misses everything there.
void CollectWidgetsUnderPoint(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, const FVector2D& Point,
	TArray<TSharedRef<SWidget>>& OutPath)
{
	const EVisibility Visibility = Widget->GetVisibility();
	// A point outside a widget also rules out its children, even one arranged beyond its parent's
	// bounds.
	if (!Visibility.IsVisible() || !Geometry.IsUnderLocation(Point))
	{
		return;
	}
	TArray<TSharedRef<SWidget>> Below;
	if (Visibility.AreChildrenHitTestVisible())
	{
		FArrangedChildren Arranged;
		Widget->ArrangeChildren(Geometry, Arranged);
		// Later children are drawn on top, so they are asked first.
		for (int32 Index = Arranged.Num() - 1; Index >= 0 && Below.IsEmpty(); --Index)
		{
			// The loop ends at the first child that yields anything, so the result is a single
			// chain and a widget covered by a sibling is not in it.
			CollectWidgetsUnderPoint(Arranged[Index].Widget, Arranged[Index].Geometry, Point, Below);
		}
	}
	// A widget that does not take the pointer itself still joins the path when something below it
	// was hit, so events can bubble through it.
	if (Visibility.IsHitTestVisible() || !Below.IsEmpty())
	{
		OutPath.Add(Widget);
		OutPath.Append(Below);
	}
}
} // namespace

TArray<TSharedRef<SWidget>> FSlateApplication::FindWidgetsUnderPoint(const TSharedRef<SWidget>& Root, const FVector2D& AbsolutePosition)
{
	TArray<TSharedRef<SWidget>> Path;
	CollectWidgetsUnderPoint(Root, Root->GetCachedGeometry(), AbsolutePosition, Path);
	return Path;
}

bool FSlateApplication::RouteMouseEvent(const FPointerEvent& MouseEvent, FReply (SWidget::*Handler)(const FGeometry&, const FPointerEvent&))
{
	// The captor gets the event alone: if it leaves it unhandled, the widgets under the pointer
	// are not asked. Its reply is applied either way, whereas the bubbling loop below applies only
	// a reply that handled the event.
	if (const TSharedPtr<SWidget> Captor = MouseCaptor.Pin())
	{
		const FReply Reply = ((*Captor).*Handler)(Captor->GetCachedGeometry(), MouseEvent);
		ApplyReply(Reply);
		return Reply.IsEventHandled();
	}
	const TSharedPtr<SWidget> Root = GameViewportWidget.Pin();
	if (!Root)
	{
		return false;
	}
	const TArray<TSharedRef<SWidget>> Path = FindWidgetsUnderPoint(Root.ToSharedRef(), MouseEvent.GetScreenSpacePosition());
	for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
	{
		const FReply Reply = ((*Path[Index]).*Handler)(Path[Index]->GetCachedGeometry(), MouseEvent);
		if (Reply.IsEventHandled())
		{
			ApplyReply(Reply);
			return true;
		}
	}
	return false;
}

// While the mouse is captured a press leaves the focus as it is.
bool FSlateApplication::ProcessMouseButtonDownEvent(const FPointerEvent& MouseEvent)
{
	// A press focuses the innermost focusable widget under the pointer before the widgets see it.
	if (const TSharedPtr<SWidget> Root = GameViewportWidget.Pin(); Root && !MouseCaptor.IsValid())
	{
		const TArray<TSharedRef<SWidget>> Path = FindWidgetsUnderPoint(Root.ToSharedRef(), MouseEvent.GetScreenSpacePosition());
		for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
		{
			if (Path[Index]->SupportsKeyboardFocus())
			{
				SetKeyboardFocus(Path[Index].ToSharedPtr(), EFocusCause::Mouse);
				break;
			}
		}
	}
	// The path is looked up afresh in here, since the focus handlers above may have changed the
	// tree or captured the mouse.
	return RouteMouseEvent(MouseEvent, &SWidget::OnMouseButtonDown);
}

bool FSlateApplication::ProcessMouseButtonUpEvent(const FPointerEvent& MouseEvent)
{
	return RouteMouseEvent(MouseEvent, &SWidget::OnMouseButtonUp);
}

bool FSlateApplication::ProcessMouseMoveEvent(const FPointerEvent& MouseEvent)
{
	if (const TSharedPtr<SWidget> Root = GameViewportWidget.Pin())
	{
		// Hover is updated first, so a widget gets OnMouseEnter before its first OnMouseMove. It
		// follows the pointer even during a capture, though the move itself then goes to the
		// captor.
		UpdateHoveredWidgets(MouseEvent, FindWidgetsUnderPoint(Root.ToSharedRef(), MouseEvent.GetScreenSpacePosition()));
	}
	return RouteMouseEvent(MouseEvent, &SWidget::OnMouseMove);
}

bool FSlateApplication::ProcessMouseWheelOrGestureEvent(const FPointerEvent& WheelEvent)
{
	return RouteMouseEvent(WheelEvent, &SWidget::OnMouseWheel);
}

void FSlateApplication::UpdateHoveredWidgets(const FPointerEvent& MouseEvent, const TArray<TSharedRef<SWidget>>& UnderPointer)
{
	const auto Contains = [](const TArray<TSharedRef<SWidget>>& List, const SWidget* Widget) {
		return List.ContainsByPredicate([Widget](const TSharedRef<SWidget>& Entry) { return &Entry.Get() == Widget; });
	};
	TArray<TSharedRef<SWidget>> StillHovered;
	for (const TWeakPtr<SWidget>& Weak : HoveredWidgets)
	{
		if (const TSharedPtr<SWidget> Widget = Weak.Pin())
		{
			if (Contains(UnderPointer, Widget.Get()))
			{
				StillHovered.Add(Widget.ToSharedRef());
			}
			else
			{
				// All leaves are sent before any enter. Going from root and A to root and B, A
				// gets OnMouseLeave, then B gets OnMouseEnter, and root hears neither.
				Widget->OnMouseLeave(MouseEvent);
			}
		}
	}
	HoveredWidgets.Empty();
	for (const TSharedRef<SWidget>& Widget : UnderPointer)
	{
		if (!Contains(StillHovered, &Widget.Get()))
		{
			Widget->OnMouseEnter(Widget->GetCachedGeometry(), MouseEvent);
		}
		HoveredWidgets.Add(TWeakPtr<SWidget>(Widget));
	}
}

namespace
{
void TickWidget(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, double CurrentTime, float DeltaTime)
{
	if (!Widget->GetVisibility().IsVisible())
	{
		// The whole subtree is skipped, so hidden widgets do not tick and their cached geometry is
		// not refreshed here.
		return;
	}
	// Cached before Tick, so code run from the tick already reads this frame's geometry.
	Widget->SetCachedGeometry(Geometry);
	Widget->Tick(Geometry, CurrentTime, DeltaTime);
	// The arrangement holds its children, so a child removed by a tick lives until its own tick returns.
	FArrangedChildren Arranged;
	// Arranged after the tick, so children the widget adds or moves in its own tick are placed in
	// this frame.
	Widget->ArrangeChildren(Geometry, Arranged);
	for (const FArrangedWidget& Child : Arranged.GetInternalArray())
	{
		TickWidget(Child.Widget, Child.Geometry, CurrentTime, DeltaTime);
	}
}

FGeometry MakeWindowGeometry(const FVector2D& Size, float Scale)
{
	// Size is in pixels and the root works in unscaled units: 1920x1080 at scale 1.5 becomes
	// 1280x720. Scale must not be zero.
	return FGeometry::MakeRoot(Size / Scale, Scale);
}
} // namespace

void FSlateApplication::TickWidgetTree(const TSharedRef<SWidget>& Root, const FVector2D& Size, double CurrentTime, float DeltaTime, float Scale)
{
	// The prepass measures desired sizes, which arranging the children depends on, so it has to
	// come first.
	Root->SlatePrepass(Scale);
	TickWidget(Root, MakeWindowGeometry(Size, Scale), CurrentTime, DeltaTime);
}

void FSlateApplication::PaintWidgetTree(const TSharedRef<SWidget>& Root, const FVector2D& Size, FSlateWindowElementList& OutDrawElements, float Scale)
{
	const FSlateRect WindowRect(0.0f, 0.0f, static_cast<float>(Size.X), static_cast<float>(Size.Y));
	OutDrawElements.Reset(WindowRect);
	Root->SlatePrepass(Scale);
	const int32 MaxLayer = Root->Paint(FPaintArgs(), MakeWindowGeometry(Size, Scale), WindowRect, OutDrawElements, 0, FWidgetStyle(), true);
	// Deferred content starts from the highest layer the ordinary pass reached, so it can only be
	// painted once that pass has returned.
	OutDrawElements.PaintDeferred(MaxLayer);
}

void FSlateApplication::SetApplicationActive(bool bActive)
{
	// Repeated reports of the same state are dropped, so listeners hear only real changes.
	if (bAppIsActive == bActive)
	{
		return;
	}
	// Stored before the broadcast, so a listener that asks the application gets the new state.
	bAppIsActive = bActive;
	ActivationStateChanged.Broadcast(bActive);
}
