#pragma once

#include "Core/Array.h"
#include "Core/SharedPointer.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Layout/Visibility.h"

class SWidget;

// A child with the geometry its parent gave it.
struct FArrangedWidget
{
	FArrangedWidget(const TSharedRef<SWidget>& InWidget, const FGeometry& InGeometry) : Widget(InWidget), Geometry(InGeometry) {}

	TSharedRef<SWidget> Widget;
	FGeometry Geometry;
};

// The children a widget placed, in paint order; collapsed children take no place and are left out.
class FArrangedChildren
{
public:
	void AddWidget(const EVisibility& ChildVisibility, const FArrangedWidget& InWidget)
	{
		if (!ChildVisibility.IsCollapsed())
		{
			Widgets.Add(InWidget);
		}
	}
	int32 Num() const { return Widgets.Num(); }
	const FArrangedWidget& operator[](int32 Index) const { return Widgets[Index]; }
	const TArray<FArrangedWidget>& GetInternalArray() const { return Widgets; }

private:
	TArray<FArrangedWidget> Widgets;
};
