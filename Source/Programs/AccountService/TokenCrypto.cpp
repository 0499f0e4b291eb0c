/*
 * Makes, encodes, checks and digests the secrets the service hands out, on top of OpenSSL.
 * NewToken draws random bytes and encodes them as base64url; IsTokenShaped recognises that form,
 * and DigestToken gives the value to keep in its place. A failing random generator raises
 * FCryptoError, so no token or key is made from unfilled bytes.
 */
#include "TokenCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

namespace AccountService
{
namespace
{
std::array<uint8_t, SHA256_DIGEST_LENGTH> Sha256(std::string_view Text)
{
	std::array<uint8_t, SHA256_DIGEST_LENGTH> Digest{};
	SHA256(reinterpret_cast<const unsigned char*>(Text.data()), Text.size(), Digest.data());
	return Digest;
}

bool IsBase64UrlCharacter(char C)
{
	return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_';
}
} // namespace

std::vector<uint8_t> RandomBytes(size_t Count)
{
	std::vector<uint8_t> Bytes(Count);
	// Only a result of 1 means the buffer was filled. A count of zero skips the call and returns
	// an empty vector.
	if (Count > 0 && RAND_bytes(Bytes.data(), static_cast<int>(Count)) != 1)
	{
		throw FCryptoError("The system random generator failed.");
	}
	return Bytes;
}

FKeyBytes RandomKey()
{
	FKeyBytes Key{};
	if (RAND_bytes(Key.data(), static_cast<int>(Key.size())) != 1)
	{
		throw FCryptoError("The system random generator failed.");
	}
	return Key;
}

std::string NewToken()
{
	std::vector<uint8_t> Bytes = RandomBytes(TokenBytes);
	std::string Token = Base64UrlEncode(Bytes.data(), Bytes.size());
	// The raw bytes are wiped before the vector frees them; the encoded token lives on with the
	// caller.
	WipeSecret(Bytes.data(), Bytes.size());
	return Token;
}

bool IsTokenShaped(std::string_view Text)
{
	if (Text.size() != TokenLength)
	{
		return false;
	}
	for (char C : Text)
	{
		if (!IsBase64UrlCharacter(C))
		{
			return false;
		}
	}
	return true;
}

std::string Base64Encode(const uint8_t* Data, size_t Size)
{
	// Rounds up to whole groups of three bytes: 32 bytes give 4 * 11 = 44 characters.
	// EVP_EncodeBlock also writes a closing zero, which falls on the string's own terminator.
	std::string Encoded(4 * ((Size + 2) / 3), '\0');
	const int Written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(Encoded.data()), Data, static_cast<int>(Size));
	Encoded.resize(static_cast<size_t>(Written));
	return Encoded;
}

std::string Base64UrlEncode(const uint8_t* Data, size_t Size)
{
	std::string Encoded = Base64Encode(Data, Size);
	// A 32-byte token ends in one padding character, so its 44 characters become the 43 of
	// TokenLength.
	while (!Encoded.empty() && Encoded.back() == '=')
	{
		Encoded.pop_back();
	}
	for (char& C : Encoded)
	{
		if (C == '+')
		{
			C = '-';
		}
		else if (C == '/')
		{
			C = '_';
		}
	}
	return Encoded;
}

bool Base64Decode(std::string_view Text, std::vector<uint8_t>& Out)
{
	if (Text.empty() || Text.size() % 4 != 0)
	{
		return false;
	}
	// Four characters hold at most three bytes. Out is already overwritten if decoding then fails,
	// so use it only when the result is true.
	Out.assign(Text.size() / 4 * 3, 0);
	const int Decoded = EVP_DecodeBlock(Out.data(), reinterpret_cast<const unsigned char*>(Text.data()), static_cast<int>(Text.size()));
	if (Decoded < 0)
	{
		return false;
	}
	// EVP_DecodeBlock counts the padding as zero bytes.
	size_t Size = static_cast<size_t>(Decoded);
	for (size_t Index = Text.size(); Index > 0 && Text[Index - 1] == '='; --Index)
	{
		--Size;
	}
	Out.resize(Size);
	return true;
}

FTokenDigest DigestToken(std::string_view Token)
{
	const auto Digest = Sha256(Token);
	// The digest is 32 raw bytes, not hex, and may contain zeros, so it must be handled by length
	// and not as a C string.
	return FTokenDigest(reinterpret_cast<const char*>(Digest.data()), Digest.size());
}

bool ConstantTimeEquals(std::string_view A, std::string_view B)
{
	// Comparing digests keeps the time independent of the lengths as well as of the first differing byte.
	const auto DigestA = Sha256(A);
	const auto DigestB = Sha256(B);
	// CRYPTO_memcmp reads every byte and does not stop at the first difference.
	return CRYPTO_memcmp(DigestA.data(), DigestB.data(), DigestA.size()) == 0 && A.size() == B.size();
}

void WipeSecret(void* Data, size_t Size)
{
	// Unlike a plain memset, this call is not optimised away when the memory is never read again.
	OPENSSL_cleanse(Data, Size);
}
} // namespace AccountService
