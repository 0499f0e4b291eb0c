/*
 * Turns a widget object into its Slate widget and keeps the two in step on visibility. TakeWidget
 * caches the result before it calls OnWidgetRebuilt, so an override there can already reach the
 * widget through GetCachedWidget.
 */
#include "UMG/Components/Widget.h"

#include "Slate/Widgets/SNullWidget.h"
#include "Slate/Widgets/SWidget.h"

TSharedRef<SWidget> UWidget::TakeWidget()
{
	if (const TSharedPtr<SWidget> Existing = MyWidget.Pin())
	{
		return Existing.ToSharedRef();
	}
	// MyWidget is weak, so this local reference alone keeps a new widget alive until the caller
	// holds it.
	const TSharedRef<SWidget> Built = WrapBuiltWidget(RebuildWidget());
	Built->SetVisibility(ConvertSerializedVisibilityToRuntime(Visibility));
	MyWidget = Built;
	OnWidgetRebuilt();
	return Built;
}

TSharedRef<SWidget> UWidget::RebuildWidget()
{
	return SNullWidget::NullWidget;
}

void UWidget::SetVisibility(ESlateVisibility InVisibility)
{
	Visibility = InVisibility;
	if (const TSharedPtr<SWidget> Widget = MyWidget.Pin())
	{
		Widget->SetVisibility(ConvertSerializedVisibilityToRuntime(InVisibility));
	}
}

EVisibility UWidget::ConvertSerializedVisibilityToRuntime(ESlateVisibility InVisibility)
{
	switch (InVisibility)
	{
	case ESlateVisibility::Collapsed:
		return EVisibility::Collapsed;
	case ESlateVisibility::Hidden:
		return EVisibility::Hidden;
	case ESlateVisibility::HitTestInvisible:
		return EVisibility::HitTestInvisible;
	case ESlateVisibility::SelfHitTestInvisible:
		return EVisibility::SelfHitTestInvisible;
	case ESlateVisibility::Visible:
		break;
	}
	return EVisibility::Visible;
}

void UWidget::ReleaseSlateResources(bool bReleaseChildren)
{
	// Clears only the weak reference; the next TakeWidget builds anew.
	MyWidget.Reset();
}
