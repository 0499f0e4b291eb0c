#pragma once

#include <string>
#include <vector>

namespace HeaderTool
{
enum class ETokenKind
{
	Identifier,
	Number,
	String,
	Char,
	Symbol,
	EndOfFile,
};

struct FToken
{
	ETokenKind Kind = ETokenKind::EndOfFile;
	std::string Text;
	int Line = 0;
	// Index into FTokenStream::Conditions: the preprocessor condition the token sits under (0 = unconditional).
	int Condition = 0;

	bool Is(const char* Value) const { return Text == Value && Kind != ETokenKind::String && Kind != ETokenKind::Char; }
};

// The header as tokens: comments dropped, preprocessor lines dropped but their #if nesting kept as a condition
// per token, so generated code can sit under the same conditions as the declarations it describes.
struct FTokenStream
{
	std::vector<FToken> Tokens;
	std::vector<std::string> Conditions{std::string()};
	std::vector<std::string> Includes;
};

// Throws FParseError on text that cannot be tokenised (an unterminated string or comment).
FTokenStream Tokenize(const std::string& Source);

struct FParseError
{
	int Line = 0;
	std::string Message;
};
} // namespace HeaderTool
