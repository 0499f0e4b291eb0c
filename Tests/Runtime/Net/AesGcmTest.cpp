/*
 * Tests authenticated encryption at two levels: the AES-256-GCM cipher against known answers, and
 * the packet layer that builds nonces and authenticates headers on top of it. A key must be set
 * before anything can be sealed or opened, and sealed output ends with a 16-byte tag. Most checks
 * here are refusals: a changed bit, a wrong sequence or the wrong direction must make opening
 * fail.
 */
#include "Net/AesGcm.h"
#include "Net/PacketEncryption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Reads two hex digits per byte, so "cafe" gives 0xCA, 0xFE. Empty text gives an empty array, an
// odd last digit is ignored, and a pair such as "zz" makes std::stoul throw.
TArray<uint8> Hex(const std::string& Text)
{
	TArray<uint8> Bytes;
	for (size_t Index = 0; Index + 1 < Text.size(); Index += 2)
	{
		Bytes.Add(static_cast<uint8>(std::stoul(Text.substr(Index, 2), nullptr, 16)));
	}
	return Bytes;
}

// All values but the name are hex text. Cipher and Tag are kept apart here and joined by the test
// to match the layout Encrypt produces.
struct FGcmVector
{
	const char* Name;
	std::string Key;
	std::string Nonce;
	std::string Aad;
	std::string Plain;
	std::string Cipher;
	std::string Tag;
};

