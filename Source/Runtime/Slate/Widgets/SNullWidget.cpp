/*
 * Builds the one shared placeholder widget from a spacer that hit tests pass through.
 */
#include "Slate/Widgets/SNullWidget.h"

#include "Slate/Widgets/SSpacer.h"

namespace
{
class SNullWidgetContent final : public SSpacer
{
public:
	SNullWidgetContent()
	{
		SetWidgetType("SNullWidget");
		SetVisibility(EVisibility::SelfHitTestInvisible);
	}
};
} // namespace

const TSharedRef<SWidget> SNullWidget::NullWidget = MakeShared<SNullWidgetContent>();
