#pragma once

#include "Core/Text.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

// Text in one font and colour, measured from the font's real glyphs. It wraps at WrapTextAt and, with AutoWrapText,
// at the width it was last given; lines are justified within the widget.
class STextBlock : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(STextBlock)
		: _TextStyle(&FCoreStyle::Get().GetWidgetStyle<FTextBlockStyle>(FName(TEXT("NormalText")))), _Justification(ETextJustify::Left),
		  _AutoWrapText(false), _WrapTextAt(0.0f)
	{
	}
	SLATE_ATTRIBUTE(FText, Text)
	SLATE_STYLE_ARGUMENT(FTextBlockStyle, TextStyle)
	SLATE_ATTRIBUTE(FSlateFontInfo, Font)
	SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
	SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
	SLATE_ATTRIBUTE(bool, AutoWrapText)
	SLATE_ATTRIBUTE(float, WrapTextAt)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	FText GetText() const { return BoundText.Get(FText()); }
	void SetText(const TAttribute<FText>& InText) { BoundText = InText; }
	FSlateFontInfo GetFont() const;
	void SetFont(const TAttribute<FSlateFontInfo>& InFont) { Font = InFont; }
	FSlateColor GetColorAndOpacity() const;
	void SetColorAndOpacity(const TAttribute<FSlateColor>& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
	void SetJustification(const TAttribute<ETextJustify::Type>& InJustification) { Justification = InJustification; }
	void SetAutoWrapText(const TAttribute<bool>& InAutoWrapText) { AutoWrapText = InAutoWrapText; }
	void SetWrapTextAt(const TAttribute<float>& InWrapTextAt) { WrapTextAt = InWrapTextAt; }

	// The lines the text breaks into when given that width (zero or less: the widget's own wrapping rules only).
	TArray<FString> ComputeLines(float AllottedWidth) const;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	float GetWrapWidth(float AllottedWidth) const;

	TAttribute<FText> BoundText;
	const FTextBlockStyle* TextStyle = nullptr;
	TAttribute<FSlateFontInfo> Font;
	TAttribute<FSlateColor> ColorAndOpacity;
	TAttribute<ETextJustify::Type> Justification;
	TAttribute<bool> AutoWrapText;
	TAttribute<float> WrapTextAt;
	// The width the widget was last arranged with, for automatic wrapping.
	mutable float CachedAutoWrapTextWidth = 0.0f;
};
