#pragma once

#include "Slate/Widgets/SWidget.h"

// A widget with one child slot (ChildSlot), laid out by the slot's alignment and padding. Its colour and opacity
// tint everything it and its content draw; its foreground colour is what "use foreground" colours below it take.
class SCompoundWidget : public SWidget
{
public:
	SCompoundWidget();

	FChildren* GetChildren() override { return &Children; }

	void SetColorAndOpacity(const TAttribute<FLinearColor>& InColorAndOpacity) { ColorAndOpacity = InColorAndOpacity; }
	FLinearColor GetColorAndOpacity() const { return ColorAndOpacity.Get(FLinearColor::White); }
	void SetForegroundColor(const TAttribute<FSlateColor>& InForegroundColor) { ForegroundColor = InForegroundColor; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect,
		FSlateWindowElementList& OutDrawElements, int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;
	// The style handed to the content: the inherited one blended with this widget's colour and foreground.
	FWidgetStyle MakeContentStyle(const FWidgetStyle& InWidgetStyle) const;

	FSimpleSlot ChildSlot;
	TAttribute<FLinearColor> ColorAndOpacity;
	TAttribute<FSlateColor> ForegroundColor;

private:
	FSingleWidgetChildren Children;
};
