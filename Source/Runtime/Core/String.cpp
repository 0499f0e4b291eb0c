/*
 * Stores text as UTF-16 units in one std::u16string per FString and converts to and from UTF-8 at
 * the edges. Splitting, replacing and array parsing are built on Find, and comparisons that ignore
 * case fold ASCII letters alone. Numbers are read by two routes: LexTryParseString demands that
 * the whole trimmed text fit the type and reports failure, while LexFromString and the FCString
 * functions take a leading number and fall back to zero. Formatting walks a printf-style pattern
 * and draws on arguments that carry their own kind, so a mismatch between pattern and argument
 * reads a default value instead of foreign memory.
 */
#include "Core/String.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
// Folding goes to lower case through FChar, which changes A to Z and nothing else, so accented
// letters still differ by case under IgnoreCase.
TCHAR FoldCase(TCHAR C, ESearchCase::Type SearchCase)
{
	return SearchCase == ESearchCase::IgnoreCase ? FChar::ToLower(C) : C;
}

// The caller must have checked that both sides hold at least Count units, since there is no
// terminator test here. A Count of zero returns true without reading either pointer, which lets
// callers pass the null data of an empty view.
bool UnitsEqual(const TCHAR* A, const TCHAR* B, size_t Count, ESearchCase::Type SearchCase)
{
	for (size_t Index = 0; Index < Count; ++Index)
	{
		if (FoldCase(A[Index], SearchCase) != FoldCase(B[Index], SearchCase))
		{
			return false;
		}
	}
	return true;
}

// Widens each byte to one unit without decoding UTF-8, so it suits ASCII text such as the digits
// from std::to_string and snprintf. Text that may hold other bytes belongs in Utf8ToUtf16.
FString Narrow(const std::string& Text)
{
	return FString(std::u16string(Text.begin(), Text.end()));
}

// Returns the leading run of a TCHAR string that can belong to a number, as narrow text for the C library parsers.
std::string NumberPrefix(const TCHAR* Text)
{
	std::string Result;
	if (!Text)
	{
		return Result;
	}
	// The copy does not look for digits: it takes ASCII units until the terminator, the first
	// non-ASCII unit or 513 characters, and leaves it to the C parser to stop where the number
	// ends. One unit becomes one char, which Strtoi relies on to map its end position back.
	for (; *Text && *Text < 0x80; ++Text)
	{
		Result.push_back(static_cast<char>(*Text));
		if (Result.size() > 512)
		{
			break;
		}
	}
	return Result;
}

// Gives the strict parsers their input. Null and blank text come back empty, and any non-ASCII
// unit turns the whole result into a "\x01" marker; both parsers refuse either one. NumberPrefix
// differs here by cutting at the first such unit and keeping what came before it.
std::string TrimmedNarrow(const TCHAR* Text)
{
	if (!Text)
	{
		return std::string();
	}
	const FString Trimmed = FString(Text).TrimStartAndEnd();
	for (TCHAR C : Trimmed.GetStd())
	{
		if (C >= 0x80)
		{
			return std::string("\x01");
		}
	}
	std::string Result(Trimmed.GetStd().begin(), Trimmed.GetStd().end());
	return Result;
}
} // namespace

std::string Utf16ToUtf8(std::u16string_view Text)
{
	std::string Result;
	Result.reserve(Text.size());
	for (size_t Index = 0; Index < Text.size(); ++Index)
	{
		uint32 Code = Text[Index];
		if (Code >= 0xD800 && Code <= 0xDBFF && Index + 1 < Text.size() && Text[Index + 1] >= 0xDC00 && Text[Index + 1] <= 0xDFFF)
		{
			// Each half of a pair carries ten bits above the 0x10000 base. D83D DE00 gives 0x3D <<
			// 10 = 0xF400, plus 0x200, plus 0x10000, which is U+1F600. The extra increment below
			// skips the low half so that it isn't read again as an unpaired one.
			Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[Index + 1] - 0xDC00);
			++Index;
		}
		else if (Code >= 0xD800 && Code <= 0xDFFF)
		{
			// A half without its partner has no valid UTF-8 form, so the replacement character is
			// encoded in its place and the output stays well formed.
			Code = 0xFFFD;
		}
		if (Code < 0x80)
		{
			Result.push_back(static_cast<char>(Code));
		}
		else if (Code < 0x800)
		{
			// The lead byte's high bits announce the sequence length and each following byte
			// carries six bits. U+00E9 becomes 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
			Result.push_back(static_cast<char>(0xC0 | (Code >> 6)));
			Result.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
		else if (Code < 0x10000)
		{
			Result.push_back(static_cast<char>(0xE0 | (Code >> 12)));
			Result.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
			Result.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
		else
		{
			Result.push_back(static_cast<char>(0xF0 | (Code >> 18)));
			Result.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
			Result.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
			Result.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
		}
	}
	return Result;
}

std::u16string Utf8ToUtf16(std::string_view Text)
{
	std::u16string Result;
	// One byte yields at most one unit, and a four-byte sequence yields two, so this reservation
	// covers the whole result.
	Result.reserve(Text.size());
	size_t Index = 0;
	while (Index < Text.size())
	{
		const uint8 Lead = static_cast<uint8>(Text[Index]);
		int32 Extra = 0;
		uint32 Code = 0;
		// Smallest code point that needs the sequence length in use. Anything below it is an
		// overlong form: C0 80 decodes to 0, which is under 0x80 and gets rejected.
		uint32 Minimum = 0;
		if (Lead < 0x80)
		{
			Code = Lead;
		}
		else if ((Lead & 0xE0) == 0xC0)
		{
			Extra = 1;
			Code = Lead & 0x1F;
			Minimum = 0x80;
		}
		else if ((Lead & 0xF0) == 0xE0)
		{
			Extra = 2;
			Code = Lead & 0x0F;
			Minimum = 0x800;
		}
		else if ((Lead & 0xF8) == 0xF0)
		{
			Extra = 3;
			Code = Lead & 0x07;
			Minimum = 0x10000;
		}
		else
		{
			// Reached by a continuation byte with no lead before it (80 to BF) and by F8 to FF,
			// which start no sequence.
			Result.push_back(0xFFFD);
			++Index;
			continue;
		}
		bool bValid = true;
		for (int32 Step = 1; bValid && Step <= Extra; ++Step)
		{
			if (Index + static_cast<size_t>(Step) >= Text.size())
			{
				bValid = false;
				break;
			}
			const uint8 Next = static_cast<uint8>(Text[Index + static_cast<size_t>(Step)]);
			if ((Next & 0xC0) != 0x80)
			{
				bValid = false;
				break;
			}
			Code = (Code << 6) | (Next & 0x3F);
		}
		// Besides broken and overlong sequences, this rejects values past the Unicode limit and
		// encoded surrogates, which would otherwise put unpaired halves into the string.
		if (!bValid || Code < Minimum || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF))
		{
			Result.push_back(0xFFFD);
			// Advancing by one byte, not by the announced length, keeps valid text that follows a
			// broken sequence. E2 82 41 gives U+FFFD for E2, another for the stray 82, and then
			// 'A'.
			++Index;
			continue;
		}
		Index += static_cast<size_t>(Extra) + 1;
		if (Code >= 0x10000)
		{
			// Reverses the pairing done in Utf16ToUtf8: U+1F600 leaves 0xF600, whose top ten bits
			// are 0x3D and low ten 0x200, giving D83D DE00.
			Code -= 0x10000;
			Result.push_back(static_cast<TCHAR>(0xD800 + (Code >> 10)));
			Result.push_back(static_cast<TCHAR>(0xDC00 + (Code & 0x3FF)));
		}
		else
		{
			Result.push_back(static_cast<TCHAR>(Code));
		}
	}
	return Result;
}

