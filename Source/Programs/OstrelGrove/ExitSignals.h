#pragma once

#include "Core/CoreTypes.h"

// SIGINT and SIGTERM end the process in order instead of killing it: the handler only notes the signal, and the frame
// loop turns it into an engine exit request on the game thread (where logging and shutdown are safe).
struct FExitSignals
{
	static void Install();
	// The signal received since the last call (0 when none), cleared by the call.
	static int32 ConsumeSignal();
};
