/*
 * Converts between bytes and Base64 text in two alphabets, the standard one with = padding and the
 * URL-safe one without. Encoding packs three bytes into a 24-bit group and splits it into four
 * 6-bit table indices. Decoding first settles how many characters carry data, then shifts their
 * 6-bit values through an accumulator that releases a byte whenever eight bits are ready. The
 * string overloads work on the UTF-8 form of the text. A failed decode leaves the output as it
 * was.
 */
#include "Core/Base64.h"

#include <string>

namespace
{
const char* Alphabet(EBase64Mode Mode)
{
	return Mode == EBase64Mode::UrlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
										: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

// The 6-bit value of one character of the mode's alphabet, or -1.
int32 SextetOf(TCHAR Character, EBase64Mode Mode)
{
	if (Character >= u'A' && Character <= u'Z')
	{
		return Character - u'A';
	}
	if (Character >= u'a' && Character <= u'z')
	{
		return Character - u'a' + 26;
	}
	if (Character >= u'0' && Character <= u'9')
	{
		return Character - u'0' + 52;
	}
	const bool bUrlSafe = Mode == EBase64Mode::UrlSafe;
	if (Character == (bUrlSafe ? u'-' : u'+'))
	{
		return 62;
	}
	if (Character == (bUrlSafe ? u'_' : u'/'))
	{
		return 63;
	}
	return -1;
}

// Number of data characters (without padding) in Source, or -1 when the padding or length is not canonical.
int32 CountDataCharacters(const FString& Source, EBase64Mode Mode)
{
	const int32 Length = Source.Len();
	if (Mode == EBase64Mode::UrlSafe)
	{
		// One leftover character cannot carry a whole byte.
		return Length % 4 == 1 ? -1 : Length;
	}
	if (Length % 4 != 0)
	{
		return -1;
	}
	int32 Padding = 0;
	// Strips at most two signs: "TQ==" has 2 data characters. A third = stays counted as data, and
	// Decode then refuses it because SextetOf returns -1.
	while (Padding < 2 && Padding < Length && Source[Length - 1 - Padding] == u'=')
	{
		++Padding;
	}
	return Length - Padding;
}
} // namespace

FString FBase64::Encode(const uint8* Source, int32 Length, EBase64Mode Mode)
{
	if (!Source || Length <= 0)
	{
		return FString();
	}
	const char* Table = Alphabet(Mode);
	std::u16string Text;
	Text.reserve(static_cast<size_t>(GetEncodedDataSize(Length, Mode)));
	int32 Index = 0;
	for (; Index + 3 <= Length; Index += 3)
	{
		const uint32 Group = (uint32(Source[Index]) << 16) | (uint32(Source[Index + 1]) << 8) | uint32(Source[Index + 2]);
		Text.push_back(static_cast<TCHAR>(Table[(Group >> 18) & 63]));
		Text.push_back(static_cast<TCHAR>(Table[(Group >> 12) & 63]));
		Text.push_back(static_cast<TCHAR>(Table[(Group >> 6) & 63]));
		Text.push_back(static_cast<TCHAR>(Table[Group & 63]));
	}
	const int32 Remaining = Length - Index;
	if (Remaining > 0)
	{
		// Missing bytes count as zero bits. The single byte 0x4D gives the indices 19 and 16, so
		// "TQ", and Standard mode adds two = to fill the group of four.
		const uint32 Group = (uint32(Source[Index]) << 16) | (Remaining == 2 ? uint32(Source[Index + 1]) << 8 : 0u);
		Text.push_back(static_cast<TCHAR>(Table[(Group >> 18) & 63]));
		Text.push_back(static_cast<TCHAR>(Table[(Group >> 12) & 63]));
		if (Remaining == 2)
		{
			Text.push_back(static_cast<TCHAR>(Table[(Group >> 6) & 63]));
		}
		if (Mode == EBase64Mode::Standard)
		{
			Text.append(static_cast<size_t>(3 - Remaining), u'=');
		}
	}
	return FString(std::move(Text));
}

FString FBase64::Encode(const TArray<uint8>& Source, EBase64Mode Mode)
{
	return Encode(Source.GetData(), Source.Num(), Mode);
}

FString FBase64::Encode(const FString& Source, EBase64Mode Mode)
{
	const std::string Utf8 = Source.ToUtf8();
	return Encode(reinterpret_cast<const uint8*>(Utf8.data()), static_cast<int32>(Utf8.size()), Mode);
}

bool FBase64::Decode(const FString& Source, TArray<uint8>& OutDest, EBase64Mode Mode)
{
	// Empty text has 0 data characters and decodes successfully to an empty array.
	const int32 DataCharacters = CountDataCharacters(Source, Mode);
	if (DataCharacters < 0)
	{
		return false;
	}
	TArray<uint8> Bytes;
	Bytes.Reserve(DataCharacters * 3 / 4);
	uint32 Accumulator = 0;
	int32 Bits = 0;
	for (int32 Index = 0; Index < DataCharacters; ++Index)
	{
		const int32 Sextet = SextetOf(Source[Index], Mode);
		if (Sextet < 0)
		{
			return false;
		}
		Accumulator = (Accumulator << 6) | static_cast<uint32>(Sextet);
		Bits += 6;
		if (Bits >= 8)
		{
			Bits -= 8;
			Bytes.Add(static_cast<uint8>(Accumulator >> Bits));
			// Keeps just the bits not yet written. For "TQ" the accumulator is 19 * 64 + 16 = 1232
			// with 12 bits; shifting by 4 yields 77 (0x4D) and leaves 0. "TR" would leave 1 and be
			// refused below.
			Accumulator &= (1u << Bits) - 1;
		}
	}
	// Leftover bits must be zero, otherwise two different texts would decode to the same bytes.
	if (Accumulator != 0)
	{
		return false;
	}
	OutDest = std::move(Bytes);
	return true;
}

bool FBase64::Decode(const FString& Source, FString& OutDest, EBase64Mode Mode)
{
	TArray<uint8> Bytes;
	if (!Decode(Source, Bytes, Mode))
	{
		return false;
	}
	const std::string_view Utf8(reinterpret_cast<const char*>(Bytes.GetData()), static_cast<size_t>(Bytes.Num()));
	// Malformed UTF-8 would come back altered (replacement characters), so it is refused instead.
	const std::u16string Text = Utf8ToUtf16(Utf8);
	if (Utf16ToUtf8(Text) != Utf8)
	{
		return false;
	}
	OutDest = FString(Text);
	return true;
}

int32 FBase64::GetEncodedDataSize(int32 NumBytes, EBase64Mode Mode)
{
	if (NumBytes <= 0)
	{
		return 0;
	}
	if (Mode == EBase64Mode::Standard)
	{
		return ((NumBytes + 2) / 3) * 4;
	}
	// A remainder of 1 or 2 bytes takes 2 or 3 characters: 4 bytes need 4 + 2 = 6 here, but 8 in
	// Standard mode.
	return (NumBytes / 3) * 4 + (NumBytes % 3 == 0 ? 0 : NumBytes % 3 + 1);
}
