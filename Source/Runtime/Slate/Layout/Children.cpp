#include "Slate/Layout/Children.h"

#include "Slate/Widgets/SNullWidget.h"
#include "Slate/Widgets/SWidget.h"

TSharedRef<SWidget> FNoChildren::GetChildAt(int32 Index) const
{
	return SNullWidget::NullWidget;
}

FSlotBase::FSlotBase() : Widget(SNullWidget::NullWidget) {}

FSlotBase::FSlotBase(const FSlotBase& Other) : Widget(Other.Widget) {}

FSlotBase& FSlotBase::operator=(const FSlotBase& Other)
{
	Widget = Other.Widget;
	AssignParent();
	return *this;
}

void FSlotBase::AttachWidget(const TSharedRef<SWidget>& InWidget)
{
	DetachWidget();
	Widget = InWidget;
	AssignParent();
}

void FSlotBase::DetachWidget()
{
	if (Owner && Widget != SNullWidget::NullWidget)
	{
		Widget->ConditionallyDetatchParentWidget(Owner);
	}
	Widget = SNullWidget::NullWidget;
}

void FSlotBase::SetOwner(SWidget* InOwner)
{
	Owner = InOwner;
	AssignParent();
}

// A panel that is not yet owned by a shared pointer (still being made) gives its children their parent at its first
// layout instead.
void FSlotBase::AssignParent() const
{
	if (!Owner || Widget == SNullWidget::NullWidget)
	{
		return;
	}
	if (const std::shared_ptr<SWidget> OwnerShared = Owner->weak_from_this().lock())
	{
		Widget->AssignParentWidget(TSharedPtr<SWidget>(OwnerShared));
	}
}
