#pragma once

#include "Core/SharedPointer.h"

class SWidget;

// The widget of an empty slot: no size, draws nothing, shared by every empty slot.
class SNullWidget
{
public:
	static const TSharedRef<SWidget> NullWidget;
};
