#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace AccountService
{
// Raised when the system's random generator fails: the service must then refuse, never hand out a weak secret.
class FCryptoError : public std::runtime_error
{
public:
	using std::runtime_error::runtime_error;
};

constexpr size_t TokenBytes = 32;
constexpr size_t TokenLength = 43;

using FKeyBytes = std::array<uint8_t, 32>;

// Digest under which a token is stored and looked up, so neither the database nor a lookup's timing holds the token.
using FTokenDigest = std::string;

std::vector<uint8_t> RandomBytes(size_t Count);
FKeyBytes RandomKey();

// 32 random bytes as base64url without padding: the 43-character form the game checks for.
std::string NewToken();

// True for text of the shape NewToken produces; anything else cannot be a token this service issued.
bool IsTokenShaped(std::string_view Text);

std::string Base64Encode(const uint8_t* Data, size_t Size);
std::string Base64UrlEncode(const uint8_t* Data, size_t Size);

// Standard Base64 with padding; false for text that is not exactly that.
bool Base64Decode(std::string_view Text, std::vector<uint8_t>& Out);

FTokenDigest DigestToken(std::string_view Token);

// Equality that takes the same time wherever the texts differ and whatever their lengths.
bool ConstantTimeEquals(std::string_view A, std::string_view B);

// Clears a secret before its memory is released.
void WipeSecret(void* Data, size_t Size);
} // namespace AccountService
