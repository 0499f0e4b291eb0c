#pragma once

#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

// One child at its desired size, scaled as a whole to the space given: to fit, to fill, along one axis, or by a
// scale of the caller's; the direction limits it to shrinking or growing.
class SScaleBox : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SScaleBox)
		: _HAlign(HAlign_Center), _VAlign(VAlign_Center), _Stretch(EStretch::None), _StretchDirection(EStretchDirection::Both),
		  _UserSpecifiedScale(1.0f)
	{
	}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_ARGUMENT(EHorizontalAlignment, HAlign)
	SLATE_ARGUMENT(EVerticalAlignment, VAlign)
	SLATE_ATTRIBUTE(EStretch::Type, Stretch)
	SLATE_ATTRIBUTE(EStretchDirection::Type, StretchDirection)
	SLATE_ATTRIBUTE(float, UserSpecifiedScale)
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs);

	void SetContent(const TSharedRef<SWidget>& InContent) { ChildSlot[InContent]; }
	void SetStretch(const TAttribute<EStretch::Type>& InStretch) { Stretch = InStretch; }
	void SetStretchDirection(const TAttribute<EStretchDirection::Type>& InDirection) { StretchDirection = InDirection; }
	void SetUserSpecifiedScale(const TAttribute<float>& InScale) { UserSpecifiedScale = InScale; }
	// The scale the content gets in a space of that size.
	float ComputeContentScale(const FVector2D& AllottedSize) const;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	TAttribute<EStretch::Type> Stretch;
	TAttribute<EStretchDirection::Type> StretchDirection;
	TAttribute<float> UserSpecifiedScale;
};
