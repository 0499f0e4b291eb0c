#pragma once

#include "Core/SharedPointer.h"
#include "CoreUObject/Object.h"

#include "Widget.generated.h"

class SWidget;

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

protected:
	// Builds the Slate widget of this object.
	virtual TSharedRef<SWidget> RebuildWidget();
	// Wraps the built widget before it is handed out; a user widget puts it in its object widget.
	virtual TSharedRef<SWidget> WrapBuiltWidget(const TSharedRef<SWidget>& BuiltWidget) { return BuiltWidget; }
	// Runs once a Slate widget was built and wrapped.
	virtual void OnWidgetRebuilt() {}

	TWeakPtr<SWidget> MyWidget;
};