// AES-256 cases of the published GCM test vectors (test cases 14 to 16 of the original GCM paper).
const FGcmVector Vectors[] = {
	{"Case14", "0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
		"00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
	{"Case15", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888", "",
		"d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255",
		"522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
		"b094dac5d93471bdec1a502270e3cc6c"},
	{"Case16", "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
		"feedfacedeadbeeffeedfacedeadbeefabaddad2",
		"d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
		"522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
		"76fc6ece0f4e1768cddf8853bb2d551b"},
};

TEST(AesGcmTest, MatchesPublishedVectors)
{
	for (const FGcmVector& Vector : Vectors)
	{
		const TArray<uint8> Key = Hex(Vector.Key);
		const TArray<uint8> Nonce = Hex(Vector.Nonce);
		const TArray<uint8> Aad = Hex(Vector.Aad);
		const TArray<uint8> Plain = Hex(Vector.Plain);
		TArray<uint8> Expected = Hex(Vector.Cipher);
		Expected.Append(Hex(Vector.Tag));

		FAesGcm256 Cipher;
		ASSERT_TRUE(Cipher.SetKey(Key.GetData(), Key.Num())) << Vector.Name;
		TArray<uint8> Sealed;
		ASSERT_TRUE(Cipher.Encrypt(Nonce.GetData(), Aad.GetData(), Aad.Num(), Plain.GetData(), Plain.Num(), Sealed)) << Vector.Name;
		EXPECT_EQ(Sealed, Expected) << Vector.Name;

		TArray<uint8> Opened;
		// Decrypts the published bytes, not Sealed, so an error shared by both directions cannot
		// cancel itself out.
		ASSERT_TRUE(Cipher.Decrypt(Nonce.GetData(), Aad.GetData(), Aad.Num(), Expected.GetData(), Expected.Num(), Opened)) << Vector.Name;
		EXPECT_EQ(Opened, Plain) << Vector.Name;

		// Any single flipped bit, in ciphertext, tag or the authenticated data, is refused.
		for (int32 Bit = 0; Bit < Expected.Num() * 8; Bit += 7)
		{
			TArray<uint8> Altered = Expected;
			// Steps of 7 visit a different bit position in each byte reached: Bit 14 flips bit 6
			// of byte 1. The range runs over the tag as well, since Expected ends with it.
			Altered[Bit / 8] ^= static_cast<uint8>(1u << (Bit % 8));
			EXPECT_FALSE(Cipher.Decrypt(Nonce.GetData(), Aad.GetData(), Aad.Num(), Altered.GetData(), Altered.Num(), Opened));
			// Opened still holds the good plaintext on the first pass, so this shows that a failed
			// Decrypt empties the output.
			EXPECT_TRUE(Opened.IsEmpty());
		}
		if (!Aad.IsEmpty())
		{
			TArray<uint8> AlteredAad = Aad;
			AlteredAad[0] ^= 1;
			EXPECT_FALSE(Cipher.Decrypt(Nonce.GetData(), AlteredAad.GetData(), AlteredAad.Num(), Expected.GetData(), Expected.Num(), Opened));
		}
	}
}

TEST(AesGcmTest, RefusesWrongKeySizesAndShortInput)
{
	FAesGcm256 Cipher;
	// One byte more than a valid key, so that both the 31 and the 33 byte attempts read inside the
	// array.
	uint8 Key[33] = {};
	EXPECT_FALSE(Cipher.SetKey(Key, 31));
	EXPECT_FALSE(Cipher.SetKey(Key, 33));
	EXPECT_FALSE(Cipher.HasKey());
	TArray<uint8> Out;
	uint8 Nonce[12] = {};
	// The rejected sizes left no key behind, so encryption has to fail as well.
	EXPECT_FALSE(Cipher.Encrypt(Nonce, nullptr, 0, Key, 4, Out));
	ASSERT_TRUE(Cipher.SetKey(Key, 32));
	// 15 bytes cannot even hold the 16-byte tag.
	EXPECT_FALSE(Cipher.Decrypt(Nonce, nullptr, 0, Key, 15, Out));
}

TEST(PacketEncryptionTest, NonceSeparatesDirectionsAndSequences)
{
	uint8 FromClient[12];
	uint8 FromServer[12];
	// Byte 0 carries the direction, bytes 1 to 3 are zero and bytes 4 to 11 hold the sequence,
	// highest byte first. Both sides share one key below, and GCM must never reuse a nonce under
	// the same key, so the direction byte keeps equal sequence numbers apart.
	FPacketEncryption::MakeNonce(false, 0x0102030405060708ull, FromClient);
	FPacketEncryption::MakeNonce(true, 0x0102030405060708ull, FromServer);
	const uint8 ExpectedClient[12] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
	EXPECT_EQ(0, std::memcmp(FromClient, ExpectedClient, 12));
	EXPECT_EQ(FromServer[0], 1);
	EXPECT_EQ(0, std::memcmp(FromClient + 1, FromServer + 1, 11));

	TArray<uint8> Key;
	Key.Init(0x42, 32);
	FPacketEncryption Client(false);
	FPacketEncryption Server(true);
	ASSERT_TRUE(Client.SetKey(Key));
	ASSERT_TRUE(Server.SetKey(Key));
	const uint8 Header[9] = {0x85, 1, 0, 0, 0, 0, 0, 0, 0};
	const uint8 Body[5] = {'h', 'e', 'l', 'l', 'o'};
	TArray<uint8> Datagram;
	ASSERT_TRUE(Client.Seal(7, Header, 9, Body, 5, Datagram));
	EXPECT_EQ(Datagram.Num(), 9 + 5 + 16);
	TArray<uint8> Opened;
	EXPECT_TRUE(Server.Open(7, Datagram.GetData(), Datagram.Num(), 9, Opened));
	EXPECT_EQ(Opened, (TArray<uint8>{'h', 'e', 'l', 'l', 'o'}));
	// Wrong sequence, or a packet reflected back at its sender, does not open.
	EXPECT_FALSE(Server.Open(8, Datagram.GetData(), Datagram.Num(), 9, Opened));
	// The client expects nonces with the server's direction byte, so its own datagram fails
	// although key and sequence match.
	EXPECT_FALSE(Client.Open(7, Datagram.GetData(), Datagram.Num(), 9, Opened));
	// The header is authenticated.
	Datagram[3] ^= 0x10;
	// Offset 3 lies within the 9 header bytes, so body and tag are still as sealed.
	EXPECT_FALSE(Server.Open(7, Datagram.GetData(), Datagram.Num(), 9, Opened));
}
} // namespace
