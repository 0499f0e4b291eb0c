/*
 * Sizes itself to its brush and paints that brush as one box over the space it is given.
 */
#include "Slate/Widgets/SImage.h"

void SImage::Construct(const FArguments& InArgs)
{
	Image = InArgs._Image;
	ColorAndOpacity = InArgs._ColorAndOpacity;
}

FVector2D SImage::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FSlateBrush* Brush = GetImage();
	// Without a brush the image asks for no space.
	return Brush ? Brush->ImageSize : FVector2D::ZeroVector;
}

int32 SImage::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	// The inherited tint multiplies the image's own, so an opacity of 0.5 in both gives 0.25.
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint() *
		ColorAndOpacity.Get(FLinearColor::White).GetColor(InWidgetStyle.GetForegroundColor());
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, GetImage(), Tint);
	return LayerId;
}
