/*
 * Checks SHA-1 hashing against fixed digests through each way in: one buffer, pieces, and strings
 * hashed as UTF-8. It also covers the way back from hex text to a digest. The hasher object is
 * reused across messages, so its tests depend on the order of the calls.
 */
#include "Core/SecureHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
FString Sha1Hex(const std::string& Bytes)
{
	return FSHA1::HashBuffer(Bytes.data(), Bytes.size()).ToString();
}

// Case matters here: a digest in lowercase hex would fail.
void ExpectText(const FString& Actual, const TCHAR* Expected)
{
	EXPECT_TRUE(Actual.Equals(Expected, ESearchCase::CaseSensitive)) << Actual.ToUtf8() << " vs " << FString(Expected).ToUtf8();
}

TEST(SecureHash, HashBufferGivesTheStandardDigestsInUppercaseHex)
{
	ExpectText(Sha1Hex("abc"), TEXT("A9993E364706816ABA3E25717850C26C9CD0D89D"));
	ExpectText(Sha1Hex(""), TEXT("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
	// 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length, so
	// this message needs a second block.
	ExpectText(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"), TEXT("84983E441C3BD26EBAAE4AA1F95129E5E54670F1"));

	uint8 Raw[FSHA1::DigestSize] = {};
	FSHA1::HashBuffer("abc", 3, Raw);
	EXPECT_EQ(Raw[0], 0xA9);
	EXPECT_EQ(Raw[19], 0x9D);
}

TEST(SecureHash, IncrementalUpdatesMatchOneBufferAndFinalStartsAFreshMessage)
{
	const std::string Million(1000000, 'a');
	FSHA1 Hasher;
	// 4093 is not a multiple of 64, so pieces end inside blocks and the hasher must carry the rest
	// over. The last piece has 1308 bytes.
	for (size_t Offset = 0; Offset < Million.size(); Offset += 4093)
	{
		const size_t Count = std::min<size_t>(4093, Million.size() - Offset);
		Hasher.Update(reinterpret_cast<const uint8*>(Million.data() + Offset), Count);
	}
	ExpectText(Hasher.Finalize().ToString(), TEXT("34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"));

	// No Reset comes first: Finalize has to leave the hasher ready for a new message.
	Hasher.Update(reinterpret_cast<const uint8*>("abc"), 3);
	Hasher.Final();
	uint8 Raw[FSHA1::DigestSize] = {};
	Hasher.GetHash(Raw);
	EXPECT_EQ(Raw[0], 0xA9);

	// Reset must drop the pending bytes, which leaves the digest of an empty message.
	Hasher.Update(reinterpret_cast<const uint8*>("junk"), 4);
	Hasher.Reset();
	ExpectText(Hasher.Finalize().ToString(), TEXT("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
}

TEST(SecureHash, StringsAreHashedAsTheirUtf8Bytes)
{
	// A claim file name: the digest of the claim key's UTF-8 bytes.
	ExpectText(FSHA1::HashStringUtf8(TEXT("2:-5:6:Level0:3:-2:1")).ToString(), TEXT("5DFFE6545C513FD55F3B06D1A4B9C7297A09A2D8"));
	// One character but two bytes, C3 A9.
	ExpectText(FSHA1::HashStringUtf8(TEXT("\u00e9")).ToString(), TEXT("BF15BE717AC1B080B4F1C456692825891FF5073D"));
}

TEST(SecureHash, FromStringReadsOnlyFortyHexDigits)
{
	FSHAHash Hash;
	ASSERT_TRUE(Hash.FromString(TEXT("a9993e364706816aba3e25717850c26c9cd0d89d")));
	EXPECT_EQ(Hash, FSHA1::HashBuffer("abc", 3));
	ExpectText(LexToString(Hash), TEXT("A9993E364706816ABA3E25717850C26C9CD0D89D"));

	// Besides wrong lengths, these put a letter past F, a space, a sign and a non-ASCII digit
	// among otherwise valid digits.
	const TCHAR* Refused[] = {
		TEXT(""),
		TEXT("A9993E364706816ABA3E25717850C26C9CD0D89"),
		TEXT("A9993E364706816ABA3E25717850C26C9CD0D89D0"),
		TEXT("G9993E364706816ABA3E25717850C26C9CD0D89D"),
		TEXT(" 9993E364706816ABA3E25717850C26C9CD0D89D"),
		TEXT("+9993E364706816ABA3E25717850C26C9CD0D89D"),
		TEXT("A9993E364706816ABA3E25717850C26C9CD0D8\u0669D"),
	};
	for (const TCHAR* Text : Refused)
	{
		// Starts from a real digest, so a partly stored result would show.
		FSHAHash Untouched = Hash;
		EXPECT_FALSE(Untouched.FromString(Text)) << FString(Text).ToUtf8();
		EXPECT_EQ(Untouched, Hash);
	}
	EXPECT_NE(GetTypeHash(Hash), GetTypeHash(FSHAHash()));
}
} // namespace
