/*
 * Checks Base64 encoding and decoding of bytes and text, in the standard form with padding and in
 * the URL-safe form without it. Small helpers build byte arrays and compare texts by exact case,
 * and tables supply the known pairs and the malformed inputs. Decoding is held to be strict: it
 * accepts only the one proper spelling of the data and changes its output only on success.
 */
#include "Core/Base64.h"

#include <gtest/gtest.h>

namespace
{
// Copies up to the terminating zero, which is left out, so data containing a zero byte can't be
// written this way.
TArray<uint8> BytesOf(const char* Text)
{
	TArray<uint8> Bytes;
	for (; *Text; ++Text)
	{
		Bytes.Add(static_cast<uint8>(*Text));
	}
	return Bytes;
}

// Makes repeatable bytes: 11, 48, 85 and so on. The cast wraps at 256, so index 7 gives 270 - 256
// = 14.
TArray<uint8> Sequence(int32 Count)
{
	TArray<uint8> Bytes;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Bytes.Add(static_cast<uint8>(Index * 37 + 11));
	}
	return Bytes;
}

// Letter case carries data in Base64, so the comparison asks for case sensitivity explicitly.
void ExpectText(const FString& Actual, const TCHAR* Expected)
{
	EXPECT_TRUE(Actual.Equals(Expected, ESearchCase::CaseSensitive)) << Actual.ToUtf8() << " vs " << FString(Expected).ToUtf8();
}

TEST(Base64, StandardVectorsEncodeAndDecodeExactly)
{
	struct FCase
	{
		const char* Plain;
		const TCHAR* Encoded;
	};
	const FCase Cases[] = {
		{"", TEXT("")},
		{"f", TEXT("Zg==")},
		{"fo", TEXT("Zm8=")},
		{"foo", TEXT("Zm9v")},
		{"foob", TEXT("Zm9vYg==")},
		{"fooba", TEXT("Zm9vYmE=")},
		{"foobar", TEXT("Zm9vYmFy")},
	};
	for (const FCase& Case : Cases)
	{
		ExpectText(FBase64::Encode(BytesOf(Case.Plain)), Case.Encoded);
		// Starts with a stray byte to show that decoding replaces the contents and does not append
		// to them.
		TArray<uint8> Decoded{0xEE};
		EXPECT_TRUE(FBase64::Decode(Case.Encoded, Decoded)) << Case.Plain;
		EXPECT_EQ(Decoded, BytesOf(Case.Plain));
	}
	// These 24 bits split into 62, 63, 62, 63, the two places where the alphabets differ.
	ExpectText(FBase64::Encode(TArray<uint8>{0xFB, 0xFF, 0xBF}), TEXT("+/+/"));
}

TEST(Base64, ThirtyTwoByteKeysRoundTripAndOtherSizesAreDistinguishable)
{
	// All three sizes encode to 44 characters, so only the decoded length can tell a 32-byte key
	// from its neighbours.
	for (const int32 Size : {31, 32, 33})
	{
		const TArray<uint8> Key = Sequence(Size);
		const FString Encoded = FBase64::Encode(Key);
		EXPECT_EQ(Encoded.Len(), FBase64::GetEncodedDataSize(Size));
		TArray<uint8> Decoded;
		ASSERT_TRUE(FBase64::Decode(Encoded, Decoded));
		EXPECT_EQ(Decoded.Num(), Size);
		EXPECT_EQ(Decoded, Key);
	}
	EXPECT_EQ(FBase64::Encode(Sequence(32)).Len(), 44);
}

TEST(Base64, UrlSafeUsesItsOwnAlphabetWithoutPadding)
{
	ExpectText(FBase64::Encode(TArray<uint8>{0xFB, 0xFF, 0xBF}, EBase64Mode::UrlSafe), TEXT("-_-_"));
	ExpectText(FBase64::Encode(BytesOf("f"), EBase64Mode::UrlSafe), TEXT("Zg"));
	// A 32-byte token is 43 characters, the session token length.
	const FString Token = FBase64::Encode(Sequence(32), EBase64Mode::UrlSafe);
	// 42 characters carry 252 of the 256 bits, and the last 4 bits need a 43rd.
	EXPECT_EQ(Token.Len(), 43);
	EXPECT_EQ(FBase64::GetEncodedDataSize(32, EBase64Mode::UrlSafe), 43);
	TArray<uint8> Decoded;
	ASSERT_TRUE(FBase64::Decode(Token, Decoded, EBase64Mode::UrlSafe));
	EXPECT_EQ(Decoded, Sequence(32));
}

