#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-size integer names the game code uses everywhere.
using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;
using UPTRINT = std::uintptr_t;
using PTRINT = std::intptr_t;

// Text is UTF-16 throughout, so lengths count UTF-16 units exactly as the game's data expects.
using TCHAR = char16_t;
using ANSICHAR = char;
using UTF8CHAR = char;

#define TEXT_PASTE(x) u##x
#define TEXT(x) TEXT_PASTE(x)

#define FORCEINLINE inline

inline constexpr int32 INDEX_NONE = -1;

namespace ESearchCase
{
enum Type
{
	CaseSensitive,
	IgnoreCase,
};
}

namespace ESearchDir
{
enum Type
{
	FromStart,
	FromEnd,
};
}

// Internal invariant checks: a broken invariant is a programming error, reported and fatal.
[[noreturn]] void OstrelCheckFailed(const char* Expression, const char* File, int Line);

#define check(expr) ((expr) ? (void)0 : OstrelCheckFailed(#expr, __FILE__, __LINE__))
#define checkf(expr, ...) ((expr) ? (void)0 : OstrelCheckFailed(#expr, __FILE__, __LINE__))
#define ensure(expr) (!!(expr))
#define ensureMsgf(expr, ...) (!!(expr))
