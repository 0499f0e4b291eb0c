/*
 * Defines the frame counter, zero until the frame loop advances it.
 */
#include "Core/CoreGlobals.h"

uint64 GFrameCounter = 0;
