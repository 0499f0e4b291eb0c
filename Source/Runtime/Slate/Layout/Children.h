#pragma once

#include "Core/Array.h"
#include "Core/SharedPointer.h"
#include "Slate/Layout/Margin.h"
#include "Slate/Types/Attribute.h"
#include "Slate/Types/SlateEnums.h"

#include <memory>
#include <vector>

class SWidget;

// The children of a widget, as the tree walks them.
class FChildren
{
public:
	virtual ~FChildren() = default;
	virtual int32 Num() const = 0;
	virtual TSharedRef<SWidget> GetChildAt(int32 Index) const = 0;
};

// A leaf has none.
class FNoChildren : public FChildren
{
public:
	int32 Num() const override { return 0; }
	TSharedRef<SWidget> GetChildAt(int32 Index) const override;
};

// Where a panel keeps one child and how it lays it out. A slot knows its panel, so the child it is given learns its
// parent (which focus and key routing walk up through).
class FSlotBase
{
public:
	FSlotBase();
	FSlotBase(const FSlotBase& Other);
	FSlotBase& operator=(const FSlotBase& Other);
	virtual ~FSlotBase() = default;

	const TSharedRef<SWidget>& GetWidget() const { return Widget; }
	void AttachWidget(const TSharedRef<SWidget>& InWidget);
	void DetachWidget();
	// The panel the slot belongs to; its child's parent from now on.
	void SetOwner(SWidget* InOwner);
	SWidget* GetOwnerWidget() const { return Owner; }

private:
	void AssignParent() const;

	SWidget* Owner = nullptr;
	TSharedRef<SWidget> Widget;
};

template <typename SlotType>
class TSlotBase : public FSlotBase
{
public:
	SlotType& operator[](const TSharedRef<SWidget>& InChildWidget)
	{
		AttachWidget(InChildWidget);
		return static_cast<SlotType&>(*this);
	}
	SlotType& Expose(SlotType*& OutVarToInit)
	{
		OutVarToInit = static_cast<SlotType*>(this);
		return static_cast<SlotType&>(*this);
	}
};

// Alignment and padding, the layout every slot shares.
template <typename SlotType>
class TBasicLayoutSlot : public TSlotBase<SlotType>
{
public:
	SlotType& HAlign(EHorizontalAlignment InAlignment)
	{
		HAlignment = InAlignment;
		return static_cast<SlotType&>(*this);
	}
	SlotType& VAlign(EVerticalAlignment InAlignment)
	{
		VAlignment = InAlignment;
		return static_cast<SlotType&>(*this);
	}
	SlotType& Padding(const TAttribute<FMargin>& InPadding)
	{
		SlotPadding = InPadding;
		return static_cast<SlotType&>(*this);
	}
	SlotType& Padding(float Uniform) { return Padding(TAttribute<FMargin>(FMargin(Uniform))); }
	SlotType& Padding(float Horizontal, float Vertical) { return Padding(TAttribute<FMargin>(FMargin(Horizontal, Vertical))); }
	SlotType& Padding(float Left, float Top, float Right, float Bottom)
	{
		return Padding(TAttribute<FMargin>(FMargin(Left, Top, Right, Bottom)));
	}

	void SetHorizontalAlignment(EHorizontalAlignment InAlignment) { HAlignment = InAlignment; }
	void SetVerticalAlignment(EVerticalAlignment InAlignment) { VAlignment = InAlignment; }
	void SetPadding(const TAttribute<FMargin>& InPadding) { SlotPadding = InPadding; }
	EHorizontalAlignment GetHorizontalAlignment() const { return HAlignment; }
	EVerticalAlignment GetVerticalAlignment() const { return VAlignment; }
	FMargin GetPadding() const { return SlotPadding.Get(FMargin()); }

	EHorizontalAlignment HAlignment = HAlign_Fill;
	EVerticalAlignment VAlignment = VAlign_Fill;
	TAttribute<FMargin> SlotPadding;
};

// The single child of a compound widget, border or box.
class FSimpleSlot : public TBasicLayoutSlot<FSimpleSlot>
{
};

// One child that is always there (the null widget when empty).
class FSingleWidgetChildren : public FChildren
{
public:
	explicit FSingleWidgetChildren(FSimpleSlot& InSlot) : Slot(InSlot) {}
	int32 Num() const override { return 1; }
	TSharedRef<SWidget> GetChildAt(int32 Index) const override { return Slot.GetWidget(); }

private:
	FSimpleSlot& Slot;
};

// The slots of a panel, in order. Slots live on the heap, so a slot handed out by AddSlot stays valid while others
// are added.
template <typename SlotType>
class TPanelChildren : public FChildren
{
public:
	explicit TPanelChildren(SWidget* InOwner) : Owner(InOwner) {}

	int32 Num() const override { return static_cast<int32>(Slots.size()); }
	TSharedRef<SWidget> GetChildAt(int32 Index) const override { return Slots[static_cast<size_t>(Index)]->GetWidget(); }

	SlotType& operator[](int32 Index) { return *Slots[static_cast<size_t>(Index)]; }
	const SlotType& operator[](int32 Index) const { return *Slots[static_cast<size_t>(Index)]; }

	SlotType& Insert(const SlotType& Slot, int32 Index)
	{
		auto Owned = std::make_unique<SlotType>(Slot);
		Owned->SetOwner(Owner);
		SlotType& Added = *Owned;
		Slots.insert(Slots.begin() + Index, std::move(Owned));
		return Added;
	}
	SlotType& Add(const SlotType& Slot) { return Insert(Slot, Num()); }
	void RemoveAt(int32 Index)
	{
		Slots[static_cast<size_t>(Index)]->DetachWidget();
		Slots.erase(Slots.begin() + Index);
	}
	void Empty()
	{
		for (auto& Slot : Slots)
		{
			Slot->DetachWidget();
		}
		Slots.clear();
	}

private:
	SWidget* Owner;
	std::vector<std::unique_ptr<SlotType>> Slots;
};
