/*
 * Lays its children end to end, shifts them by a scroll offset and clips what falls outside.
 * Arranging records the view length and the offset really used, and the scrolling calls work from
 * those records, so they reflect the last layout. ScrollOffset is the requested position, while
 * ArrangedScrollOffset is the one behind the children's cached geometry. A request to show a
 * descendant that has no laid-out length waits in PendingIntoView, and Tick tries it again.
 */
#include "Slate/Widgets/SScrollBox.h"

#include <algorithm>

SScrollBox::SScrollBox() : Children(this)
{
	Clipping = EWidgetClipping::ClipToBounds;
}

void SScrollBox::Construct(const FArguments& InArgs)
{
	for (const FSlot& Slot : InArgs._Slots)
	{
		Children.Add(Slot);
	}
	Orientation = InArgs._Orientation;
	WheelScrollMultiplier = InArgs._WheelScrollMultiplier;
	Clipping = EWidgetClipping::ClipToBounds;
}

bool SScrollBox::RemoveSlot(const TSharedRef<SWidget>& Widget)
{
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		if (Children[Index].GetWidget() == Widget)
		{
			Children.RemoveAt(Index);
			return true;
		}
	}
	return false;
}

float SScrollBox::GetScrollOffsetOfEnd() const
{
	// Content of 500 in a view of 200 gives 300; content that fits gives 0. Before the first
	// arrangement the view length is 0, so the end is the whole content length.
	return std::max(0.0f, GetAlong(GetDesiredSize()) - LastViewLength);
}

void SScrollBox::SetScrollOffset(float NewScrollOffset)
{
	// An explicit offset ends the sticking, also when it comes from the wheel or from scrolling a
	// descendant into view.
	bStickToEnd = false;
	ScrollOffset = std::clamp(NewScrollOffset, 0.0f, GetScrollOffsetOfEnd());
}

void SScrollBox::ScrollToEnd()
{
	SetScrollOffset(GetScrollOffsetOfEnd());
	// Set last, because SetScrollOffset clears it.
	bStickToEnd = true;
}

void SScrollBox::ScrollDescendantIntoView(const TSharedPtr<SWidget>& Descendant, float ScrollPadding)
{
	// A new request replaces a waiting one, and a null descendant just cancels it.
	PendingIntoView.Reset();
	if (Descendant && !ScrollIntoViewNow(*Descendant, ScrollPadding))
	{
		PendingIntoView = Descendant;
		PendingIntoViewPadding = ScrollPadding;
	}
}

bool SScrollBox::ScrollIntoViewNow(const SWidget& Descendant, float ScrollPadding)
{
	const FGeometry& Theirs = Descendant.GetCachedGeometry();
	const float Length = GetAlong(Theirs.GetLocalSize());
	if (Length <= 0.0f)
	{
		return false;
	}
	bool bInside = false;
	for (TSharedPtr<SWidget> Ancestor = Descendant.GetParentWidget(); Ancestor && !bInside; Ancestor = Ancestor->GetParentWidget())
	{
		bInside = Ancestor.Get() == this;
	}
	if (!bInside)
	{
		// Reports the request as done, so that it does not wait for a widget that is not in this
		// box.
		return true;
	}
	const FGeometry& Mine = GetCachedGeometry();
	// Absolute positions include the layout scale, so distances are divided by it: 60 apart at
	// scale 2 with an arranged offset of 100 gives a start of 130.
	const float Scale = Mine.GetAccumulatedLayoutScale() > 0.0f ? Mine.GetAccumulatedLayoutScale() : 1.0f;
	// Where the descendant starts and ends along the content, independent of the current offset.
	const float Start = GetAlong(Theirs.GetAbsolutePosition() - Mine.GetAbsolutePosition()) / Scale + ArrangedScrollOffset;
	const float End = Start + Length;
	if (Start - ScrollPadding < ScrollOffset || End - Start > LastViewLength)
	{
		SetScrollOffset(Start - ScrollPadding);
	}
	else if (End + ScrollPadding > ScrollOffset + LastViewLength)
	{
		// An item from 250 to 300 with a padding of 10 in a view of 200 moves the offset from 0 to
		// 110.
		SetScrollOffset(End + ScrollPadding - LastViewLength);
	}
	return true;
}

void SScrollBox::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
	// Null once the widget is gone, as the request holds it weakly.
	const TSharedPtr<SWidget> Descendant = PendingIntoView.Pin();
	if (Descendant && ScrollIntoViewNow(*Descendant, PendingIntoViewPadding))
	{
		PendingIntoView.Reset();
	}
}

FReply SScrollBox::OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	const float Before = ScrollOffset;
	SetScrollOffset(ScrollOffset - MouseEvent.GetWheelDelta() * WheelScrollMultiplier);
	// At either end the offset does not change, and the unhandled event can go on to an outer
	// widget.
	return ScrollOffset != Before ? FReply::Handled() : FReply::Unhandled();
}

FVector2D SScrollBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	float Along = 0.0f;
	float Across = 0.0f;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FSlot& Slot = Children[Index];
		// Has to skip the same children as OnArrangeChildren, or the end offset would not match
		// where the content ends.
		if (Slot.GetWidget()->GetVisibility().IsCollapsed())
		{
			continue;
		}
		const FVector2D Size = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
		Along += GetAlong(Size);
		Across = std::max(Across, static_cast<float>(Orientation == Orient_Vertical ? Size.X : Size.Y));
	}
	return Orientation == Orient_Vertical ? FVector2D(Across, Along) : FVector2D(Along, Across);
}

void SScrollBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const bool bVertical = Orientation == Orient_Vertical;
	// Stored first because GetScrollOffsetOfEnd reads it below.
	LastViewLength = GetAlong(AllottedGeometry.GetLocalSize());
	if (bStickToEnd)
	{
		ScrollOffset = GetScrollOffsetOfEnd();
	}
	// When the content has become shorter, this limits the offset of the layout and leaves
	// ScrollOffset as it was.
	ArrangedScrollOffset = std::min(ScrollOffset, GetScrollOffsetOfEnd());
	float Position = -ArrangedScrollOffset;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FSlot& Slot = Children[Index];
		const TSharedRef<SWidget>& Widget = Slot.GetWidget();
		if (Widget->GetVisibility().IsCollapsed())
		{
			continue;
		}
		const FMargin Padding = Slot.GetPadding();
		const FVector2D Desired = Widget->GetDesiredSize();
		const float Length = bVertical ? static_cast<float>(Desired.Y) + Padding.Top + Padding.Bottom
									   : static_cast<float>(Desired.X) + Padding.Left + Padding.Right;
		// Each child gets its own length along the box and the box's thickness across it.
		const FGeometry SlotGeometry = bVertical
			? AllottedGeometry.MakeChild(FVector2D(0.0, Position), FVector2D(AllottedGeometry.GetLocalSize().X, Length))
			: AllottedGeometry.MakeChild(FVector2D(Position, 0.0), FVector2D(Length, AllottedGeometry.GetLocalSize().Y));
		ArrangedChildren.AddWidget(Widget->GetVisibility(),
			FArrangedWidget(Widget, ArrangeChildInSlot(SlotGeometry, Desired, Padding, Slot.GetHorizontalAlignment(), Slot.GetVerticalAlignment())));
		Position += Length;
	}
}
