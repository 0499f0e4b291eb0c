#pragma once

#include <string>
#include <string_view>

namespace AccountService
{
// OWASP's current figure for PBKDF2-HMAC-SHA256; tests pass a small count to stay fast.
constexpr int DefaultPasswordIterations = 600000;

// "pbkdf2-sha256$<iterations>$<salt>$<hash>" with a fresh 16-byte salt, both parts standard Base64.
// The iteration count travels with the hash, so raising the default later keeps old passwords working.
std::string HashPassword(std::string_view Password, int Iterations);

// False for a wrong password and for a stored text that is not a hash this service wrote.
bool VerifyPassword(std::string_view Password, std::string_view StoredHash);
} // namespace AccountService
