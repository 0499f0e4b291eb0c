/*
 * Passes Slate's ticks, focus and key events on to the user widget given to Construct. The
 * handlers test the pointer first, because ResetWidget can clear it while this Slate widget lives
 * on; key and focus events then go unhandled.
 */
#include "UMG/Slate/SObjectWidget.h"

#include "UMG/Blueprint/UserWidget.h"

void SObjectWidget::Construct(const FArguments& InArgs)
{
	WidgetObject = InArgs._WidgetObject;
	ChildSlot[InArgs._Content.Widget];
}

SObjectWidget::~SObjectWidget()
{
	// Null after ResetWidget, which skips both calls.
	if (WidgetObject)
	{
		WidgetObject->NativeDestruct();
		WidgetObject->ReleaseSlateResources(true);
	}
}

void SObjectWidget::AddReferencedObjects(FReferenceCollector& Collector)
{
	// The collector cannot see a raw pointer in a Slate class, so without this report the user
	// widget could be collected while shown.
	Collector.AddReferencedObject(WidgetObject);
}

void SObjectWidget::Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime)
{
	if (WidgetObject)
	{
		WidgetObject->NativeTick(AllottedGeometry, InDeltaTime);
	}
}

bool SObjectWidget::SupportsKeyboardFocus() const
{
	// Read on each query, so SetIsFocusable takes effect without a rebuild.
	return WidgetObject && WidgetObject->IsFocusable();
}

FReply SObjectWidget::OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	return WidgetObject ? WidgetObject->NativeOnPreviewKeyDown(MyGeometry, InKeyEvent) : FReply::Unhandled();
}

FReply SObjectWidget::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	return WidgetObject ? WidgetObject->NativeOnKeyDown(MyGeometry, InKeyEvent) : FReply::Unhandled();
}

FReply SObjectWidget::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	return WidgetObject ? WidgetObject->NativeOnKeyUp(MyGeometry, InKeyEvent) : FReply::Unhandled();
}

FReply SObjectWidget::OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent)
{
	return WidgetObject ? WidgetObject->NativeOnFocusReceived(MyGeometry, InFocusEvent) : FReply::Unhandled();
}

void SObjectWidget::OnFocusLost(const FFocusEvent& InFocusEvent)
{
	if (WidgetObject)
	{
		WidgetObject->NativeOnFocusLost(InFocusEvent);
	}
}
