#pragma once

#include "Core/CoreTypes.h"

// The number of the engine frame in progress: the frame loop adds one at the end of every frame. Game thread only.
extern uint64 GFrameCounter;
