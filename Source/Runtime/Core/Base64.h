#pragma once

#include "Core/Array.h"
#include "Core/String.h"

enum class EBase64Mode : uint8
{
	// RFC 4648 section 4: '+' and '/', padded with '=' to a multiple of four characters.
	Standard,
	// RFC 4648 section 5: '-' and '_', never padded (the form of web tokens such as 43-character session ids).
	UrlSafe,
};

// Base64 with an exact decoder: only the canonical encoding of some byte string is accepted. Anything else
// (characters outside the alphabet, white space, a wrong length, misplaced or missing padding, padding in
// UrlSafe mode, or non-zero bits left over in the last character) is refused, because keys arriving from the
// network must decode to exactly the bytes the sender meant or not at all.
struct FBase64
{
	static FString Encode(const uint8* Source, int32 Length, EBase64Mode Mode = EBase64Mode::Standard);
	static FString Encode(const TArray<uint8>& Source, EBase64Mode Mode = EBase64Mode::Standard);
	// Encodes the text's UTF-8 bytes (identical to its 8-bit bytes when the text is ASCII).
	static FString Encode(const FString& Source, EBase64Mode Mode = EBase64Mode::Standard);

	// False, with OutDest untouched, when Source is not a canonical encoding.
	static bool Decode(const FString& Source, TArray<uint8>& OutDest, EBase64Mode Mode = EBase64Mode::Standard);
	// Decodes to bytes that must be valid UTF-8 and returns them as text; false, OutDest untouched, otherwise.
	static bool Decode(const FString& Source, FString& OutDest, EBase64Mode Mode = EBase64Mode::Standard);

	// Characters Encode produces for that many bytes.
	static int32 GetEncodedDataSize(int32 NumBytes, EBase64Mode Mode = EBase64Mode::Standard);
};
