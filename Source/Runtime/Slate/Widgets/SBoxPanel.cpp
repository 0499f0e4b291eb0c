/*
 * Measures and arranges children in a row or a column with one set of code, working in "along" and
 * "across" terms that the orientation maps to X and Y. Arranging takes two passes over the slots:
 * the first totals the fixed space and the fill weights, the second hands out sizes and advances a
 * running position. Both passes have to skip the same slots and count the same padding, or the
 * children would not add up to the space that was shared out.
 */
#include "Slate/Widgets/SBoxPanel.h"

#include <algorithm>

SBoxPanel::SBoxPanel(EOrientation InOrientation) : Children(this), Orientation(InOrientation) {}

// Slot order is layout order: the first slot ends up leftmost or topmost.
void SBoxPanel::ConstructSlots(const TArray<FSlot>& InSlots)
{
	for (const FSlot& Slot : InSlots)
	{
		Children.Add(Slot);
	}
}

// Only the first match is removed. Returning at once also keeps the loop from going on over
// indices that the removal has shifted.
bool SBoxPanel::RemoveSlot(const TSharedRef<SWidget>& Widget)
{
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		if (Children[Index].GetWidget() == Widget)
		{
			Children.RemoveAt(Index);
			return true;
		}
	}
	return false;
}

namespace
{
// The size of a slot's child along the box, its padding included, kept within the slot's maximum.
float GetSlotAlongSize(const SBoxPanel::FSlot& Slot, EOrientation Orientation)
{
	const FVector2D Desired = Slot.GetWidget()->GetDesiredSize();
	float Size = static_cast<float>(Orientation == Orient_Horizontal ? Desired.X : Desired.Y);
	// A maximum of 0 or less means no limit. It bounds the child without its padding: a child of
	// 120 with a maximum of 100 and padding of 5 on both ends gives 110.
	if (Slot.MaxSize > 0.0f)
	{
		Size = std::min(Size, Slot.MaxSize);
	}
	const FMargin Padding = Slot.GetPadding();
	return Size + (Orientation == Orient_Horizontal ? Padding.Left + Padding.Right : Padding.Top + Padding.Bottom);
}
} // namespace

FVector2D SBoxPanel::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	float Along = 0.0f;
	float Across = 0.0f;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FSlot& Slot = Children[Index];
		// A collapsed child takes no room at all; its slot's padding is dropped with it.
		if (Slot.GetWidget()->GetVisibility().IsCollapsed())
		{
			continue;
		}
		const FVector2D ChildSize = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
		// Fill slots are measured by their child's size too; weights matter only when arranging.
		Along += GetSlotAlongSize(Slot, Orientation);
		Across = std::max(Across, static_cast<float>(Orientation == Orient_Horizontal ? ChildSize.Y : ChildSize.X));
	}
	return Orientation == Orient_Horizontal ? FVector2D(Along, Across) : FVector2D(Across, Along);
}

void SBoxPanel::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	const bool bHorizontal = Orientation == Orient_Horizontal;
	const FVector2D& Allotted = AllottedGeometry.GetLocalSize();
	const float AllottedAlong = static_cast<float>(bHorizontal ? Allotted.X : Allotted.Y);
	const float AllottedAcross = static_cast<float>(bHorizontal ? Allotted.Y : Allotted.X);

	// What auto slots and every slot's padding take; fill slots share the rest by weight.
	float FixedTotal = 0.0f;
	float FillWeightTotal = 0.0f;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FSlot& Slot = Children[Index];
		if (Slot.GetWidget()->GetVisibility().IsCollapsed())
		{
			continue;
		}
		if (Slot.SizeRule == FSlot::ESizeRule::Auto)
		{
			FixedTotal += GetSlotAlongSize(Slot, Orientation);
		}
		else
		{
			const FMargin Padding = Slot.GetPadding();
			FixedTotal += bHorizontal ? Padding.Left + Padding.Right : Padding.Top + Padding.Bottom;
			FillWeightTotal += Slot.FillWeight;
		}
	}
	// With 300 allotted, an auto slot of 100 and two unpadded fill slots weighted 1 and 3, the 200
	// left is split into 50 and 150. When the fixed part exceeds the box this is 0, so fill slots
	// get nothing and auto slots run past the end.
	const float FillSpace = std::max(0.0f, AllottedAlong - FixedTotal);

	float Position = 0.0f;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FSlot& Slot = Children[Index];
		const TSharedRef<SWidget>& Widget = Slot.GetWidget();
		if (Widget->GetVisibility().IsCollapsed())
		{
			continue;
		}
		const FMargin Padding = Slot.GetPadding();
		const float PadBefore = bHorizontal ? Padding.Left : Padding.Top;
		const float PadAfter = bHorizontal ? Padding.Right : Padding.Bottom;
		float ContentAlong = 0.0f;
		if (Slot.SizeRule == FSlot::ESizeRule::Auto)
		{
			// GetSlotAlongSize includes the padding, which is taken off again because the child's
			// geometry must not cover it.
			ContentAlong = GetSlotAlongSize(Slot, Orientation) - PadBefore - PadAfter;
		}
		else
		{
			// The test avoids dividing by zero when all fill weights are 0.
			ContentAlong = FillWeightTotal > 0.0f ? FillSpace * Slot.FillWeight / FillWeightTotal : 0.0f;
			// What a maximum cuts off is not given to other fill slots; the following slots move
			// up and the space stays empty at the end.
			if (Slot.MaxSize > 0.0f)
			{
				ContentAlong = std::min(ContentAlong, Slot.MaxSize);
			}
		}
		const FVector2D Desired = Widget->GetDesiredSize();
		// The two alignment enums are different types, so both are reduced to uint8 for the one
		// AlignChild call.
		const uint8 AcrossAlignment = bHorizontal ? static_cast<uint8>(Slot.GetVerticalAlignment()) : static_cast<uint8>(Slot.GetHorizontalAlignment());
		const FAlignmentArrangeResult Across = AlignChild(AllottedAcross, static_cast<float>(bHorizontal ? Desired.Y : Desired.X),
			bHorizontal ? Padding.Top : Padding.Left, bHorizontal ? Padding.Bottom : Padding.Right, AcrossAlignment);
		const float AlongOffset = Position + PadBefore;
		const FGeometry ChildGeometry = bHorizontal
			? AllottedGeometry.MakeChild(FVector2D(AlongOffset, Across.Offset), FVector2D(ContentAlong, Across.Size))
			: AllottedGeometry.MakeChild(FVector2D(Across.Offset, AlongOffset), FVector2D(Across.Size, ContentAlong));
		ArrangedChildren.AddWidget(Widget->GetVisibility(), FArrangedWidget(Widget, ChildGeometry));
		Position += PadBefore + ContentAlong + PadAfter;
	}
}
