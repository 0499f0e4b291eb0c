#pragma once

#include "Core/Logging.h"

// The kind of a JSON value. None is the kind of an absent value (what a missing field reads as).
enum class EJson : uint8
{
	None,
	Null,
	String,
	Number,
	Boolean,
	Array,
	Object,
};

// Deepest nesting of arrays and objects that is read or written. Deeper input is refused rather than allowed
// to exhaust the stack, and the writer keeps to the same limit so everything written can be read back.
inline constexpr int32 JsonMaxDepth = 512;

DECLARE_LOG_CATEGORY_EXTERN(LogJson, Log, All);
