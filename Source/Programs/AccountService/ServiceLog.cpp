/*
 * Writes each message as one flushed line on standard error, under a mutex that keeps the lines of
 * different threads whole, and turns outside text into printable ASCII.
 */
#include "ServiceLog.h"

#include <cstdio>
#include <mutex>

namespace AccountService
{
namespace
{
std::mutex LogMutex;

void WriteLine(const char* Level, std::string_view Message)
{
	std::lock_guard Lock(LogMutex);
	// A string_view need not end in a null character, so its length is passed along.
	std::fprintf(stderr, "AccountService %s: %.*s\n", Level, static_cast<int>(Message.size()), Message.data());
	std::fflush(stderr);
}
} // namespace

void LogInfo(std::string_view Message)
{
	WriteLine("info", Message);
}

void LogError(std::string_view Message)
{
	WriteLine("error", Message);
}

std::string SanitizeForLog(std::string_view Text, size_t MaxLength)
{
	std::string Clean;
	// The limit counts input bytes before escaping: a newline becomes the four characters \x0a, so
	// the result can be longer than MaxLength.
	for (char C : Text.substr(0, MaxLength))
	{
		const unsigned char Byte = static_cast<unsigned char>(C);
		if (Byte < 0x20 || Byte >= 0x7F)
		{
			char Escaped[5];
			std::snprintf(Escaped, sizeof(Escaped), "\\x%02x", Byte);
			Clean += Escaped;
		}
		else
		{
			Clean += C;
		}
	}
	if (Text.size() > MaxLength)
	{
		Clean += "...";
	}
	return Clean;
}
} // namespace AccountService
