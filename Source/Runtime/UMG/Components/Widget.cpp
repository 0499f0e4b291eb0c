#include "UMG/Components/Widget.h"

#include "Slate/Widgets/SNullWidget.h"
#include "Slate/Widgets/SWidget.h"

TSharedRef<SWidget> UWidget::TakeWidget()
{
	if (const TSharedPtr<SWidget> Existing = MyWidget.Pin())
	{
		return Existing.ToSharedRef();
	}
	const TSharedRef<SWidget> Built = WrapBuiltWidget(RebuildWidget());
	MyWidget = Built;
	OnWidgetRebuilt();
	return Built;
}

TSharedRef<SWidget> UWidget::RebuildWidget()
{
	return SNullWidget::NullWidget;
}
