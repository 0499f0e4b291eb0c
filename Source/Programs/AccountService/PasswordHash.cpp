/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 and checks them against stored text. HashPassword joins
 * the scheme, iteration count, salt and hash with '$'; VerifyPassword splits and validates those
 * parts, derives again with the stored salt and count, and compares in constant time. Malformed
 * stored text gives false, but a failed derivation throws FCryptoError.
 */
#include "PasswordHash.h"

#include "TokenCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <charconv>
#include <vector>

namespace AccountService
{
namespace
{
constexpr std::string_view Scheme = "pbkdf2-sha256";
constexpr size_t SaltBytes = 16;
constexpr size_t HashBytes = 32;
constexpr int MaxIterations = 10000000;

std::vector<uint8_t> DeriveKey(std::string_view Password, const std::vector<uint8_t>& Salt, int Iterations)
{
	std::vector<uint8_t> Derived(HashBytes);
	const int Ok = PKCS5_PBKDF2_HMAC(Password.data(), static_cast<int>(Password.size()), Salt.data(),
		static_cast<int>(Salt.size()), Iterations, EVP_sha256(), static_cast<int>(Derived.size()), Derived.data());
	if (Ok != 1)
	{
		throw FCryptoError("Password hashing failed.");
	}
	return Derived;
}

// Needs exactly three separators: "a$b$c$d" splits, while "a$b$c" and "a$b$c$d$e" fail. Standard
// Base64 has no '$', so the salt and hash cannot add one. The parts are views into the caller's
// text and must not outlive it.
bool SplitHash(std::string_view Stored, std::string_view Parts[4])
{
	for (int Index = 0; Index < 3; ++Index)
	{
		const size_t Separator = Stored.find('$');
		if (Separator == std::string_view::npos)
		{
			return false;
		}
		Parts[Index] = Stored.substr(0, Separator);
		Stored.remove_prefix(Separator + 1);
	}
	Parts[3] = Stored;
	return Stored.find('$') == std::string_view::npos;
}
} // namespace

std::string HashPassword(std::string_view Password, int Iterations)
{
	const std::vector<uint8_t> Salt = RandomBytes(SaltBytes);
	std::vector<uint8_t> Derived = DeriveKey(Password, Salt, Iterations);
	std::string Stored = std::string(Scheme) + "$" + std::to_string(Iterations) + "$" + Base64Encode(Salt.data(), Salt.size())
		+ "$" + Base64Encode(Derived.data(), Derived.size());
	WipeSecret(Derived.data(), Derived.size());
	return Stored;
}

bool VerifyPassword(std::string_view Password, std::string_view StoredHash)
{
	std::string_view Parts[4];
	if (!SplitHash(StoredHash, Parts) || Parts[0] != Scheme)
	{
		return false;
	}
	int Iterations = 0;
	const auto [End, Error] = std::from_chars(Parts[1].data(), Parts[1].data() + Parts[1].size(), Iterations);
	// from_chars stops at the first character that is not a digit, so End must reach the end of
	// the part: "600000x" is refused. The upper bound limits how long a stored count can keep one
	// check busy.
	if (Error != std::errc() || End != Parts[1].data() + Parts[1].size() || Iterations < 1 || Iterations > MaxIterations)
	{
		return false;
	}
	std::vector<uint8_t> Salt;
	std::vector<uint8_t> Expected;
	// The length test matters because CRYPTO_memcmp below reads HashBytes bytes from both buffers.
	if (!Base64Decode(Parts[2], Salt) || !Base64Decode(Parts[3], Expected) || Expected.size() != HashBytes)
	{
		return false;
	}
	std::vector<uint8_t> Derived = DeriveKey(Password, Salt, Iterations);
	const bool bMatches = CRYPTO_memcmp(Derived.data(), Expected.data(), HashBytes) == 0;
	WipeSecret(Derived.data(), Derived.size());
	return bMatches;
}
} // namespace AccountService
