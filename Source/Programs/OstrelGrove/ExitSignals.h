#pragma once

#include "Core/CoreTypes.h"

// SIGINT, SIGTERM and SIGHUP end the process in order instead of killing it: the handler only notes the signal, and
// the frame loop turns it into an engine exit request on the game thread (where logging and shutdown are safe).
// SIGPIPE is ignored, so a write to a closed pipe or socket is an error for its caller rather than the end.
struct FExitSignals
{
	static void Install();
	// The signal received since the last call (0 when none), cleared by the call.
	static int32 ConsumeSignal();
};
