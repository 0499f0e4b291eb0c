#pragma once

#include "HeaderModel.h"
#include "Tokenizer.h"

namespace HeaderTool
{
// A declared type as written: the node for the runtime plus the qualifiers that only matter to parameters.
struct FParsedType
{
	FTypeNode Node;
	bool bConst = false;
	bool bReference = false;
};

// Joins tokens back into C++ text with spaces only where two words would otherwise run together.
std::string JoinTokens(const std::vector<FToken>& Tokens, size_t Begin, size_t End);

// Parses the tokens [Begin, End) of a declaration's type. Throws FParseError when it is not a type the
// reflection system can describe.
FParsedType ParseType(const std::vector<FToken>& Tokens, size_t Begin, size_t End);
} // namespace HeaderTool
