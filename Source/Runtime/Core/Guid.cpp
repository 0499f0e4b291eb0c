/*
 * Creates, prints and reads 128-bit identifiers held as four 32-bit words. Parse picks a layout
 * from the text's length and hands over to ParseExact, which makes sure the length fits before the
 * digits are read. ParseDigits and ParseHyphenated gather the words through ReadHex into a local
 * value and assign it last, which is how a failed parse leaves the caller's GUID untouched.
 */
#include "Core/Guid.h"

#include "Core/TypeHash.h"

#include <openssl/rand.h>

#include <charconv>

namespace
{
// Reads Count hexadecimal digits of Text starting at Start; false when any of them is not one.
bool ReadHex(const FString& Text, int32 Start, int32 Count, uint32& OutValue)
{
	// Room for the digits of one 32-bit word, so Count must not exceed 8.
	char Narrow[8];
	for (int32 Offset = 0; Offset < Count; ++Offset)
	{
		const TCHAR Character = Text[Start + Offset];
		// Tested before narrowing, because the cast could turn a wide character into a digit:
		// 0x0141 would become 0x41, the letter A.
		if (Character > 0x7F)
		{
			return false;
		}
		Narrow[Offset] = static_cast<char>(Character);
	}
	const auto [End, Error] = std::from_chars(Narrow, Narrow + Count, OutValue, 16);
	// from_chars stops without an error at the first non-digit, so the end test is what refuses
	// 12G4 after 0x12 has been read.
	return Error == std::errc() && End == Narrow + Count;
}

bool ParseDigits(const FString& Text, FGuid& OutGuid)
{
	FGuid Parsed;
	if (Text.Len() != 32 || !ReadHex(Text, 0, 8, Parsed.A) || !ReadHex(Text, 8, 8, Parsed.B) || !ReadHex(Text, 16, 8, Parsed.C) ||
		!ReadHex(Text, 24, 8, Parsed.D))
	{
		return false;
	}
	OutGuid = Parsed;
	return true;
}

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" starting at Start.
bool ParseHyphenated(const FString& Text, int32 Start, FGuid& OutGuid)
{
	for (const int32 Hyphen : {8, 13, 18, 23})
	{
		if (Text[Start + Hyphen] != u'-')
		{
			return false;
		}
	}
	// Hyphens cut B and C in half, while C's low half and D run together as the last group of 12
	// digits.
	uint32 BHigh = 0, BLow = 0, CHigh = 0, CLow = 0;
	FGuid Parsed;
	if (!ReadHex(Text, Start, 8, Parsed.A) || !ReadHex(Text, Start + 9, 4, BHigh) || !ReadHex(Text, Start + 14, 4, BLow) ||
		!ReadHex(Text, Start + 19, 4, CHigh) || !ReadHex(Text, Start + 24, 4, CLow) || !ReadHex(Text, Start + 28, 8, Parsed.D))
	{
		return false;
	}
	// Groups 1234 and 5678 join to 0x12345678.
	Parsed.B = (BHigh << 16) | BLow;
	Parsed.C = (CHigh << 16) | CLow;
	OutGuid = Parsed;
	return true;
}
} // namespace

FGuid FGuid::NewGuid()
{
	uint32 Words[4];
	const int bFilled = RAND_bytes(reinterpret_cast<unsigned char*>(Words), sizeof(Words));
	check(bFilled == 1);
	FGuid Guid(Words[0], Words[1], Words[2], Words[3]);
	// Version 4 and the RFC 4122 variant, placed where the hyphenated form shows them.
	Guid.B = (Guid.B & 0xFFFF0FFFu) | 0x00004000u;
	// The top two bits become 10, so the fourth group starts with 8, 9, A or B: 0xF1234567 turns
	// into 0xB1234567. The bits forced on here and in B also rule out an all-zero result.
	Guid.C = (Guid.C & 0x3FFFFFFFu) | 0x80000000u;
	return Guid;
}

FString FGuid::ToString(EGuidFormats Format) const
{
	// Zero padding fixes the lengths at 32, 36 or 38, which Parse needs to tell the layouts apart.
	switch (Format)
	{
	case EGuidFormats::DigitsLower:
		return FString::Printf(TEXT("%08x%08x%08x%08x"), A, B, C, D);
	case EGuidFormats::DigitsWithHyphens:
		return FString::Printf(TEXT("%08X-%04X-%04X-%04X-%04X%08X"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
	case EGuidFormats::DigitsWithHyphensLower:
		return FString::Printf(TEXT("%08x-%04x-%04x-%04x-%04x%08x"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
	case EGuidFormats::DigitsWithHyphensInBraces:
		return FString::Printf(TEXT("{%08X-%04X-%04X-%04X-%04X%08X}"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
	case EGuidFormats::Digits:
	default:
		return FString::Printf(TEXT("%08X%08X%08X%08X"), A, B, C, D);
	}
}

bool FGuid::Parse(const FString& GuidString, FGuid& OutGuid)
{
	switch (GuidString.Len())
	{
	case 32:
		return ParseExact(GuidString, EGuidFormats::Digits, OutGuid);
	case 36:
		return ParseExact(GuidString, EGuidFormats::DigitsWithHyphens, OutGuid);
	case 38:
		return ParseExact(GuidString, EGuidFormats::DigitsWithHyphensInBraces, OutGuid);
	default:
		return false;
	}
}

bool FGuid::ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid)
{
	switch (Format)
	{
	case EGuidFormats::Digits:
	case EGuidFormats::DigitsLower:
		return ParseDigits(GuidString, OutGuid);
	case EGuidFormats::DigitsWithHyphens:
	case EGuidFormats::DigitsWithHyphensLower:
		// The length test must come first, since ParseHyphenated indexes up to 35 places past
		// Start without checking.
		return GuidString.Len() == 36 && ParseHyphenated(GuidString, 0, OutGuid);
	case EGuidFormats::DigitsWithHyphensInBraces:
		return GuidString.Len() == 38 && GuidString[0] == u'{' && GuidString[37] == u'}' && ParseHyphenated(GuidString, 1, OutGuid);
	default:
		return false;
	}
}

uint32& FGuid::operator[](int32 Index)
{
	check(Index >= 0 && Index < 4);
	return Index == 0 ? A : Index == 1 ? B : Index == 2 ? C : D;
}

const uint32& FGuid::operator[](int32 Index) const
{
	check(Index >= 0 && Index < 4);
	return Index == 0 ? A : Index == 1 ? B : Index == 2 ? C : D;
}

uint32 GetTypeHash(const FGuid& Guid)
{
	return HashCombine(HashCombine(Guid.A, Guid.B), HashCombine(Guid.C, Guid.D));
}

FString LexToString(const FGuid& Guid)
{
	return Guid.ToString();
}
