#pragma once

#include "Slate/Widgets/SWidget.h"

// A widget without children: text, images, spacers.
class SLeafWidget : public SWidget
{
public:
	FChildren* GetChildren() override { return &NoChildren; }

protected:
	void OnArrangeChildren(const FGeometry& AllottedGeometry, FArrangedChildren& ArrangedChildren) const override {}

private:
	FNoChildren NoChildren;
};
