/*
 * Stores a border's arguments and paints its brush over the whole allotted geometry before the
 * base class paints the child. OnPaint evaluates the brush and the background colour anew each
 * time, so bound values stay live.
 */
#include "Slate/Widgets/SBorder.h"

#include <algorithm>

void SBorder::Construct(const FArguments& InArgs)
{
	BorderImage = InArgs._BorderImage;
	BorderBackgroundColor = InArgs._BorderBackgroundColor;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	ForegroundColor = InArgs._ForegroundColor;
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign).Padding(InArgs._Padding)[InArgs._Content.Widget];
}

int32 SBorder::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FSlateBrush* Brush = BorderImage.Get(nullptr);
	// The background colour is resolved against the inherited foreground, then multiplied by the
	// inherited tint; ColorAndOpacity is not part of this product.
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint() *
		GetBorderBackgroundColor().GetColor(InWidgetStyle.GetForegroundColor());
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, Brush, Tint);
	return std::max(LayerId, SCompoundWidget::OnPaint(Args, AllottedGeometry, MyCullingRect, OutDrawElements, LayerId, InWidgetStyle,
								 bParentEnabled));
}
