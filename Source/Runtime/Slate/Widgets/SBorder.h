/*
 * Declares a single-child container that draws a brush behind its content. The brush and its
 * colour are attributes of the border itself, while the child, its padding and its alignment live
 * in the inherited ChildSlot, so the setters split between the two. SButton builds on this class
 * and supplies its own brush through SetBorderImage.
 */
#pragma once

#include "Slate/Styling/CoreStyle.h"
#include "Slate/Styling/SlateBrush.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

// A brush drawn behind one child, tinted by the background colour, with padding around the child.
class SBorder : public SCompoundWidget
{
public:
	// Without arguments the child fills the border inside a padding of 2 on each side, and white
	// leaves the brush's tint unchanged.
	SLATE_BEGIN_ARGS(SBorder)
		: _HAlign(HAlign_Fill), _VAlign(VAlign_Fill), _Padding(FMargin(2.0f)), _BorderImage(FCoreStyle::Get().GetBrush(FName(TEXT("Border")))),
		  _BorderBackgroundColor(FLinearColor::White), _ColorAndOpacity(FLinearColor::White)
	{
	}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
	SLATE_ARGUMENT(EVerticalAlignment, VAlign)
	SLATE_ATTRIBUTE(FMargin, Padding)
	SLATE_ATTRIBUTE(const FSlateBrush*, BorderImage)
	SLATE_ATTRIBUTE(FSlateColor, BorderBackgroundColor)
	SLATE_ATTRIBUTE(FLinearColor, ColorAndOpacity)
	SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot[InContent]; }
	const TSharedRef<SWidget>& GetContent() const { return ChildSlot.GetWidget(); }
	void ClearContent() { ChildSlot.DetachWidget(); }
	void SetBorderBackgroundColor(const TAttribute<FSlateColor>& InColor) { BorderBackgroundColor = InColor; }
	// An attribute with no value reads as white, the neutral factor in OnPaint's multiplication.
	FSlateColor GetBorderBackgroundColor() const { return BorderBackgroundColor.Get(FLinearColor::White); }
	void SetBorderImage(const TAttribute<const FSlateBrush*>& InBorderImage) { BorderImage = InBorderImage; }
	// Null when the attribute has no value or its binding returns null, so callers have to allow
	// for it.
	const FSlateBrush* GetBorderImage() const { return BorderImage.Get(nullptr); }
	void SetPadding(const TAttribute<FMargin>& InPadding) { ChildSlot.SetPadding(InPadding); }
	void SetHAlign(EHorizontalAlignment InAlignment) { ChildSlot.SetHorizontalAlignment(InAlignment); }
	void SetVAlign(EVerticalAlignment InAlignment) { ChildSlot.SetVerticalAlignment(InAlignment); }

protected:
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	// Kept as attributes and not as plain values: a binding set once goes on deciding the brush
	// without further setter calls.
	TAttribute<const FSlateBrush*> BorderImage;
	TAttribute<FSlateColor> BorderBackgroundColor;
};