FString::FString(const TCHAR* Text)
{
	// A std::u16string must not be assigned from a null pointer, so null leaves the default empty
	// string. Many functions below depend on this to accept null text.
	if (Text)
	{
		Data = Text;
	}
}

// Copies exactly Count units without looking for a terminator, so zeros inside the range are kept
// and the caller must supply that many readable units. A null pointer or a Count of zero or less
// gives an empty string.
FString::FString(const TCHAR* Text, int32 Count)
{
	if (Text && Count > 0)
	{
		Data.assign(Text, static_cast<size_t>(Count));
	}
}

FString::FString(const ANSICHAR* Utf8Text)
{
	if (Utf8Text)
	{
		Data = Utf8ToUtf16(Utf8Text);
	}
}

FString::FString(std::string_view Utf8Text) : Data(Utf8ToUtf16(Utf8Text)) {}

FString FString::FromUtf8(std::string_view Utf8Text)
{
	return FString(Utf8Text);
}

std::string FString::ToUtf8() const
{
	return Utf16ToUtf8(Data);
}

FString& FString::operator+=(const FString& Other)
{
	Data += Other.Data;
	return *this;
}

FString& FString::operator+=(const TCHAR* Other)
{
	if (Other)
	{
		Data += Other;
	}
	return *this;
}

FString& FString::operator+=(TCHAR Character)
{
	Data.push_back(Character);
	return *this;
}

void FString::AppendInt(int32 Value)
{
	*this += FromInt(Value);
}

FString operator+(const FString& A, const FString& B)
{
	FString Result(A);
	Result += B;
	return Result;
}

FString operator+(const FString& A, const TCHAR* B)
{
	FString Result(A);
	Result += B;
	return Result;
}

FString operator+(const TCHAR* A, const FString& B)
{
	FString Result(A);
	Result += B;
	return Result;
}

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	if (SearchCase == ESearchCase::CaseSensitive)
	{
		return Data == Other.Data;
	}
	// The length test comes first because UnitsEqual reads the same number of units from both
	// sides.
	return Data.size() == Other.Data.size() && UnitsEqual(Data.data(), Other.Data.data(), Data.size(), SearchCase);
}

bool FString::EqualsText(const TCHAR* Other, ESearchCase::Type SearchCase) const
{
	// Building a view from a null pointer is undefined, so null becomes an empty view and compares
	// equal to an empty string.
	const std::u16string_view OtherView = Other ? std::u16string_view(Other) : std::u16string_view();
	return Data.size() == OtherView.size() && UnitsEqual(Data.data(), OtherView.data(), Data.size(), SearchCase);
}

// Orders by the first differing unit, then by length, so "ab" comes before "abc". Folding to lower
// case affects where punctuation lands: '_' (0x5F) sorts after 'A' (0x41) when case matters, but
// before it when case is ignored, because 'A' is then compared as 0x61.
int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	const size_t Common = std::min(Data.size(), Other.Data.size());
	for (size_t Index = 0; Index < Common; ++Index)
	{
		const TCHAR A = FoldCase(Data[Index], SearchCase);
		const TCHAR B = FoldCase(Other.Data[Index], SearchCase);
		if (A != B)
		{
			return A < B ? -1 : 1;
		}
	}
	if (Data.size() == Other.Data.size())
	{
		return 0;
	}
	return Data.size() < Other.Data.size() ? -1 : 1;
}

