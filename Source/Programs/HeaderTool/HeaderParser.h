#pragma once

#include "HeaderModel.h"
#include "Tokenizer.h"

namespace HeaderTool
{
// Reads the reflection markers of one header. Throws FParseError (with the line) on a malformed marker.
FHeaderModel ParseHeader(const FTokenStream& Stream);
} // namespace HeaderTool
