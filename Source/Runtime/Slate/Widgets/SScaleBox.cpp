/*
 * Lays out one child at its desired size and applies a single scale to the result, which keeps its
 * proportions. ComputeContentScale turns the allotted space, the stretch mode and the direction
 * limit into that scale, and OnArrangeChildren places the child with it. The Fill stretch is the
 * exception: it resizes the child to the space instead of scaling it.
 */
#include "Slate/Widgets/SScaleBox.h"

#include <algorithm>

void SScaleBox::Construct(const FArguments& InArgs)
{
	Stretch = InArgs._Stretch;
	StretchDirection = InArgs._StretchDirection;
	UserSpecifiedScale = InArgs._UserSpecifiedScale;
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign)[InArgs._Content.Widget];
}

FVector2D SScaleBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	// Only a scale of the caller's is known before the space is; the others ask for the content's own size.
	const float Scale = Stretch.Get(EStretch::None) == EStretch::UserSpecified ? UserSpecifiedScale.Get(1.0f) : 1.0f;
	return ChildSlot.GetWidget()->GetDesiredSize() * Scale;
}

float SScaleBox::ComputeContentScale(const FVector2D& AllottedSize) const
{
	const FVector2D Desired = ChildSlot.GetWidget()->GetDesiredSize();
	// An axis on which the content has no size counts as 1, which avoids dividing by zero.
	const float ScaleX = Desired.X > 0.0 ? static_cast<float>(AllottedSize.X / Desired.X) : 1.0f;
	const float ScaleY = Desired.Y > 0.0 ? static_cast<float>(AllottedSize.Y / Desired.Y) : 1.0f;
	float Scale = 1.0f;
	switch (Stretch.Get(EStretch::None))
	{
	case EStretch::ScaleToFit:
		// Content of 100 by 50 in a space of 200 by 200 has scales 2 and 4: fitting takes 2 and
		// leaves height over, filling takes 4 and overflows the width.
		Scale = std::min(ScaleX, ScaleY);
		break;
	case EStretch::ScaleToFitX:
		Scale = ScaleX;
		break;
	case EStretch::ScaleToFitY:
		Scale = ScaleY;
		break;
	case EStretch::ScaleToFill:
		Scale = std::max(ScaleX, ScaleY);
		break;
	case EStretch::UserSpecified:
		Scale = UserSpecifiedScale.Get(1.0f);
		break;
	case EStretch::None:
	case EStretch::Fill:
		// Returns before the direction limit, which would leave 1 unchanged anyway.
		return 1.0f;
	}
	// Limits the caller's scale too: 2 with DownOnly gives 1.
	switch (StretchDirection.Get(EStretchDirection::Both))
	{
	case EStretchDirection::DownOnly:
		return std::min(Scale, 1.0f);
	case EStretchDirection::UpOnly:
		return std::max(Scale, 1.0f);
	case EStretchDirection::Both:
		break;
	}
	return Scale;
}

void SScaleBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Content = ChildSlot.GetWidget();
	const FVector2D& Allotted = AllottedGeometry.GetLocalSize();
	if (Stretch.Get(EStretch::None) == EStretch::Fill)
	{
		ArrangedChildren.AddWidget(Content->GetVisibility(), FArrangedWidget(Content, AllottedGeometry.MakeChild(FVector2D::ZeroVector, Allotted)));
		return;
	}
	const float Scale = ComputeContentScale(Allotted);
	const FVector2D Desired = Content->GetDesiredSize();
	const FVector2D Scaled = Desired * Scale;
	// The scale has already fixed the size, so a fill alignment has nothing to stretch and is
	// treated as centring.
	const FAlignmentArrangeResult X = AlignChild(static_cast<float>(Allotted.X), static_cast<float>(Scaled.X), 0.0f, 0.0f,
		ChildSlot.GetHorizontalAlignment() == HAlign_Fill ? HAlign_Center : ChildSlot.GetHorizontalAlignment());
	const FAlignmentArrangeResult Y = AlignChild(static_cast<float>(Allotted.Y), static_cast<float>(Scaled.Y), 0.0f, 0.0f,
		ChildSlot.GetVerticalAlignment() == VAlign_Fill ? VAlign_Center : ChildSlot.GetVerticalAlignment());
	// The offset is where the scaled content starts; AlignChild clamps a size larger than the space, the offset does
	// not need it.
	const float OffsetX = Scaled.X > Allotted.X ? static_cast<float>((Allotted.X - Scaled.X) * 0.5) : X.Offset;
	// Overflow is centred whatever the alignment: 150 in a space of 100 starts at -25 and sticks
	// out 25 on each side.
	const float OffsetY = Scaled.Y > Allotted.Y ? static_cast<float>((Allotted.Y - Scaled.Y) * 0.5) : Y.Offset;
	// The child keeps its unscaled size as its local size; passing the scaled one would apply the
	// scale twice.
	ArrangedChildren.AddWidget(Content->GetVisibility(),
		FArrangedWidget(Content, AllottedGeometry.MakeChild(FVector2D(OffsetX, OffsetY), Desired, Scale)));
}
