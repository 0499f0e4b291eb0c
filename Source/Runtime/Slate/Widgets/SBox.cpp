/*
 * Gives one child a size that can be fixed or bounded on each axis. ComputeDesiredSize runs the
 * content's size through ResolveSize for width and height separately, and OnArrangeChildren then
 * uses the resulting desired size to cap the child inside the slot.
 */
#include "Slate/Widgets/SBox.h"

#include <algorithm>

void SBox::Construct(const FArguments& InArgs)
{
	WidthOverride = InArgs._WidthOverride;
	HeightOverride = InArgs._HeightOverride;
	MinDesiredWidth = InArgs._MinDesiredWidth;
	MinDesiredHeight = InArgs._MinDesiredHeight;
	MaxDesiredWidth = InArgs._MaxDesiredWidth;
	MaxDesiredHeight = InArgs._MaxDesiredHeight;
	ChildSlot.HAlign(InArgs._HAlign).VAlign(InArgs._VAlign).Padding(InArgs._Padding)[InArgs._Content.Widget];
}

namespace
{
// An override wins; otherwise the content's size, kept between the minimum and the maximum.
float ResolveSize(float ContentSize, const FOptionalSize& Override, const FOptionalSize& Min, const FOptionalSize& Max)
{
	if (Override.IsSet())
	{
		return Override.Get();
	}
	// The maximum is applied last and so wins over a larger minimum: content 50 with minimum 80
	// and maximum 60 goes to 80, then ends at 60.
	float Size = ContentSize;
	if (Min.IsSet())
	{
		Size = std::max(Size, Min.Get());
	}
	if (Max.IsSet())
	{
		Size = std::min(Size, Max.Get());
	}
	return Size;
}
} // namespace

FVector2D SBox::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FVector2D Content = SCompoundWidget::ComputeDesiredSize(LayoutScaleMultiplier);
	return FVector2D(ResolveSize(static_cast<float>(Content.X), WidthOverride.Get(FOptionalSize()), MinDesiredWidth.Get(FOptionalSize()),
						 MaxDesiredWidth.Get(FOptionalSize())),
		ResolveSize(static_cast<float>(Content.Y), HeightOverride.Get(FOptionalSize()), MinDesiredHeight.Get(FOptionalSize()),
			MaxDesiredHeight.Get(FOptionalSize())));
}

// The content gets the box's space; an aligned child is no larger than what the box allows it.
void SBox::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const TSharedRef<SWidget>& Content = ChildSlot.GetWidget();
	const FMargin Padding = ChildSlot.GetPadding();
	FVector2D ContentDesired = Content->GetDesiredSize();
	// The box's size includes the padding, so it is taken off first: a width override of 100 with
	// 10 of padding left and right leaves the child at most 80.
	const FVector2D Limit = GetDesiredSize() - Padding.GetDesiredSize();
	// Each axis is capped only when an override or a maximum governs it; a minimum alone never
	// shrinks the child.
	if (WidthOverride.Get(FOptionalSize()).IsSet() || MaxDesiredWidth.Get(FOptionalSize()).IsSet())
	{
		ContentDesired.X = std::min(ContentDesired.X, Limit.X);
	}
	if (HeightOverride.Get(FOptionalSize()).IsSet() || MaxDesiredHeight.Get(FOptionalSize()).IsSet())
	{
		ContentDesired.Y = std::min(ContentDesired.Y, Limit.Y);
	}
	ArrangedChildren.AddWidget(Content->GetVisibility(),
		FArrangedWidget(Content, ArrangeChildInSlot(AllottedGeometry, ContentDesired, Padding, ChildSlot.GetHorizontalAlignment(),
									 ChildSlot.GetVerticalAlignment())));
}
