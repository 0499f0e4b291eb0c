#pragma once

#include "Core/Delegate.h"

class UWorld;

// Process-wide notices about worlds the engine is told of, for modules the engine itself does not know (the audio
// devices follow them). Game thread only.
struct FWorldDelegates
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld*);

	// A world was made and announced to the engine.
	static FWorldEvent OnPostWorldCreation;
	// An announced world starts being destroyed (its actors are already gone).
	static FWorldEvent OnWorldBeginTearDown;
};
