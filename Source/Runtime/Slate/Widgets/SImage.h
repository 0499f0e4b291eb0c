/*
 * Declares a leaf widget whose brush and tint are attributes, so either can be a fixed value or a
 * binding evaluated when sizing or painting asks for it. The setters replace the whole attribute,
 * binding included.
 */
#pragma once

#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

// A brush at its image size, tinted.
class SImage : public SLeafWidget
{
public:
	// The default tint is neutral: multiplying by white changes nothing.
	SLATE_BEGIN_ARGS(SImage) : _Image(FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox")))), _ColorAndOpacity(FLinearColor::White) {}
	SLATE_ATTRIBUTE(const FSlateBrush*, Image)
	SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetImage(const TAttribute<const FSlateBrush*>& InImage) { Image = InImage; }
	const FSlateBrush* GetImage() const { return Image.Get(nullptr); }
	void SetColorAndOpacity(const TAttribute<FSlateColor>& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

private:
	// Points to a brush held elsewhere, which has to outlive its use here.
	TAttribute<const FSlateBrush*> Image;
	TAttribute<FSlateColor> ColorAndOpacity;
};
