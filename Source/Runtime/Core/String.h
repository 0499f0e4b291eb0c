#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"

#include <string>
#include <string_view>
#include <type_traits>

// A string of UTF-16 units. Lengths and indices count UTF-16 units, so text measured by the game (name limits,
// chat lengths) agrees with the other platforms it talks to. Equality (operator==) and GetTypeHash ignore the case
// of ASCII letters, as the engine's string does, so maps keyed by FString find keys in any casing; use
// Equals(Other, ESearchCase::CaseSensitive) where case matters.
class FString
{
public:
	FString() = default;
	FString(const TCHAR* Text);
	FString(const TCHAR* Text, int32 Count);
	// Narrow text is read as UTF-8.
	FString(const ANSICHAR* Utf8Text);
	explicit FString(std::u16string_view Text) : Data(Text) {}
	explicit FString(std::string_view Utf8Text);
	explicit FString(std::u16string&& Text) : Data(std::move(Text)) {}

	static FString FromUtf8(std::string_view Utf8Text);
	std::string ToUtf8() const;

	int32 Len() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	void Empty() { Data.clear(); }
	void Reset() { Data.clear(); }
	void Reserve(int32 Count) { Data.reserve(static_cast<size_t>(Count)); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }

	// The text as a zero-terminated UTF-16 string, for %s and C-style callers.
	const TCHAR* operator*() const { return Data.c_str(); }
	TCHAR& operator[](int32 Index)
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}
	TCHAR operator[](int32 Index) const
	{
		check(IsValidIndex(Index));
		return Data[static_cast<size_t>(Index)];
	}
	const std::u16string& GetStd() const { return Data; }
	std::u16string_view View() const { return Data; }

	FString& operator+=(const FString& Other);
	FString& operator+=(const TCHAR* Other);
	FString& operator+=(TCHAR Character);
	FString& Append(const FString& Other) { return *this += Other; }
	FString& AppendChar(TCHAR Character) { return *this += Character; }
	void AppendInt(int32 Value);

	friend FString operator+(const FString& A, const FString& B);
	friend FString operator+(const FString& A, const TCHAR* B);
	friend FString operator+(const TCHAR* A, const FString& B);

	// Case-insensitive (ASCII), like the engine's string.
	friend bool operator==(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }
	friend bool operator==(const FString& A, const TCHAR* B) { return A.EqualsText(B, ESearchCase::IgnoreCase); }
	friend bool operator!=(const FString& A, const FString& B) { return !(A == B); }
	friend bool operator!=(const FString& A, const TCHAR* B) { return !(A == B); }
	// Case-insensitive ordering, matching equality.
	friend bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }

	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	// Compares with a zero-terminated string without copying it.
	bool EqualsText(const TCHAR* Other, ESearchCase::Type SearchCase) const;

	int32 Find(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
	bool Contains(const FString& SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const
	{
		return Find(SubStr, SearchCase, SearchDir) != INDEX_NONE;
	}
	bool FindChar(TCHAR Character, int32& OutIndex) const;
	bool FindLastChar(TCHAR Character, int32& OutIndex) const;
	bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	// The whole text matches the pattern, where '*' stands for any run of characters and '?' for any one.
	bool MatchesWildcard(const FString& Wildcard, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool RemoveFromStart(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	bool RemoveFromEnd(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);

	// ASCII letters only; every other unit is kept as it is.
	FString ToLower() const;
	FString ToUpper() const;
	void ToLowerInline();
	void ToUpperInline();

	FString TrimStart() const;
	FString TrimEnd() const;
	FString TrimStartAndEnd() const;
	void TrimStartAndEndInline() { *this = TrimStartAndEnd(); }
	FString TrimQuotes(bool* bQuotesRemoved = nullptr) const;

	// Counts are clamped to the string, so out-of-range requests give shorter (or empty) results.
	FString Left(int32 Count) const;
	FString LeftChop(int32 Count) const;
	FString Right(int32 Count) const;
	FString RightChop(int32 Count) const;
	FString Mid(int32 Start, int32 Count = INT32_MAX) const;

	// Splits at the first (or last) occurrence of InS; false when it is absent, leaving the outputs untouched.
	bool Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase,
		ESearchDir::Type SearchDir = ESearchDir::FromStart) const;
	FString Replace(const FString& From, const FString& To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	int32 ReplaceInline(const FString& From, const FString& To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase);
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	int32 ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty = true) const;
	FString Reverse() const;

	bool IsNumeric() const;
	bool ToBool() const;

	static FString Chr(TCHAR Character) { return FString(std::u16string(1, Character)); }
	static FString ChrN(int32 Count, TCHAR Character) { return FString(std::u16string(static_cast<size_t>(Count), Character)); }
	static FString FromInt(int32 Value);
	// The value with six fractional digits, trailing zeros removed down to MinFractionalDigits ("1.0", "0.5").
	static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
	static FString Join(const TArray<FString>& Parts, const TCHAR* Separator);

	// printf-style formatting: %d %i %u %x %X %lld %llu %c %s (a TCHAR string: pass *SomeString) %f %e %g with flags,
	// width and precision, and %%.
	template <typename... ArgTypes>
	static FString Printf(const TCHAR* Format, ArgTypes... Args)
	{
		static_assert((FFormatArg::IsAccepted<ArgTypes>() && ...),
			"FString::Printf takes numbers, enums and TCHAR pointers; pass *String for an FString, TEXT(\"..\") for literals");
		const FFormatArg Packed[] = {FFormatArg(), FFormatArg(Args)...};
		return Format ? FormatArgs(Format, Packed + 1, sizeof...(Args)) : FString();
	}

	template <typename... ArgTypes>
	FString& Appendf(const TCHAR* Format, ArgTypes... Args)
	{
		return *this += Printf(Format, Args...);
	}

	// One Printf argument, kept with its kind so each conversion reads it safely whatever was passed.
	struct FFormatArg
	{
		enum class EKind : uint8
		{
			None,
			Signed,
			Unsigned,
			Float,
			Text,
			Pointer,
		};

		template <typename T>
		static constexpr bool IsAccepted()
		{
			using U = std::decay_t<T>;
			return std::is_arithmetic_v<U> || std::is_enum_v<U> || std::is_same_v<U, const TCHAR*> || std::is_same_v<U, TCHAR*> ||
				   std::is_same_v<U, const void*> || std::is_same_v<U, void*> || std::is_same_v<U, std::nullptr_t>;
		}

		FFormatArg() = default;
		template <typename T>
		FFormatArg(T Value)
		{
			using U = std::decay_t<T>;
			if constexpr (std::is_enum_v<U>)
			{
				Kind = std::is_signed_v<std::underlying_type_t<U>> ? EKind::Signed : EKind::Unsigned;
				SignedValue = static_cast<int64>(Value);
				UnsignedValue = static_cast<uint64>(Value);
			}
			else if constexpr (std::is_floating_point_v<U>)
			{
				Kind = EKind::Float;
				FloatValue = static_cast<double>(Value);
			}
			else if constexpr (std::is_integral_v<U>)
			{
				Kind = std::is_signed_v<U> ? EKind::Signed : EKind::Unsigned;
				SignedValue = static_cast<int64>(Value);
				UnsignedValue = static_cast<uint64>(Value);
			}
			else if constexpr (std::is_same_v<U, const TCHAR*> || std::is_same_v<U, TCHAR*>)
			{
				Kind = EKind::Text;
				TextValue = Value;
			}
			else
			{
				Kind = EKind::Pointer;
				PointerValue = reinterpret_cast<UPTRINT>(static_cast<const void*>(Value));
			}
		}

		EKind Kind = EKind::None;
		int64 SignedValue = 0;
		uint64 UnsignedValue = 0;
		double FloatValue = 0.0;
		const TCHAR* TextValue = nullptr;
		UPTRINT PointerValue = 0;
	};

private:
	static FString FormatArgs(const TCHAR* Format, const FFormatArg* Args, size_t ArgCount);

	std::u16string Data;
};

uint32 GetTypeHash(const FString& Text);

FString LexToString(int32 Value);
FString LexToString(uint32 Value);
FString LexToString(int64 Value);
FString LexToString(uint64 Value);
FString LexToString(float Value);
FString LexToString(double Value);
FString LexToString(bool Value);
FString LexToString(const FString& Value);
FString LexToString(const TCHAR* Value);

// Parse the whole (trimmed) text; false, with the output left unchanged, when it is not a number of that type.
bool LexTryParseString(int32& OutValue, const TCHAR* Text);
bool LexTryParseString(int64& OutValue, const TCHAR* Text);
bool LexTryParseString(uint32& OutValue, const TCHAR* Text);
bool LexTryParseString(float& OutValue, const TCHAR* Text);
bool LexTryParseString(double& OutValue, const TCHAR* Text);
bool LexTryParseString(bool& OutValue, const TCHAR* Text);

// The engine's lenient form: what cannot be parsed leaves zero (or false) in the output.
void LexFromString(int32& OutValue, const TCHAR* Text);
void LexFromString(int64& OutValue, const TCHAR* Text);
void LexFromString(uint32& OutValue, const TCHAR* Text);
void LexFromString(float& OutValue, const TCHAR* Text);
void LexFromString(double& OutValue, const TCHAR* Text);
void LexFromString(bool& OutValue, const TCHAR* Text);
void LexFromString(FString& OutValue, const TCHAR* Text);

// Character and C-string helpers over TCHAR.
struct FChar
{
	static bool IsWhitespace(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'\v' || C == u'\f'; }
	static bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }
	static bool IsAlpha(TCHAR C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
	static bool IsAlnum(TCHAR C) { return IsAlpha(C) || IsDigit(C); }
	static bool IsUpper(TCHAR C) { return C >= u'A' && C <= u'Z'; }
	static bool IsLower(TCHAR C) { return C >= u'a' && C <= u'z'; }
	static TCHAR ToLower(TCHAR C) { return IsUpper(C) ? static_cast<TCHAR>(C + 32) : C; }
	static TCHAR ToUpper(TCHAR C) { return IsLower(C) ? static_cast<TCHAR>(C - 32) : C; }
};

struct FCString
{
	static int32 Strlen(const TCHAR* Text);
	static int32 Strcmp(const TCHAR* A, const TCHAR* B);
	static int32 Stricmp(const TCHAR* A, const TCHAR* B);
	static int32 Strnicmp(const TCHAR* A, const TCHAR* B, int32 Count);
	// Leading-number parsing like the C library: stops at the first character that does not fit, 0 when none.
	static int32 Atoi(const TCHAR* Text);
	static int64 Atoi64(const TCHAR* Text);
	static float Atof(const TCHAR* Text);
	static double Atod(const TCHAR* Text);
	static int32 Strtoi(const TCHAR* Text, TCHAR** End, int32 Base);
	static bool IsNumeric(const TCHAR* Text);
};

// UTF-8 edges: TCHAR_TO_UTF8 gives a temporary narrow string valid for the full expression, as in the engine.
class FTCHARToUTF8
{
public:
	explicit FTCHARToUTF8(const TCHAR* Text);
	explicit FTCHARToUTF8(const FString& Text) : FTCHARToUTF8(*Text) {}
	const char* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }

private:
	std::string Converted;
};

class FUTF8ToTCHAR
{
public:
	explicit FUTF8ToTCHAR(const char* Text, int32 Count = -1);
	const TCHAR* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }

private:
	std::u16string Converted;
};

#define TCHAR_TO_UTF8(Text) (FTCHARToUTF8(Text).Get())
#define UTF8_TO_TCHAR(Text) (FUTF8ToTCHAR(Text).Get())

// UTF-8 <-> UTF-16 conversion; unpaired surrogates and malformed bytes become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view Text);
std::u16string Utf8ToUtf16(std::string_view Text);
