/*
 * Takes up room in a layout without drawing: the size it reports is its bound attribute, read
 * again at each measurement, and painting adds no element and hands back the layer it was given.
 */
#pragma once

#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SLeafWidget.h"

// Empty space of a given size.
class SSpacer : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SSpacer) : _Size(FVector2D::ZeroVector) {}
	SLATE_ATTRIBUTE(FVector2D, Size)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs) { SpacerSize = InArgs._Size; }
	void SetSize(const TAttribute<FVector2D>& InSize) { SpacerSize = InSize; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override { return SpacerSize.Get(FVector2D::ZeroVector); }
	int32 OnPaint(const FPaintArgs&, const FGeometry&, const FSlateRect&, FSlateWindowElementList&, int32 LayerId, const FWidgetStyle&,
		bool) const override
	{
		return LayerId;
	}

private:
	TAttribute<FVector2D> SpacerSize;
};
