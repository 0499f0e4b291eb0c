/*
 * Sizes, arranges and paints a widget around its single child slot, and hands the child a style
 * that carries this widget's tint and foreground colour.
 */
#include "Slate/Widgets/SCompoundWidget.h"

SCompoundWidget::SCompoundWidget() : Children(ChildSlot)
{
	ChildSlot.SetOwner(this);
}

FVector2D SCompoundWidget::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const TSharedRef<SWidget>& Content = ChildSlot.GetWidget();
	// A collapsed child takes its padding with it, so the widget measures zero instead of keeping
	// an empty padded box.
	if (Content->GetVisibility().IsCollapsed())
	{
		return FVector2D::ZeroVector;
	}
	return Content->GetDesiredSize() + ChildSlot.GetPadding().GetDesiredSize();
}

void SCompoundWidget::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Content = ChildSlot.GetWidget();
	ArrangedChildren.AddWidget(Content->GetVisibility(),
		FArrangedWidget(Content, ArrangeChildInSlot(AllottedGeometry, Content->GetDesiredSize(), ChildSlot.GetPadding(),
									 ChildSlot.GetHorizontalAlignment(), ChildSlot.GetVerticalAlignment())));
}

int32 SCompoundWidget::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren ArrangedChildren;
	ArrangeChildren(AllottedGeometry, ArrangedChildren);
	return PaintArrangedChildren(Args, ArrangedChildren, MyCullingRect, OutDrawElements, LayerId, MakeContentStyle(InWidgetStyle),
		ShouldBeEnabled(bParentEnabled));
}

FWidgetStyle SCompoundWidget::MakeContentStyle(const FWidgetStyle& InWidgetStyle) const
{
	FWidgetStyle ContentStyle = InWidgetStyle;
	ContentStyle.BlendColorAndOpacityTint(GetColorAndOpacity());
	// An unset foreground leaves the inherited one in place. A set one is resolved against the
	// inherited foreground, so a colour that defers to "use foreground" takes the parent's.
	if (ForegroundColor.IsSet())
	{
		ContentStyle.SetForegroundColor(ForegroundColor.Get().GetColor(InWidgetStyle.GetForegroundColor()));
	}
	return ContentStyle;
}
