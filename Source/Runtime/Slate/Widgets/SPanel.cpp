/*
 * Paints a panel by arranging its children afresh in the geometry being painted, then painting
 * that list with the parent's enabled state taken into account.
 */
#include "Slate/Widgets/SPanel.h"

int32 SPanel::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	FArrangedChildren ArrangedChildren;
	ArrangeChildren(AllottedGeometry, ArrangedChildren);
	return PaintArrangedChildren(
		Args, ArrangedChildren, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle, ShouldBeEnabled(bParentEnabled));
}
