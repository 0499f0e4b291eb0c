/*
 * Stacks its children in one shared space. AddSlot keeps them sorted by Z order, lowest first, and
 * since arranging walks them in that order, later ones are painted over earlier ones. The overlay
 * asks for the largest width and the largest height found among its children, which may come from
 * different ones.
 */
#include "Slate/Widgets/SOverlay.h"

#include <algorithm>

SOverlay::SOverlay() : Children(this) {}

void SOverlay::Construct(const FArguments& InArgs)
{
	// Declared slots stack in the order they are written.
	for (int32 Index = 0; Index < InArgs._Slots.Num(); ++Index)
	{
		Children.Add(InArgs._Slots[Index]).ZOrder = Index;
	}
}

SOverlay::FOverlaySlot& SOverlay::AddSlot(int32 ZOrder)
{
	if (ZOrder == INDEX_NONE)
	{
		// Reusing the top slot's order places the new one last, as equal orders keep the order of
		// adding.
		ZOrder = Children.Num() > 0 ? Children[Children.Num() - 1].ZOrder : 0;
	}
	int32 Index = Children.Num();
	// Moves down past strictly higher orders only: with orders 0, 1, 1, 2, a new 1 goes in at
	// index 3.
	while (Index > 0 && Children[Index - 1].ZOrder > ZOrder)
	{
		--Index;
	}
	FOverlaySlot& Slot = Children.Insert(FOverlaySlot(), Index);
	Slot.ZOrder = ZOrder;
	return Slot;
}

bool SOverlay::RemoveSlot(const TSharedRef<SWidget>& Widget)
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

FVector2D SOverlay::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	FVector2D Desired = FVector2D::ZeroVector;
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FOverlaySlot& Slot = Children[Index];
		if (Slot.GetWidget()->GetVisibility().IsCollapsed())
		{
			continue;
		}
		const FVector2D ChildSize = Slot.GetWidget()->GetDesiredSize() + Slot.GetPadding().GetDesiredSize();
		// Children of 100 by 20 and 30 by 50 ask for 100 by 50 together.
		Desired.X = std::max(Desired.X, ChildSize.X);
		Desired.Y = std::max(Desired.Y, ChildSize.Y);
	}
	return Desired;
}

void SOverlay::OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const
{
	for (int32 Index = 0; Index < Children.Num(); ++Index)
	{
		const FOverlaySlot& Slot = Children[Index];
		const TSharedRef<SWidget>& Widget = Slot.GetWidget();
		ArrangedChildren.AddWidget(Widget->GetVisibility(),
			FArrangedWidget(Widget, ArrangeChildInSlot(AllottedGeometry, Widget->GetDesiredSize(), Slot.GetPadding(),
										Slot.GetHorizontalAlignment(), Slot.GetVerticalAlignment())));
	}
}
