#pragma once

#include "Slate/Input/InputCoreTypes.h"

// The keys the widgets share for activating and for stepping: keyboard keys and their gamepad twins.
namespace SlateNavigation
{
// Enter, Space and the gamepad's accept button.
bool IsAcceptKey(const FKey& Key);
// -1 for a step left, +1 for a step right, 0 for any other key (arrow keys and the gamepad's d-pad).
int32 GetHorizontalStep(const FKey& Key);
// -1 for a step up, +1 for a step down, 0 for any other key.
int32 GetVerticalStep(const FKey& Key);
} // namespace SlateNavigation
