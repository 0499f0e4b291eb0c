#include "SignInThrottle.h"

#include <algorithm>
#include <cctype>

namespace AccountService
{
namespace
{
// Past this many remembered keys, ended windows are dropped, so a spray of names or addresses cannot grow the
// tables without bound.
constexpr size_t PruneAbove = 10000;

// User names match ignoring case, so "MIRA" and "mira" count against one account.
std::string AccountKey(const std::string& Username)
{
	std::string Key = Username;
	std::transform(Key.begin(), Key.end(), Key.begin(), [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
	return Key;
}
} // namespace

FSignInThrottle::FSignInThrottle(int InMaxPerAccount, int InMaxPerAddress, int64_t InWindowMs)
	: MaxPerAccount(InMaxPerAccount)
	, MaxPerAddress(InMaxPerAddress)
	, WindowMs(InWindowMs)
{
}

bool FSignInThrottle::IsThrottled(const std::string& Username, const std::string& Address, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	return IsOverLimit(ByAccount, AccountKey(Username), MaxPerAccount, NowMs) || IsOverLimit(ByAddress, Address, MaxPerAddress, NowMs);
}

void FSignInThrottle::RecordFailure(const std::string& Username, const std::string& Address, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	Count(ByAccount, AccountKey(Username), NowMs);
	Count(ByAddress, Address, NowMs);
}

bool FSignInThrottle::IsOverLimit(FWindows& Windows, const std::string& Key, int Limit, int64_t NowMs) const
{
	const auto Found = Windows.find(Key);
	return Found != Windows.end() && NowMs - Found->second.StartMs < WindowMs && Found->second.Failures >= Limit;
}

void FSignInThrottle::Count(FWindows& Windows, const std::string& Key, int64_t NowMs)
{
	if (Windows.size() > PruneAbove)
	{
		std::erase_if(Windows, [this, NowMs](const auto& Entry) { return NowMs - Entry.second.StartMs >= WindowMs; });
	}
	FWindow& Window = Windows[Key];
	if (NowMs - Window.StartMs >= WindowMs)
	{
		Window = FWindow{0, NowMs};
	}
	++Window.Failures;
}
} // namespace AccountService
