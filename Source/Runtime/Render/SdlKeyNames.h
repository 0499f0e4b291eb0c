#pragma once

#include "Core/CoreTypes.h"
#include "Core/Name.h"

// The engine's key names for SDL's keyboard, mouse and game controller codes; NAME_None for codes the game has no
// name for (the event is then dropped).
namespace SdlKeyNames
{
FName FromKeycode(int32 SdlKeycode);
FName FromMouseButton(int32 SdlButton);
FName FromControllerButton(int32 SdlControllerButton);
FName FromControllerAxis(int32 SdlControllerAxis);
// SDL's stick and trigger values (-32768..32767) as the engine's [-1, 1], sticks with up positive.
float ControllerAxisValue(int32 SdlControllerAxis, int32 SdlValue);
} // namespace SdlKeyNames