TEST(Base64, MalformedInputIsRefusedAndLeavesTheOutputUntouched)
{
	struct FCase
	{
		const TCHAR* Text;
		EBase64Mode Mode;
		const char* Why;
	};
	// In "Zh==" the first 8 bits give the same byte as "Zg==", but the 4 left over are 0001 and
	// not 0000. Refusing it keeps one spelling per value.
	const FCase Cases[] = {
		{TEXT("Zg="), EBase64Mode::Standard, "length not a multiple of four"},
		{TEXT("Zg"), EBase64Mode::Standard, "padding missing"},
		{TEXT("Z==="), EBase64Mode::Standard, "three padding characters"},
		{TEXT("===="), EBase64Mode::Standard, "padding only"},
		{TEXT("Zg==Zg=="), EBase64Mode::Standard, "padding in the middle"},
		{TEXT("Z=g="), EBase64Mode::Standard, "padding between data"},
		{TEXT("Zm9v\n"), EBase64Mode::Standard, "trailing line break"},
		{TEXT("Zm 9v"), EBase64Mode::Standard, "inner space"},
		{TEXT(" Zm9v"), EBase64Mode::Standard, "leading space"},
		{TEXT("Zm9v!A=="), EBase64Mode::Standard, "character outside the alphabet"},
		{TEXT("-_-_"), EBase64Mode::Standard, "url-safe characters in standard mode"},
		{TEXT("Zm9\u00e9"), EBase64Mode::Standard, "non-ASCII character"},
		{TEXT("Zh=="), EBase64Mode::Standard, "non-zero bits after the last byte"},
		{TEXT("Zm9="), EBase64Mode::Standard, "non-zero bits after the last two bytes"},
		{TEXT("Zg=="), EBase64Mode::UrlSafe, "padding in url-safe mode"},
		{TEXT("Zm9vY"), EBase64Mode::UrlSafe, "a single leftover character"},
		{TEXT("+/+/"), EBase64Mode::UrlSafe, "standard characters in url-safe mode"},
		{TEXT("Zh"), EBase64Mode::UrlSafe, "non-zero bits in url-safe mode"},
	};
	for (const FCase& Case : Cases)
	{
		// Filled beforehand so that a partial write or a clearing before the failure would be
		// seen.
		TArray<uint8> Output{1, 2, 3};
		EXPECT_FALSE(FBase64::Decode(Case.Text, Output, Case.Mode)) << Case.Why;
		EXPECT_EQ(Output, (TArray<uint8>{1, 2, 3})) << Case.Why;
	}
}

TEST(Base64, TextIsEncodedAsUtf8AndMustDecodeToValidUtf8)
{
	// Five characters but six UTF-8 bytes, which is why the result has eight characters and no
	// padding.
	const FString Text = FString::FromUtf8("h\xC3\xA9llo");
	ExpectText(FBase64::Encode(Text), TEXT("aMOpbGxv"));
	FString Decoded;
	ASSERT_TRUE(FBase64::Decode(TEXT("aMOpbGxv"), Decoded));
	ExpectText(Decoded, *Text);

	FString Untouched(TEXT("kept"));
	// This is well-formed Base64, so the refusal comes from the UTF-8 check. The "Zg=" below
	// already fails as Base64.
	EXPECT_FALSE(FBase64::Decode(TEXT("/w=="), Untouched)); // a lone 0xFF byte
	ExpectText(Untouched, TEXT("kept"));
	EXPECT_FALSE(FBase64::Decode(TEXT("Zg="), Untouched));
}
} // namespace
