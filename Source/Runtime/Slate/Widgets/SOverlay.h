#pragma once

#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SPanel.h"

// Children stacked in the same space, each placed by its slot's alignment and padding; a slot's Z order decides the
// stacking (higher on top, equal orders in the order they were added).
class SOverlay : public SPanel
{
public:
	class FOverlaySlot : public TBasicLayoutSlot<FOverlaySlot>
	{
	public:
		int32 ZOrder = 0;
	};

	SLATE_BEGIN_ARGS(SOverlay) {}
	SLATE_SLOT_ARGUMENT(FOverlaySlot, Slots)
	SLATE_END_ARGS()

	SOverlay();
	void Construct(const FArguments& InArgs);

	static FOverlaySlot Slot() { return FOverlaySlot(); }
	// A new slot above every slot of the same or a lower Z order; without an order, on top of all.
	FOverlaySlot& AddSlot(int32 ZOrder = INDEX_NONE);
	// Removes the slot holding the widget; false when no slot holds it.
	bool RemoveSlot(const TSharedRef<SWidget>& Widget);
	void ClearChildren() { Children.Empty(); }
	int32 GetNumWidgets() const { return Children.Num(); }
	FChildren* GetChildren() override { return &Children; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	TPanelChildren<FOverlaySlot> Children;
};
