/*
 * Declares a progress bar whose percent, fill colour and padding are attributes read at paint
 * time, so a binding supplies the value of the moment. The style provides both images and is
 * replaced by a default when none is given.
 */
#pragma once

#include "Core/Optional.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

// A bar filled from the left to a fraction (0 to 1) of its width: the style's background, then its fill tinted by
// the fill colour, inside the border padding.
class SProgressBar : public SLeafWidget
{
public:
	// The default padding takes one unit off the left and right ends and nothing off the top and
	// bottom.
	SLATE_BEGIN_ARGS(SProgressBar)
		: _Style(&FCoreStyle::Get().GetWidgetStyle<FProgressBarStyle>(FName(TEXT("ProgressBar")))), _FillColorAndOpacity(FLinearColor::White),
		  _BorderPadding(FVector2D(1.0, 0.0))
	{
	}
	SLATE_STYLE_ARGUMENT(FProgressBarStyle, Style)
	SLATE_ATTRIBUTE(TOptional<float>, Percent)
	SLATE_ATTRIBUTE(FSlateColor, FillColorAndOpacity)
	SLATE_ATTRIBUTE(FVector2D, BorderPadding)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetPercent(const TAttribute<TOptional<float>>& InPercent) { Percent = InPercent; }
	// Gives the raw value, which may be unset or outside 0 to 1; the clamping happens in OnPaint.
	TOptional<float> GetPercent() const { return Percent.Get(TOptional<float>()); }
	void SetFillColorAndOpacity(const TAttribute<FSlateColor>& InColor) { FillColorAndOpacity = InColor; }
	// Keeps Style non-null for sizing and painting, which both read it directly.
	void SetStyle(const FProgressBarStyle* InStyle) { Style = InStyle ? InStyle : &FProgressBarStyle::GetDefault(); }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// Null until a style is set, and not owned: the style has to outlive the bar.
	const FProgressBarStyle* Style = nullptr;
	TAttribute<TOptional<float>> Percent;
	TAttribute<FSlateColor> FillColorAndOpacity;
	TAttribute<FVector2D> BorderPadding;
};
