/*
 * Runs the layout and paint passes that widgets share and places a child within its slot.
 * SlatePrepass goes down the tree and stores the desired sizes on the way back up. Paint then
 * records the geometry it is given and calls OnPaint, from which a panel can paint its children
 * through PaintArrangedChildren. The prepass also brings the weak parent links up to date, which
 * HasFocusedDescendants follows upwards.
 */
#include "Slate/Widgets/SWidget.h"

#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SNullWidget.h"

#include <algorithm>

SWidget::SWidget() = default;

SWidget::~SWidget() = default;

void SWidget::SetWidgetType(const char* InTypeName)
{
	TypeOfWidget = FName(InTypeName);
}

void SWidget::SWidgetConstruct(const FSlateBaseNamedArgs& Args)
{
	Visibility = Args._Visibility;
	EnabledState = Args._IsEnabled;
	Clipping = Args._Clipping;
	Tag = Args._Tag;
	ToolTipText = Args._ToolTipText;
}

void SWidget::SlatePrepass(float InLayoutScaleMultiplier)
{
	if (GetVisibility().IsCollapsed())
	{
		// The whole subtree goes unmeasured and DesiredSize keeps its old value, which
		// GetDesiredSize hides by returning zero while collapsed.
		return;
	}
	FChildren* Children = GetChildren();
	for (int32 Index = 0; Index < Children->Num(); ++Index)
	{
		const TSharedRef<SWidget> Child = Children->GetChildAt(Index);
		// The null widget is one shared instance that can fill many slots, so it is not tied to a
		// parent.
		if (Child != SNullWidget::NullWidget && Child->GetParentWidget().Get() != this)
		{
			Child->AssignParentWidget(AsShared().ToSharedPtr());
		}
		Child->SlatePrepass(InLayoutScaleMultiplier);
	}
	// The children must be measured first, because a panel's ComputeDesiredSize reads their
	// desired sizes.
	DesiredSize = ComputeDesiredSize(InLayoutScaleMultiplier);
}

FVector2D SWidget::GetDesiredSize() const
{
	return GetVisibility().IsCollapsed() ? FVector2D::ZeroVector : DesiredSize;
}

void SWidget::ArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	OnArrangeChildren(AllottedGeometry, ArrangedChildren);
}

int32 SWidget::Paint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// Stored before the visibility test, so a widget that draws nothing still has its current
	// geometry.
	CachedGeometry = AllottedGeometry;
	if (!GetVisibility().IsVisible())
	{
		return LayerId;
	}
	const bool bClips = Clipping == EWidgetClipping::ClipToBounds;
	FSlateRect CullingRect = MyCullingRect;
	if (bClips)
	{
		// The narrowed rectangle lets PaintArrangedChildren skip children outside the bounds,
		// while the pushed clip applies to what is drawn. The push must be matched by the pop
		// after OnPaint, or later widgets would be clipped too.
		CullingRect = MyCullingRect.IntersectionWith(AllottedGeometry.GetLayoutBoundingRect());
		OutDrawElements.PushClip(AllottedGeometry.GetLayoutBoundingRect());
	}
	const int32 MaxLayer = OnPaint(Args, AllottedGeometry, CullingRect, OutDrawElements, LayerId, InWidgetStyle, bParentEnabled);
	if (bClips)
	{
		OutDrawElements.PopClip();
	}
	return MaxLayer;
}

int32 SWidget::PaintArrangedChildren(const FPaintArgs& Args, const FArrangedChildren& ArrangedChildren, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bEnabled) const
{
	int32 MaxLayer = LayerId;
	for (int32 Index = 0; Index < ArrangedChildren.Num(); ++Index)
	{
		const FArrangedWidget& Child = ArrangedChildren[Index];
		Child.Widget->SetCachedGeometry(Child.Geometry);
		if (!Child.Widget->GetVisibility().IsVisible() || !MyCullingRect.Intersects(Child.Geometry.GetLayoutBoundingRect()))
		{
			continue;
		}
		// A child starts one layer above the highest used so far: with LayerId 5 the first child
		// gets 6, and if it returns 7 the next one gets 8. Skipped children use up no layer.
		MaxLayer = std::max(MaxLayer,
			Child.Widget->Paint(Args, Child.Geometry, MyCullingRect, OutDrawElements, MaxLayer + 1, InWidgetStyle, bEnabled));
	}
	return MaxLayer;
}

bool SWidget::HasKeyboardFocus() const
{
	return FSlateApplication::Get().GetKeyboardFocusedWidget().Get() == this;
}

bool SWidget::HasFocusedDescendants() const
{
	const TSharedPtr<SWidget> Focused = FSlateApplication::Get().GetKeyboardFocusedWidget();
	// The walk starts at the parent of the focused widget, so a widget that has the focus itself
	// does not count as its own descendant.
	for (TSharedPtr<SWidget> Widget = Focused ? Focused->GetParentWidget() : nullptr; Widget; Widget = Widget->GetParentWidget())
	{
		if (Widget.Get() == this)
		{
			return true;
		}
	}
	return false;
}

void SWidget::ConditionallyDetatchParentWidget(const SWidget* InExpectedParent)
{
	// If the child has already been given to another parent, a late call from the old one leaves
	// the new link alone.
	if (ParentWidget.Pin().Get() == InExpectedParent)
	{
		ParentWidget.Reset();
	}
}

FAlignmentArrangeResult AlignChild(float AllottedSize, float ChildDesiredSize, float PaddingBefore, float PaddingAfter, uint8 Alignment)
{
	// Padding larger than the allotted size leaves 0 rather than a negative size.
	const float Available = std::max(0.0f, AllottedSize - PaddingBefore - PaddingAfter);
	if (Alignment == 0)
	{
		return {PaddingBefore, Available};
	}
	const float Size = std::min(ChildDesiredSize, Available);
	switch (Alignment)
	{
	case 1:
		return {PaddingBefore, Size};
	case 2:
		// With 100 allotted, padding of 10 and 20 and a desired size of 30, 70 is available: start
		// gives offset 10, centre 10 + 20 = 30 and end 10 + 70 - 30 = 50.
		return {PaddingBefore + (Available - Size) * 0.5f, Size};
	default:
		return {PaddingBefore + Available - Size, Size};
	}
}

FGeometry ArrangeChildInSlot(const FGeometry& AllottedGeometry, const FVector2D& ChildDesiredSize, const FMargin& Padding,
	EHorizontalAlignment HAlign, EVerticalAlignment VAlign)
{
	const FVector2D& Size = AllottedGeometry.GetLocalSize();
	const FAlignmentArrangeResult X =
		AlignChild(static_cast<float>(Size.X), static_cast<float>(ChildDesiredSize.X), Padding.Left, Padding.Right, HAlign);
	const FAlignmentArrangeResult Y =
		AlignChild(static_cast<float>(Size.Y), static_cast<float>(ChildDesiredSize.Y), Padding.Top, Padding.Bottom, VAlign);
	return AllottedGeometry.MakeChild(FVector2D(X.Offset, Y.Offset), FVector2D(X.Size, Y.Size));
}
