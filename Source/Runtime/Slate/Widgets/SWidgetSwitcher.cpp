/*
 * Holds a list of slots and lays out just the one that WidgetIndex selects. Measuring and
 * arranging both go through GetActiveSlot, so an index outside the slots gives a zero size and no
 * arranged child.
 */
#include "Slate/Widgets/SWidgetSwitcher.h"

SWidgetSwitcher::SWidgetSwitcher() : Children(this) {}

void SWidgetSwitcher::Construct(const FArguments& InArgs)
{
	for (const FSlot& Slot : InArgs._Slots)
	{
		Children.Add(Slot);
	}
	WidgetIndex = InArgs._WidgetIndex;
}

SWidgetSwitcher::FSlot& SWidgetSwitcher::AddSlot(int32 SlotIndex)
{
	// An index out of range, INDEX_NONE included, appends. The active index is not adjusted: after
	// an insertion at 0 while 1 is active, the widget that was at 0 is the active one.
	return Children.Insert(FSlot(), SlotIndex >= 0 && SlotIndex <= Children.Num() ? SlotIndex : Children.Num());
}

TSharedPtr<SWidget> SWidgetSwitcher::GetWidget(int32 SlotIndex) const
{
	return SlotIndex >= 0 && SlotIndex < Children.Num() ? Children[SlotIndex].GetWidget().ToSharedPtr() : nullptr;
}

void SWidgetSwitcher::SetActiveWidget(const TSharedRef<SWidget>& Widget)
{
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		// A widget found in no slot leaves the index as it was. A match overwrites the WidgetIndex
		// attribute, a binding included.
		if (Children[Index].GetWidget() == Widget)
		{
			SetActiveWidgetIndex(Index);
			return;
		}
	}
}

const SWidgetSwitcher::FSlot* SWidgetSwitcher::GetActiveSlot() const
{
	const int32 Index = GetActiveWidgetIndex();
	return Index >= 0 && Index < Children.Num() ? &Children[Index] : nullptr;
}

FVector2D SWidgetSwitcher::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	const FSlot* Active = GetActiveSlot();
	return Active ? Active->GetWidget()->GetDesiredSize() + Active->GetPadding().GetDesiredSize() : FVector2D::ZeroVector;
}

void SWidgetSwitcher::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	if (const FSlot* Active = GetActiveSlot())
	{
		const TSharedRef<SWidget>& Widget = Active->GetWidget();
		ArrangedChildren.AddWidget(Widget->GetVisibility(),
			FArrangedWidget(Widget, ArrangeChildInSlot(AllottedGeometry, Widget->GetDesiredSize(), Active->GetPadding(),
										Active->GetHorizontalAlignment(), Active->GetVerticalAlignment())));
	}
}
