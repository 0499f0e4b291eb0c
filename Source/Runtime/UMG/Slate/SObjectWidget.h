#pragma once

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"
#include "Slate/Widgets/SCompoundWidget.h"

class UUserWidget;

// The Slate side of a user widget: it holds the widget's content, keeps the user widget alive while it is shown,
// forwards ticks, focus and keys to it, and tells it when it goes away (NativeDestruct, then ReleaseSlateResources).
class SObjectWidget : public SCompoundWidget, public FGCObject
{
public:
	SLATE_BEGIN_ARGS(SObjectWidget) : _WidgetObject(nullptr) {}
	SLATE_DEFAULT_SLOT(FArguments, Content)
	SLATE_ARGUMENT(UUserWidget*, WidgetObject)
	SLATE_END_ARGS()

	~SObjectWidget() override;
	void Construct(const FArguments& InArgs);

	UUserWidget* GetWidgetObject() const { return WidgetObject; }
	// The user widget is going away on its own: no NativeDestruct from here.
	void ResetWidget() { WidgetObject = nullptr; }

	void AddReferencedObjects(FReferenceCollector& Collector) override;
	FString GetReferencerName() const override { return TEXT("SObjectWidget"); }

	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;
	bool SupportsKeyboardFocus() const override;
	FReply OnPreviewKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;

private:
	UUserWidget* WidgetObject = nullptr;
};
