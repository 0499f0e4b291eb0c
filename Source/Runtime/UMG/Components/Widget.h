#pragma once

#include "Core/SharedPointer.h"
#include "CoreUObject/Object.h"

#include "Widget.generated.h"

class SWidget;
struct EVisibility;

// How a widget shows: drawn and taking the pointer, collapsed (no space), hidden (space, not drawn), or drawn while
// it (and, but for SelfHitTestInvisible, its children) ignores the pointer.
UENUM(BlueprintType)
enum class ESlateVisibility : uint8
{
	Visible,
	Collapsed,
	Hidden,
	HitTestInvisible,
	SelfHitTestInvisible,
};

// An engine widget object: it builds its Slate widget on demand (TakeWidget) and keeps it only weakly, so the Slate
// widget lives as long as what shows it (the viewport, a parent).
UCLASS(Abstract)
class UWidget : public UObject
{
	GENERATED_BODY()

public:
	UWidget() = default;

	// The Slate widget, built by RebuildWidget when there is none.
	TSharedRef<SWidget> TakeWidget();
	TSharedPtr<SWidget> GetCachedWidget() const { return MyWidget.Pin(); }

	// Applies at once to a built widget and to every one built later.
	void SetVisibility(ESlateVisibility InVisibility);
	ESlateVisibility GetVisibility() const { return Visibility; }
	static EVisibility ConvertSerializedVisibilityToRuntime(ESlateVisibility InVisibility);

	// Lets go of the Slate widgets this object holds; runs when its Slate widget goes away and when it is destroyed.
	virtual void ReleaseSlateResources(bool bReleaseChildren);

protected:
	// Builds the Slate widget of this object.
	virtual TSharedRef<SWidget> RebuildWidget();
	// Wraps the built widget before it is handed out; a user widget puts it in its object widget.
	virtual TSharedRef<SWidget> WrapBuiltWidget(const TSharedRef<SWidget>& BuiltWidget) { return BuiltWidget; }
	// Runs once a Slate widget was built and wrapped.
	virtual void OnWidgetRebuilt() {}

	TWeakPtr<SWidget> MyWidget;

private:
	ESlateVisibility Visibility = ESlateVisibility::Visible;
};
