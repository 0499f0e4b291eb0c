#pragma once

#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SPanel.h"

// Several children of which only the active one is measured, arranged, drawn and reached by the pointer; the tree
// walk still finds them all.
class SWidgetSwitcher : public SPanel
{
public:
	class FSlot : public TBasicLayoutSlot<FSlot>
	{
	};

	SLATE_BEGIN_ARGS(SWidgetSwitcher) : _WidgetIndex(0) {}
	SLATE_SLOT_ARGUMENT(FSlot, Slots)
	SLATE_ATTRIBUTE(int32, WidgetIndex)
	SLATE_END_ARGS()

	SWidgetSwitcher();
	void Construct(const FArguments& InArgs);

	static FSlot Slot() { return FSlot(); }
	FSlot& AddSlot(int32 SlotIndex = INDEX_NONE);
	int32 GetNumWidgets() const { return Children.Num(); }
	TSharedPtr<SWidget> GetWidget(int32 SlotIndex) const;
	TSharedPtr<SWidget> GetActiveWidget() const { return GetWidget(GetActiveWidgetIndex()); }
	// The active index; an index outside the children shows none.
	int32 GetActiveWidgetIndex() const { return WidgetIndex.Get(0); }
	void SetActiveWidgetIndex(int32 Index) { WidgetIndex = Index; }
	void SetActiveWidget(const TSharedRef<SWidget>& Widget);
	FChildren* GetChildren() override { return &Children; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

private:
	const FSlot* GetActiveSlot() const;

	TPanelChildren<FSlot> Children;
	TAttribute<int32> WidgetIndex;
};
