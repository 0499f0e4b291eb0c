/*
 * Paints a background over the whole bar and, one layer higher, a fill whose width follows the
 * percent. The desired size comes from the style's images alone, so neither the percent nor the
 * border padding changes it. OnPaint returns the highest layer it used, which is the background's
 * when no fill is drawn.
 */
#include "Slate/Widgets/SProgressBar.h"

#include <algorithm>

void SProgressBar::Construct(const FArguments& InArgs)
{
	SetStyle(InArgs._Style);
	Percent = InArgs._Percent;
	FillColorAndOpacity = InArgs._FillColorAndOpacity;
	BorderPadding = InArgs._BorderPadding;
}

FVector2D SProgressBar::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	return FVector2D(std::max(Style->BackgroundImage.ImageSize.X, Style->FillImage.ImageSize.X),
		std::max(Style->BackgroundImage.ImageSize.Y, Style->FillImage.ImageSize.Y));
}

int32 SProgressBar::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const FLinearColor Tint = InWidgetStyle.GetColorAndOpacityTint();
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId, AllottedGeometry, &Style->BackgroundImage, Tint);
	const TOptional<float> Fraction = GetPercent();
	if (!Fraction.IsSet())
	{
		// An unset percent shows the background alone, as zero does.
		return LayerId;
	}
	// A fraction outside 0..1 (or not a number) fills nothing or everything, never past the bar.
	const float Clamped = Fraction.GetValue() >= 0.0f ? std::min(Fraction.GetValue(), 1.0f) : 0.0f;
	const FVector2D Padding = BorderPadding.Get(FVector2D::ZeroVector);
	const FVector2D Inner = AllottedGeometry.GetLocalSize() - Padding * 2.0;
	// Padding can use up a small bar and leave the fill no size, or a negative one.
	if (Clamped <= 0.0f || Inner.X <= 0.0 || Inner.Y <= 0.0)
	{
		return LayerId;
	}
	// With a width of 102, a padding of 1 and a fraction of 0.25, the inner width is 100 and the
	// fill covers 25 units from x = 1.
	const FGeometry FillGeometry = AllottedGeometry.MakeChild(Padding, FVector2D(Inner.X * Clamped, Inner.Y));
	const FLinearColor FillTint = Tint * FillColorAndOpacity.Get(FLinearColor::White).GetColor(InWidgetStyle.GetForegroundColor());
	FSlateDrawElement::MakeBox(OutDrawElements, LayerId + 1, FillGeometry, &Style->FillImage, FillTint);
	return LayerId + 1;
}
