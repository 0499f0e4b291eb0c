#pragma once

#include "Core/Optional.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SPanel.h"

// Children in a row (SHorizontalBox) or a column (SVerticalBox). Along the box, an auto slot takes its child's size
// (at most its maximum) and fill slots share what is left by their weights; across it, each child is aligned in the
// box's thickness.
class SBoxPanel : public SPanel
{
public:
	class FSlot : public TBasicLayoutSlot<FSlot>
	{
	public:
		enum class ESizeRule : uint8
		{
			Auto,
			Fill,
		};

		FSlot& AutoWidth() { return SetAuto(); }
		FSlot& AutoHeight() { return SetAuto(); }
		FSlot& FillWidth(float InWeight) { return SetFill(InWeight); }
		FSlot& FillHeight(float InWeight) { return SetFill(InWeight); }
		FSlot& MaxWidth(float InMax) { return SetMax(InMax); }
		FSlot& MaxHeight(float InMax) { return SetMax(InMax); }

		ESizeRule SizeRule = ESizeRule::Fill;
		float FillWeight = 1.0f;
		float MaxSize = 0.0f;

	private:
		FSlot& SetAuto()
		{
			SizeRule = ESizeRule::Auto;
			return *this;
		}
		FSlot& SetFill(float InWeight)
		{
			SizeRule = ESizeRule::Fill;
			FillWeight = InWeight;
			return *this;
		}
		FSlot& SetMax(float InMax)
		{
			MaxSize = InMax;
			return *this;
		}
	};

	FChildren* GetChildren() override { return &Children; }
	// A new slot at the end (or at Index); its settings and widget are set on the slot returned.
	FSlot& AddSlot() { return Children.Add(FSlot()); }
	FSlot& InsertSlot(int32 Index) { return Children.Insert(FSlot(), Index); }
	// Removes the slot holding the widget; false when no slot holds it.
	bool RemoveSlot(const TSharedRef<SWidget>& Widget);
	void ClearChildren() { Children.Empty(); }
	int32 NumSlots() const { return Children.Num(); }
	FSlot& GetSlot(int32 Index) { return Children[Index]; }

protected:
	explicit SBoxPanel(EOrientation InOrientation);
	void ConstructSlots(const TArray<FSlot>& InSlots);

	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override;

	TPanelChildren<FSlot> Children;
	EOrientation Orientation;
};

class SHorizontalBox : public SBoxPanel
{
public:
	using FSlot = SBoxPanel::FSlot;
	SLATE_BEGIN_ARGS(SHorizontalBox) {}
	SLATE_SLOT_ARGUMENT(FSlot, Slots)
	SLATE_END_ARGS()

	SHorizontalBox() : SBoxPanel(Orient_Horizontal) {}
	static FSlot Slot() { return FSlot(); }
	void Construct(const FArguments& InArgs) { ConstructSlots(InArgs._Slots); }
};

class SVerticalBox : public SBoxPanel
{
public:
	using FSlot = SBoxPanel::FSlot;
	SLATE_BEGIN_ARGS(SVerticalBox) {}
	SLATE_SLOT_ARGUMENT(FSlot, Slots)
	SLATE_END_ARGS()

	SVerticalBox() : SBoxPanel(Orient_Vertical) {}
	static FSlot Slot() { return FSlot(); }
	void Construct(const FArguments& InArgs) { ConstructSlots(InArgs._Slots); }
};
