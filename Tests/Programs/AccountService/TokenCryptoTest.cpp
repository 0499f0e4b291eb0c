/*
 * Checks the token, Base64, comparison and digest helpers directly, without a running service.
 * Fixed vectors pin down the encodings, while fresh tokens from NewToken check the properties that
 * must hold for any random value. The decoder is held to strict standard Base64, so URL-safe
 * tokens have to be translated before it accepts them.
 */
#include "TokenCrypto.h"

#include <gtest/gtest.h>

#include <set>

namespace AccountServiceTest
{
using namespace AccountService;

namespace
{
std::vector<uint8_t> Bytes(std::string_view Text)
{
	return std::vector<uint8_t>(Text.begin(), Text.end());
}
} // namespace

TEST(AccountServiceTokenCrypto, NewTokenIs32RandomBytesAsUnpaddedBase64Url)
{
	std::set<std::string> Seen;
	for (int Index = 0; Index < 200; ++Index)
	{
		const std::string Token = NewToken();
		// 32 bytes are 256 bits, and at 6 bits a character that takes 43 characters. Padded Base64
		// would add one "=" to reach 44.
		ASSERT_EQ(Token.size(), 43u);
		EXPECT_TRUE(IsTokenShaped(Token)) << Token;
		EXPECT_EQ(Token.find('='), std::string::npos);
		// Back to standard Base64 with its one padding character: exactly 32 bytes.
		std::string Standard = Token + "=";
		for (char& C : Standard)
		{
			C = C == '-' ? '+' : C == '_' ? '/' : C;
		}
		std::vector<uint8_t> Decoded;
		ASSERT_TRUE(Base64Decode(Standard, Decoded));
		EXPECT_EQ(Decoded.size(), 32u);
		Seen.insert(Token);
	}
	// The set drops duplicates, so a size of 200 means that no token repeated.
	EXPECT_EQ(Seen.size(), 200u);
}

TEST(AccountServiceTokenCrypto, Base64MatchesTheStandardVectors)
{
	const std::pair<const char*, const char*> Vectors[] = {
		{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
	for (const auto& [Plain, Encoded] : Vectors)
	{
		const std::vector<uint8_t> Input = Bytes(Plain);
		EXPECT_EQ(Base64Encode(Input.data(), Input.size()), Encoded) << Plain;
		std::vector<uint8_t> Decoded;
		// The empty vector is only encoded, because Base64Decode refuses empty text.
		if (*Encoded)
		{
			ASSERT_TRUE(Base64Decode(Encoded, Decoded)) << Encoded;
			EXPECT_EQ(Decoded, Input) << Encoded;
		}
	}
	// In groups of 6 bits these bytes are 62, 63, 62, 63, the two values where the alphabets
	// differ. The first two bytes alone give 62, 63 and 60, hence "-_8".
	const uint8_t Special[] = {0xFB, 0xFF, 0xBF};
	EXPECT_EQ(Base64Encode(Special, 3), "+/+/");
	EXPECT_EQ(Base64UrlEncode(Special, 3), "-_-_");
	EXPECT_EQ(Base64UrlEncode(Special, 2), "-_8");
}

TEST(AccountServiceTokenCrypto, Base64DecodeRefusesWhatIsNotStandardBase64)
{
	// Empty text, missing or short padding, a foreign character, the URL-safe alphabet and a
	// trailing newline.
	const char* const Bad[] = {"", "Zg", "Zg=", "Zm9v!A==", "-_8=", "Zm9v\n"};
	for (const char* Text : Bad)
	{
		std::vector<uint8_t> Decoded;
		EXPECT_FALSE(Base64Decode(Text, Decoded)) << Text;
	}
}

TEST(AccountServiceTokenCrypto, ConstantTimeEqualsIsExactEquality)
{
	const std::string Token = NewToken();
	struct FCase
	{
		std::string A;
		std::string B;
		bool bEqual;
	};
	// The replacements pick "B" when the character is already "A", so the changed token always
	// differs, at its last or first position. The explicit length of 3 keeps the bytes after the
	// embedded zero, which must be compared too.
	const FCase Cases[] = {
		{Token, Token, true},
		{"", "", true},
		{Token, Token.substr(0, 42), false},
		{Token, Token + "A", false},
		{Token, std::string(Token).replace(42, 1, Token[42] == 'A' ? "B" : "A"), false},
		{Token, std::string(Token).replace(0, 1, Token[0] == 'A' ? "B" : "A"), false},
		{"", "x", false},
		{std::string("a\0b", 3), std::string("a\0c", 3), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ConstantTimeEquals(Case.A, Case.B), Case.bEqual) << Case.A << " / " << Case.B;
	}
}

TEST(AccountServiceTokenCrypto, TokenShapeIsExactly43Base64UrlCharacters)
{
	const std::string Token = NewToken();
	EXPECT_TRUE(IsTokenShaped(Token));
	// Only length and alphabet count: 43 dashes pass although no generator produced them.
	EXPECT_TRUE(IsTokenShaped(std::string(43, '-')));
	EXPECT_FALSE(IsTokenShaped(Token.substr(0, 42)));
	EXPECT_FALSE(IsTokenShaped(Token + "A"));
	EXPECT_FALSE(IsTokenShaped(std::string(42, 'A') + "+"));
	EXPECT_FALSE(IsTokenShaped(std::string(42, 'A') + "="));
	EXPECT_FALSE(IsTokenShaped(""));
}

TEST(AccountServiceTokenCrypto, DigestsAreFixedSizeAndDistinguishTokens)
{
	const std::string Token = NewToken();
	EXPECT_EQ(DigestToken(Token).size(), 32u);
	EXPECT_EQ(DigestToken(Token), DigestToken(Token));
	EXPECT_NE(DigestToken(Token), DigestToken(NewToken()));
	EXPECT_EQ(DigestToken(Token).find(Token), std::string::npos);
}
} // namespace AccountServiceTest