// Returns the index of the match or INDEX_NONE. An empty SubStr matches at the first position
// tried, so callers that loop on the result, such as ReplaceInline and ParseIntoArray, must
// exclude it beforehand or they would never advance.
int32 FString::Find(const FString& SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir, int32 StartPosition) const
{
	const int32 SubLen = SubStr.Len();
	const int32 MyLen = Len();
	if (SubLen > MyLen)
	{
		return INDEX_NONE;
	}
	if (SearchDir == ESearchDir::FromStart)
	{
		// Negative starts are raised to zero. A start beyond the last possible match fails the
		// loop condition at once and gives INDEX_NONE.
		const int32 First = StartPosition == INDEX_NONE ? 0 : std::max(0, StartPosition);
		for (int32 Index = First; Index + SubLen <= MyLen; ++Index)
		{
			if (UnitsEqual(Data.data() + Index, SubStr.Data.data(), static_cast<size_t>(SubLen), SearchCase))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	// From the end, StartPosition is the position the match must start before.
	int32 Last = MyLen - SubLen;
	if (StartPosition != INDEX_NONE)
	{
		// Subtracting SubLen makes the whole match end at or before StartPosition. Searching
		// "a/b/c" for "/" from the end finds index 3; with StartPosition 3, Last becomes min(4, 2)
		// = 2 and the search finds index 1. A negative Last skips the loop.
		Last = std::min(Last, StartPosition - SubLen);
	}
	for (int32 Index = Last; Index >= 0; --Index)
	{
		if (UnitsEqual(Data.data() + Index, SubStr.Data.data(), static_cast<size_t>(SubLen), SearchCase))
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

// Compares units exactly, with no case option, whereas Find ignores case by default. OutIndex is
// written even on failure, when it holds INDEX_NONE.
bool FString::FindChar(TCHAR Character, int32& OutIndex) const
{
	const size_t Position = Data.find(Character);
	OutIndex = Position == std::u16string::npos ? INDEX_NONE : static_cast<int32>(Position);
	return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(TCHAR Character, int32& OutIndex) const
{
	const size_t Position = Data.rfind(Character);
	OutIndex = Position == std::u16string::npos ? INDEX_NONE : static_cast<int32>(Position);
	return OutIndex != INDEX_NONE;
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
	return Prefix.Data.size() <= Data.size() && UnitsEqual(Data.data(), Prefix.Data.data(), Prefix.Data.size(), SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
	return Suffix.Data.size() <= Data.size() &&
		   UnitsEqual(Data.data() + (Data.size() - Suffix.Data.size()), Suffix.Data.data(), Suffix.Data.size(), SearchCase);
}

bool FString::RemoveFromStart(const FString& Prefix, ESearchCase::Type SearchCase)
{
	// StartsWith accepts an empty prefix, so it is excluded here to make true mean that text was
	// actually removed.
	if (Prefix.IsEmpty() || !StartsWith(Prefix, SearchCase))
	{
		return false;
	}
	Data.erase(0, Prefix.Data.size());
	return true;
}

bool FString::RemoveFromEnd(const FString& Suffix, ESearchCase::Type SearchCase)
{
	// The empty suffix is excluded for the same reason as in RemoveFromStart.
	if (Suffix.IsEmpty() || !EndsWith(Suffix, SearchCase))
	{
		return false;
	}
	Data.erase(Data.size() - Suffix.Data.size());
	return true;
}

FString FString::ToLower() const
{
	FString Result(*this);
	Result.ToLowerInline();
	return Result;
}

FString FString::ToUpper() const
{
	FString Result(*this);
	Result.ToUpperInline();
	return Result;
}

void FString::ToLowerInline()
{
	for (TCHAR& C : Data)
	{
		C = FChar::ToLower(C);
	}
}

void FString::ToUpperInline()
{
	for (TCHAR& C : Data)
	{
		C = FChar::ToUpper(C);
	}
}

FString FString::TrimStart() const
{
	size_t First = 0;
	while (First < Data.size() && FChar::IsWhitespace(Data[First]))
	{
		++First;
	}
	// For text that is all whitespace, First equals the length, which substr accepts as a start
	// and answers with an empty string.
	return FString(Data.substr(First));
}

FString FString::TrimEnd() const
{
	size_t End = Data.size();
	while (End > 0 && FChar::IsWhitespace(Data[End - 1]))
	{
		--End;
	}
	return FString(Data.substr(0, End));
}

FString FString::TrimStartAndEnd() const
{
	return TrimStart().TrimEnd();
}

FString FString::TrimQuotes(bool* bQuotesRemoved) const
{
	// The length test stops a single quote character from counting as both the opening and the
	// closing one. One pair is removed per call, so doubly quoted text keeps its inner pair.
	const bool bQuoted = Data.size() >= 2 && Data.front() == u'"' && Data.back() == u'"';
	if (bQuotesRemoved)
	{
		*bQuotesRemoved = bQuoted;
	}
	return bQuoted ? FString(Data.substr(1, Data.size() - 2)) : *this;
}

FString FString::Left(int32 Count) const
{
	return FString(Data.substr(0, static_cast<size_t>(std::clamp(Count, 0, Len()))));
}

// Drops Count units from the end: LeftChop(2) on "abcde" is Left(3), "abc". Count is clamped
// before the subtraction, so a negative value drops nothing and a large one drops everything.
FString FString::LeftChop(int32 Count) const
{
	return Left(Len() - std::clamp(Count, 0, Len()));
}

FString FString::Right(int32 Count) const
{
	const int32 Kept = std::clamp(Count, 0, Len());
	return FString(Data.substr(static_cast<size_t>(Len() - Kept)));
}

// Mirror of LeftChop, dropping units from the front: RightChop(2) on "abcde" is Right(3), "cde".
FString FString::RightChop(int32 Count) const
{
	return Right(Len() - std::clamp(Count, 0, Len()));
}

FString FString::Mid(int32 Start, int32 Count) const
{
	if (Count <= 0)
	{
		return FString();
	}
	// The sum is done in 64 bits because the default Count is INT32_MAX and adding any positive
	// Start would overflow an int32. A negative Start uses up part of Count: Mid(-2, 5) on
	// "abcdef" spans 0 to 3 and gives "abc". Begin is the lower bound for End, so a Start past the
	// end gives an empty result, not a negative length.
	const int64 Begin = std::clamp<int64>(Start, 0, Len());
	const int64 End = std::clamp<int64>(static_cast<int64>(Start) + Count, Begin, Len());
	return FString(Data.substr(static_cast<size_t>(Begin), static_cast<size_t>(End - Begin)));
}

bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
	if (InS.IsEmpty())
	{
		return false;
	}
	const int32 Position = Find(InS, SearchCase, SearchDir);
	if (Position == INDEX_NONE)
	{
		return false;
	}
	// Both halves are copied before either output is written, so LeftS or RightS may point at this
	// very string.
	const FString Before = Left(Position);
	const FString After = Mid(Position + InS.Len());
	if (LeftS)
	{
		*LeftS = Before;
	}
	if (RightS)
	{
		*RightS = After;
	}
	return true;
}

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type SearchCase) const
{
	FString Result(*this);
	Result.ReplaceInline(From, To, SearchCase);
	return Result;
}

// Returns the number of replacements. Matches are taken left to right without overlap, and the
// inserted text is never searched again, so To may contain From. Replacing "aa" with "b" in "aaa"
// gives "ba" and returns 1.
int32 FString::ReplaceInline(const FString& From, const FString& To, ESearchCase::Type SearchCase)
{
	if (From.IsEmpty() || IsEmpty())
	{
		return 0;
	}
	std::u16string Result;
	int32 Replaced = 0;
	int32 Cursor = 0;
	for (;;)
	{
		const int32 Position = Find(From, SearchCase, ESearchDir::FromStart, Cursor);
		if (Position == INDEX_NONE)
		{
			break;
		}
		Result.append(Data, static_cast<size_t>(Cursor), static_cast<size_t>(Position - Cursor));
		Result += To.Data;
		Cursor = Position + From.Len();
		++Replaced;
	}
	// Data stays untouched until the scan is over, since Find keeps reading it and From or To may
	// be this string itself. With no match, the string is left as it was and no tail is copied.
	if (Replaced > 0)
	{
		Result.append(Data, static_cast<size_t>(Cursor), std::u16string::npos);
		Data = std::move(Result);
	}
	return Replaced;
}

// Cuts at each exact, case-sensitive occurrence of Delimiter and returns the number of pieces
// stored. "a,,b" gives three pieces, or two with bCullEmpty. Without culling, a trailing delimiter
// adds a final empty piece and empty text gives one empty piece.
int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	OutArray.Reset();
	const FString Separator(Delimiter);
	// Null or empty delimiters can't cut anything and would stall the loop below, so the text is
	// returned as a single piece.
	if (Separator.IsEmpty())
	{
		if (!bCullEmpty || !IsEmpty())
		{
			OutArray.Add(*this);
		}
		return OutArray.Num();
	}
	int32 Cursor = 0;
	for (;;)
	{
		const int32 Position = Find(Separator, ESearchCase::CaseSensitive, ESearchDir::FromStart, Cursor);
		const int32 End = Position == INDEX_NONE ? Len() : Position;
		FString Piece = Mid(Cursor, End - Cursor);
		if (!bCullEmpty || !Piece.IsEmpty())
		{
			OutArray.Add(std::move(Piece));
		}
		if (Position == INDEX_NONE)
		{
			break;
		}
		Cursor = Position + Separator.Len();
	}
	return OutArray.Num();
}

int32 FString::ParseIntoArrayLines(TArray<FString>& OutArray, bool bCullEmpty) const
{
	// The two-unit ending has to be unified first. Replacing lone "\r" earlier would turn "\r\n"
	// into two line breaks and add an empty line whenever bCullEmpty is false.
	FString Unified = Replace(TEXT("\r\n"), TEXT("\n"), ESearchCase::CaseSensitive);
	Unified.ReplaceInline(TEXT("\r"), TEXT("\n"), ESearchCase::CaseSensitive);
	return Unified.ParseIntoArray(OutArray, TEXT("\n"), bCullEmpty);
}

FString FString::Reverse() const
{
	return FString(std::u16string(Data.rbegin(), Data.rend()));
}

bool FString::IsNumeric() const
{
	return FCString::IsNumeric(**this);
}

// Tries the known words, then falls back to a leading integer, so "2" and "1abc" are true while
// "abc", "0.5" and empty text are false. LexTryParseString for bool accepts the same words but
// rejects text that is not wholly an integer.
bool FString::ToBool() const
{
	const FString Trimmed = TrimStartAndEnd();
	for (const TCHAR* Word : {u"true", u"yes", u"on"})
	{
		if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	for (const TCHAR* Word : {u"false", u"no", u"off"})
	{
		if (Trimmed.Equals(Word, ESearchCase::IgnoreCase))
		{
			return false;
		}
	}
	return FCString::Atoi(*Trimmed) != 0;
}

FString FString::FromInt(int32 Value)
{
	return Narrow(std::to_string(Value));
}

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
	// NaN and infinity print without a decimal point, which the trimming below needs, so they are
	// answered first.
	if (std::isnan(Value))
	{
		return FString(TEXT("nan"));
	}
	if (std::isinf(Value))
	{
		return FString(Value < 0 ? TEXT("-inf") : TEXT("inf"));
	}
	// Six fractional digits as %f gives them, then trailing zeros dropped down to the minimum.
	std::vector<char> Buffer(static_cast<size_t>(std::snprintf(nullptr, 0, "%f", Value)) + 1);
	std::snprintf(Buffer.data(), Buffer.size(), "%f", Value);
	std::string Text = Buffer.data();
	const size_t Dot = Text.find('.');
	// Length up to and including the required digits. For 0.5 the text is "0.500000" with the dot
	// at 1; a minimum of 1 makes Keep 3 and leaves "0.5". A minimum above six adds no zeros,
	// because the loop only removes characters.
	const size_t Keep = Dot + 1 + static_cast<size_t>(std::max(0, MinFractionalDigits));
	while (Text.size() > Keep && Text.back() == '0')
	{
		Text.pop_back();
	}
	// With a minimum of zero, "3.000000" is trimmed to "3." and the bare dot goes too, leaving
	// "3".
	if (Text.back() == '.')
	{
		Text.pop_back();
	}
	// Small negative values can round to zero: -0.0000001 prints as "-0.000000", is trimmed to
	// "-0.0" and comes out as "0.0".
	if (Text == "-0" || Text == "-0.0")
	{
		Text.erase(0, 1);
	}
	return Narrow(Text);
}

// Separators go between parts, not after the last one. Appending a null Separator adds nothing, so
// the parts then simply run together.
FString FString::Join(const TArray<FString>& Parts, const TCHAR* Separator)
{
	FString Result;
	for (int32 Index = 0; Index < Parts.Num(); ++Index)
	{
		if (Index > 0)
		{
			Result += Separator;
		}
		Result += Parts[Index];
	}
	return Result;
}

// Expands Format, which must not be null; Printf checks that before calling. Printf also packs a
// dummy first argument so that its array is never empty, and passes Args pointing just past it.
FString FString::FormatArgs(const TCHAR* Format, const FFormatArg* Args, size_t ArgCount)
{
	using EKind = FFormatArg::EKind;
	FString Result;
	size_t NextArg = 0;
	const auto TakeArg = [&]() -> const FFormatArg* { return NextArg < ArgCount ? &Args[NextArg++] : nullptr; };

	// Each branch must leave Cursor on the last unit of what it consumed, because the loop header
	// steps past it.
	for (const TCHAR* Cursor = Format; *Cursor; ++Cursor)
	{
		if (*Cursor != u'%')
		{
			Result.Data.push_back(*Cursor);
			continue;
		}
		const TCHAR* SpecStart = Cursor;
		++Cursor;
		if (*Cursor == u'%')
		{
			Result.Data.push_back(u'%');
			continue;
		}
		std::string Spec = "%";
		while (*Cursor == u'-' || *Cursor == u'+' || *Cursor == u' ' || *Cursor == u'#' || *Cursor == u'0')
		{
			Spec.push_back(static_cast<char>(*Cursor++));
		}
		int32 Width = -1;
		if (*Cursor == u'*')
		{
			const FFormatArg* WidthArg = TakeArg();
			// A '*' takes its value from the argument list before the converted value is taken, so
			// in "%*d" the width comes first, as in C.
			Width = WidthArg ? static_cast<int32>(WidthArg->SignedValue) : 0;
			++Cursor;
		}
		else
		{
			while (FChar::IsDigit(*Cursor))
			{
				Width = std::max(Width, 0) * 10 + (*Cursor++ - u'0');
			}
		}
		int32 Precision = -1;
		if (*Cursor == u'.')
		{
			++Cursor;
			Precision = 0;
			if (*Cursor == u'*')
			{
				const FFormatArg* PrecisionArg = TakeArg();
				Precision = PrecisionArg ? static_cast<int32>(PrecisionArg->SignedValue) : 0;
				++Cursor;
			}
			while (FChar::IsDigit(*Cursor))
			{
				Precision = Precision * 10 + (*Cursor++ - u'0');
			}
		}
		int32 LongCount = 0;
		while (*Cursor == u'l' || *Cursor == u'h' || *Cursor == u'z' || *Cursor == u'j' || *Cursor == u'I')
		{
			// Any one of these modifiers selects the full 64-bit value, so %ld and %lld behave
			// alike on every platform. An 'h' is accepted but has no effect.
			if (*Cursor == u'l' || *Cursor == u'z' || *Cursor == u'j')
			{
				++LongCount;
			}
			if (*Cursor == u'I' && Cursor[1] == u'6' && Cursor[2] == u'4')
			{
				LongCount = 2;
				// Skips the "64" of an I64 modifier; the shared increment below then passes the
				// final unit.
				Cursor += 2;
			}
			++Cursor;
		}
		const TCHAR Conversion = *Cursor;
		// The format ended inside a specification, so its text is written out as it stands.
		// Leaving the loop here matters, since another increment would step past the terminator.
		if (Conversion == 0)
		{
			Result += FString(SpecStart);
			break;
		}
		if (Width >= 0)
		{
			Spec += std::to_string(Width);
		}
		if (Precision >= 0)
		{
			Spec += "." + std::to_string(Precision);
		}
		const FFormatArg* Arg = TakeArg();
		// Stands in when the arguments run out. Its default fields make a number print as zero and
		// %s print "(null)".
		const FFormatArg Missing;
		if (!Arg)
		{
			Arg = &Missing;
		}
		char Buffer[512];
		switch (Conversion)
		{
		case u'd':
		case u'i':
		{
			const int64 Value = Arg->Kind == EKind::Float ? static_cast<int64>(Arg->FloatValue) : Arg->SignedValue;
			// Without a length modifier the argument is an int, as in C.
			const long long Shown = LongCount == 0 ? static_cast<long long>(static_cast<int32>(Value)) : static_cast<long long>(Value);
			// The user's own length modifiers never enter Spec. "lld" is appended here instead, to
			// match the long long that is actually passed. A 64-bit argument of 4294967301 shown
			// with plain %d has been cut to its low 32 bits and prints 5.
			std::snprintf(Buffer, sizeof(Buffer), (Spec + "lld").c_str(), Shown);
			Result += Narrow(Buffer);
			break;
		}
		case u'u':
		case u'x':
		case u'X':
		case u'o':
		{
			// Signed arguments were also stored sign-extended in UnsignedValue. An int of -1
			// therefore prints as 4294967295 with %u, after the cut to 32 bits, and as
			// 18446744073709551615 with %llu.
			const uint64 Value = Arg->Kind == EKind::Float ? static_cast<uint64>(Arg->FloatValue) : Arg->UnsignedValue;
			const unsigned long long Shown =
				LongCount == 0 ? static_cast<unsigned long long>(static_cast<uint32>(Value)) : static_cast<unsigned long long>(Value);
			std::snprintf(Buffer, sizeof(Buffer), (Spec + "ll" + static_cast<char>(Conversion)).c_str(), Shown);
			Result += Narrow(Buffer);
			break;
		}
		case u'f':
		case u'F':
		case u'e':
		case u'E':
		case u'g':
		case u'G':
		{
			const double Value = Arg->Kind == EKind::Float    ? Arg->FloatValue
								 : Arg->Kind == EKind::Signed ? static_cast<double>(Arg->SignedValue)
															  : static_cast<double>(Arg->UnsignedValue);
			// The first call only measures. A fixed buffer would not do, since %f writes out every
			// integer digit and 1e300 alone has over 300 of them.
			std::vector<char> Wide(static_cast<size_t>(std::snprintf(nullptr, 0, (Spec + static_cast<char>(Conversion)).c_str(), Value)) + 1);
			std::snprintf(Wide.data(), Wide.size(), (Spec + static_cast<char>(Conversion)).c_str(), Value);
			Result += Narrow(Wide.data());
			break;
		}
		case u'c':
		{
			// Padding is done by hand because snprintf works on narrow chars and could not carry a
			// UTF-16 unit.
			const TCHAR Character = static_cast<TCHAR>(Arg->UnsignedValue);
			const int32 Pad = std::max(0, Width - 1);
			// Width and Precision enter Spec only when they are not negative, so a '-' found there
			// can only be the left-align flag.
			const bool bLeft = Spec.find('-') != std::string::npos;
			if (!bLeft)
			{
				Result.Data.append(static_cast<size_t>(Pad), u' ');
			}
			Result.Data.push_back(Character);
			if (bLeft)
			{
				Result.Data.append(static_cast<size_t>(Pad), u' ');
			}
			break;
		}
		case u's':
		{
			// Arguments that are not text, and null text pointers, print as "(null)" and are then
			// cut and padded like any other string.
			std::u16string Text = Arg->Kind == EKind::Text && Arg->TextValue ? std::u16string(Arg->TextValue) : std::u16string(u"(null)");
			if (Precision >= 0 && static_cast<size_t>(Precision) < Text.size())
			{
				Text.resize(static_cast<size_t>(Precision));
			}
			// Width and precision count UTF-16 units. "%-5.2s" with "abc" first cuts the text to
			// "ab", then adds three spaces after it.
			const int32 Pad = std::max(0, Width - static_cast<int32>(Text.size()));
			const bool bLeft = Spec.find('-') != std::string::npos;
			if (!bLeft)
			{
				Result.Data.append(static_cast<size_t>(Pad), u' ');
			}
			Result.Data += Text;
			if (bLeft)
			{
				Result.Data.append(static_cast<size_t>(Pad), u' ');
			}
			break;
		}
		case u'p':
			std::snprintf(Buffer, sizeof(Buffer), "0x%llx", static_cast<unsigned long long>(Arg->PointerValue));
			Result += Narrow(Buffer);
			break;
		default:
			// Unknown conversions are shown as written so a bad format is visible in the output.
			Result += FString(SpecStart, static_cast<int32>(Cursor - SpecStart + 1));
			--NextArg;
			break;
		}
	}
	return Result;
}

uint32 GetTypeHash(const FString& Text)
{
	// FNV-1a over case-folded units, consistent with case-insensitive equality.
	uint32 Hash = 2166136261u;
	for (TCHAR C : Text.GetStd())
	{
		// The folding must stay the same as in operator==, or equal keys could land in different
		// buckets. Each step mixes a whole 16-bit unit, so the values don't match a byte-wise
		// FNV-1a of the same text.
		Hash = (Hash ^ static_cast<uint32>(FChar::ToLower(C))) * 16777619u;
	}
	return Hash;
}

FString LexToString(int32 Value) { return Narrow(std::to_string(Value)); }
FString LexToString(uint32 Value) { return Narrow(std::to_string(Value)); }
FString LexToString(int64 Value) { return Narrow(std::to_string(Value)); }
FString LexToString(uint64 Value) { return Narrow(std::to_string(Value)); }
// Widening to double does not expose float noise, because six digits are kept: 0.1f prints as
// "0.1".
FString LexToString(float Value) { return FString::SanitizeFloat(Value); }
FString LexToString(double Value) { return FString::SanitizeFloat(Value); }
FString LexToString(bool Value) { return FString(Value ? TEXT("true") : TEXT("false")); }
FString LexToString(const FString& Value) { return Value; }
FString LexToString(const TCHAR* Value) { return FString(Value); }

namespace
{
// Parses into a 64-bit value and then checks it against IntType, writing OutValue only once every
// test has passed. Numbers are decimal, with an optional sign that may be negative for signed
// types.
template <typename IntType>
bool ParseWholeInteger(IntType& OutValue, const TCHAR* Text)
{
	const std::string Narrowed = TrimmedNarrow(Text);
	if (Narrowed.empty() || Narrowed[0] == '\x01')
	{
		return false;
	}
	char* End = nullptr;
	// The C parsers set errno on overflow but never clear it, so an old error would otherwise make
	// a good number fail.
	errno = 0;
	if constexpr (std::is_signed_v<IntType>)
	{
		const long long Value = std::strtoll(Narrowed.c_str(), &End, 10);
		// Three separate failures are caught: overflow of long long through errno, trailing text
		// such as the "abc" in "12abc" through End, and values too large for the type.
		// "2147483648" passes the first two but exceeds the int32 maximum.
		if (errno != 0 || *End != '\0' || Value < std::numeric_limits<IntType>::min() || Value > std::numeric_limits<IntType>::max())
		{
			return false;
		}
		OutValue = static_cast<IntType>(Value);
	}
	else
	{
		// strtoull accepts a minus sign and negates in unsigned arithmetic, so
		// "-18446744073709551615" would turn into 1 and pass the range test.
		if (Narrowed[0] == '-')
		{
			return false;
		}
		const unsigned long long Value = std::strtoull(Narrowed.c_str(), &End, 10);
		if (errno != 0 || *End != '\0' || Value > std::numeric_limits<IntType>::max())
		{
			return false;
		}
		OutValue = static_cast<IntType>(Value);
	}
	return true;
}

bool ParseWholeDouble(double& OutValue, const TCHAR* Text)
{
	const std::string Narrowed = TrimmedNarrow(Text);
	if (Narrowed.empty() || Narrowed[0] == '\x01')
	{
		return false;
	}
	char* End = nullptr;
	const double Value = std::strtod(Narrowed.c_str(), &End);
	// A single trailing 'f' is allowed, so "1.5f" parses as 1.5. The forms "inf" and "nan" that
	// SanitizeFloat writes are understood by strtod and can be read back.
	if (*End != '\0' && !(End[0] == 'f' && End[1] == '\0'))
	{
		return false;
	}
	OutValue = Value;
	return true;
}
} // namespace

bool LexTryParseString(int32& OutValue, const TCHAR* Text) { return ParseWholeInteger(OutValue, Text); }
bool LexTryParseString(int64& OutValue, const TCHAR* Text) { return ParseWholeInteger(OutValue, Text); }
bool LexTryParseString(uint32& OutValue, const TCHAR* Text) { return ParseWholeInteger(OutValue, Text); }

bool LexTryParseString(double& OutValue, const TCHAR* Text)
{
	return ParseWholeDouble(OutValue, Text);
}

bool LexTryParseString(float& OutValue, const TCHAR* Text)
{
	// Parsing into a local keeps OutValue unchanged on failure.
	double Value = 0.0;
	if (!ParseWholeDouble(Value, Text))
	{
		return false;
	}
	OutValue = static_cast<float>(Value);
	return true;
}

bool LexTryParseString(bool& OutValue, const TCHAR* Text)
{
	const FString Trimmed = FString(Text).TrimStartAndEnd();
	int32 Number = 0;
	if (Trimmed.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Trimmed.Equals(TEXT("yes"), ESearchCase::IgnoreCase) ||
		Trimmed.Equals(TEXT("on"), ESearchCase::IgnoreCase))
	{
		OutValue = true;
		return true;
	}
	if (Trimmed.Equals(TEXT("false"), ESearchCase::IgnoreCase) || Trimmed.Equals(TEXT("no"), ESearchCase::IgnoreCase) ||
		Trimmed.Equals(TEXT("off"), ESearchCase::IgnoreCase))
	{
		OutValue = false;
		return true;
	}
	// Numbers must be whole integers here: "2" is true, while "1.5" and "1abc" fail and leave
	// OutValue alone. Empty or null text fails as well.
	if (LexTryParseString(Number, *Trimmed))
	{
		OutValue = Number != 0;
		return true;
	}
	return false;
}

void LexFromString(int32& OutValue, const TCHAR* Text) { OutValue = FCString::Atoi(Text); }
void LexFromString(int64& OutValue, const TCHAR* Text) { OutValue = FCString::Atoi64(Text); }
// Reading through 64 bits keeps the upper half of the uint32 range, which an int32 can't hold:
// "4294967295" survives intact. Negative input wraps, so "-1" gives the same value.
void LexFromString(uint32& OutValue, const TCHAR* Text) { OutValue = static_cast<uint32>(FCString::Atoi64(Text)); }
void LexFromString(float& OutValue, const TCHAR* Text) { OutValue = FCString::Atof(Text); }
void LexFromString(double& OutValue, const TCHAR* Text) { OutValue = FCString::Atod(Text); }
void LexFromString(bool& OutValue, const TCHAR* Text) { OutValue = FString(Text).ToBool(); }
void LexFromString(FString& OutValue, const TCHAR* Text) { OutValue = FString(Text); }

int32 FCString::Strlen(const TCHAR* Text)
{
	return Text ? static_cast<int32>(std::char_traits<TCHAR>::length(Text)) : 0;
}

// Null is treated as empty text, so it compares equal to "". Results are exactly -1, 0 or 1.
int32 FCString::Strcmp(const TCHAR* A, const TCHAR* B)
{
	return FString(A).Compare(FString(B), ESearchCase::CaseSensitive);
}

int32 FCString::Stricmp(const TCHAR* A, const TCHAR* B)
{
	return FString(A).Compare(FString(B), ESearchCase::IgnoreCase);
}

// Left clamps Count, so strings shorter than Count are compared whole, and a Count of zero or less
// makes any two strings equal.
int32 FCString::Strnicmp(const TCHAR* A, const TCHAR* B, int32 Count)
{
	return FString(A).Left(Count).Compare(FString(B).Left(Count), ESearchCase::IgnoreCase);
}

int32 FCString::Atoi(const TCHAR* Text)
{
	return static_cast<int32>(std::strtol(NumberPrefix(Text).c_str(), nullptr, 10));
}

int64 FCString::Atoi64(const TCHAR* Text)
{
	return std::strtoll(NumberPrefix(Text).c_str(), nullptr, 10);
}

float FCString::Atof(const TCHAR* Text)
{
	return static_cast<float>(Atod(Text));
}

double FCString::Atod(const TCHAR* Text)
{
	return std::strtod(NumberPrefix(Text).c_str(), nullptr);
}

// Base is passed to strtol. When End is given, it receives the position in Text where parsing
// stopped, or Text itself if no number was found.
int32 FCString::Strtoi(const TCHAR* Text, TCHAR** End, int32 Base)
{
	const std::string Narrowed = NumberPrefix(Text);
	char* NarrowEnd = nullptr;
	const long Value = std::strtol(Narrowed.c_str(), &NarrowEnd, Base);
	if (End)
	{
		*End = const_cast<TCHAR*>(Text) + (NarrowEnd - Narrowed.c_str());
	}
	return static_cast<int32>(Value);
}

// Accepts one leading sign, at most one dot and at least one digit: "-5", ".5" and "5." pass,
// while "-", ".", "1e5" and text with spaces fail. This is a test of form and does not check that
// the value fits a type.
bool FCString::IsNumeric(const TCHAR* Text)
{
	if (!Text || !*Text)
	{
		return false;
	}
	if (*Text == u'-' || *Text == u'+')
	{
		++Text;
	}
	bool bHasDot = false;
	bool bHasDigit = false;
	for (; *Text; ++Text)
	{
		if (*Text == u'.')
		{
			if (bHasDot)
			{
				return false;
			}
			bHasDot = true;
		}
		else if (FChar::IsDigit(*Text))
		{
			bHasDigit = true;
		}
		else
		{
			return false;
		}
	}
	return bHasDigit;
}

FTCHARToUTF8::FTCHARToUTF8(const TCHAR* Text) : Converted(Text ? Utf16ToUtf8(Text) : std::string()) {}

// A negative Count means zero-terminated text. Otherwise exactly Count bytes are decoded, so the
// input needs no terminator and may contain zero bytes.
FUTF8ToTCHAR::FUTF8ToTCHAR(const char* Text, int32 Count)
	: Converted(Text ? Utf8ToUtf16(Count < 0 ? std::string_view(Text) : std::string_view(Text, static_cast<size_t>(Count))) : std::u16string())
{
}

bool FString::MatchesWildcard(const FString& Wildcard, ESearchCase::Type SearchCase) const
{
	const auto Same = [SearchCase](TCHAR A, TCHAR B)
	{ return SearchCase == ESearchCase::CaseSensitive ? A == B : FChar::ToLower(A) == FChar::ToLower(B); };
	const TCHAR* Name = **this;
	const TCHAR* Pattern = *Wildcard;
	// After a star, a mismatch goes back to just past it and lets the star take one more character.
	const TCHAR* StarPattern = nullptr;
	const TCHAR* StarName = nullptr;
	while (*Name)
	{
		// The star is tested before literal comparison, so '*' in the pattern is always a
		// wildcard, even when the name contains one at that place.
		if (*Pattern == u'*')
		{
			StarPattern = ++Pattern;
			StarName = Name;
		}
		else if (*Pattern == u'?' || (*Pattern && Same(*Pattern, *Name)))
		{
			++Pattern;
			++Name;
		}
		else if (StarPattern)
		{
			// Matching "abbc" against "a*bc", the star first covers nothing, 'b' matches and 'c'
			// fails on the second 'b'. The pattern returns to "bc", the star takes one 'b', and
			// the rest matches. Remembering the latest star is enough, since extending an earlier
			// one could not allow a match that this one rules out.
			Pattern = StarPattern;
			Name = ++StarName;
		}
		else
		{
			return false;
		}
	}
	// The name is used up, so what remains of the pattern may be stars alone, each matching
	// nothing. Any other unit left over means the pattern wanted more text.
	while (*Pattern == u'*')
	{
		++Pattern;
	}
	return *Pattern == 0;
}
