/*
 * Breaks a text into lines, measures them and draws them. Measuring and painting both go through
 * ComputeLines, so they wrap by the same rules, but painting knows the real width while measuring
 * uses the one cached by the last paint. Font and colour fall back to the text style when their
 * own attribute is not set.
 */
#include "Slate/Widgets/STextBlock.h"

#include "Slate/Fonts/FontMeasure.h"

#include <algorithm>

void STextBlock::Construct(const FArguments& InArgs)
{
	BoundText = InArgs._Text;
	TextStyle = InArgs._TextStyle ? InArgs._TextStyle : &FTextBlockStyle::GetDefault();
	Font = InArgs._Font;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	Justification = InArgs._Justification;
	AutoWrapText = InArgs._AutoWrapText;
	WrapTextAt = InArgs._WrapTextAt;
}

FSlateFontInfo STextBlock::GetFont() const
{
	return Font.IsSet() ? Font.Get() : TextStyle->Font;
}

FSlateColor STextBlock::GetColorAndOpacity() const
{
	return ColorAndOpacity.IsSet() ? ColorAndOpacity.Get() : TextStyle->ColorAndOpacity;
}

float STextBlock::GetWrapWidth(float AllottedWidth) const
{
	// The narrower limit wins: with WrapTextAt 300 and an allotted width of 200, automatic
	// wrapping gives 200; without it the result is 300. With neither limit set the result is 0.
	float Width = WrapTextAt.Get(0.0f);
	if (AutoWrapText.Get(false) && AllottedWidth > 0.0f)
	{
		Width = Width > 0.0f ? std::min(Width, AllottedWidth) : AllottedWidth;
	}
	return Width;
}

TArray<FString> STextBlock::ComputeLines(float AllottedWidth) const
{
	return FSlateFontMeasure::Get().WrapText(GetText().ToString(), GetFont(), GetWrapWidth(AllottedWidth));
}

FVector2D STextBlock::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FSlateFontInfo CurrentFont = GetFont();
	// Before the first paint the cached width is 0, so automatic wrapping has no effect yet and
	// WrapTextAt alone decides.
	const TArray<FString> Lines = ComputeLines(CachedAutoWrapTextWidth);
	float Width = 0.0f;
	for (const FString& Line : Lines)
	{
		Width = std::max(Width, static_cast<float>(FSlateFontMeasure::Get().Measure(Line, CurrentFont).X));
	}
	return FVector2D(Width, FSlateFontMeasure::Get().GetMaxCharacterHeight(CurrentFont) * Lines.Num());
}

int32 STextBlock::OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
	FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const float AllottedWidth = static_cast<float>(AllottedGeometry.GetLocalSize().X);
	CachedAutoWrapTextWidth = AllottedWidth;
	const FSlateFontInfo CurrentFont = GetFont();
	const FLinearColor Color =
		GetColorAndOpacity().GetColor(InWidgetStyle.GetForegroundColor()) * InWidgetStyle.GetColorAndOpacityTint();
	const float LineHeight = FSlateFontMeasure::Get().GetMaxCharacterHeight(CurrentFont);
	const TArray<FString> Lines = ComputeLines(AllottedWidth);
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		// An empty line draws nothing but still counts in Index, so the lines below it keep their
		// place.
		if (Lines[Index].IsEmpty())
		{
			continue;
		}
		const float LineWidth = static_cast<float>(FSlateFontMeasure::Get().Measure(Lines[Index], CurrentFont).X);
		float Offset = 0.0f;
		switch (Justification.Get(ETextJustify::Left))
		{
		case ETextJustify::Center:
			Offset = (AllottedWidth - LineWidth) * 0.5f;
			break;
		case ETextJustify::Right:
			Offset = AllottedWidth - LineWidth;
			break;
		case ETextJustify::Left:
			break;
		}
		const FGeometry LineGeometry =
			AllottedGeometry.MakeChild(FVector2D(Offset, LineHeight * Index), FVector2D(LineWidth, LineHeight));
		FSlateDrawElement::MakeText(OutDrawElements, LayerId, LineGeometry, Lines[Index], CurrentFont, Color);
	}
	return LayerId;
}
