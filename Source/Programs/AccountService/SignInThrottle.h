#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace AccountService
{
// Counts failed password sign-ins per account and per address in fixed windows. Once either count reaches its
// limit, sign-ins for that account or from that address are refused, right password or not, until the window
// ends: guessing gets a few tries per window however it is spread.
class FSignInThrottle
{
public:
	FSignInThrottle(int InMaxPerAccount, int InMaxPerAddress, int64_t InWindowMs);

	bool IsThrottled(const std::string& Username, const std::string& Address, int64_t NowMs);
	void RecordFailure(const std::string& Username, const std::string& Address, int64_t NowMs);

private:
	struct FWindow
	{
		int Failures = 0;
		int64_t StartMs = 0;
	};
	using FWindows = std::map<std::string, FWindow>;

	bool IsOverLimit(FWindows& Windows, const std::string& Key, int Limit, int64_t NowMs) const;
	void Count(FWindows& Windows, const std::string& Key, int64_t NowMs);

	const int MaxPerAccount;
	const int MaxPerAddress;
	const int64_t WindowMs;
	std::mutex Mutex;
	FWindows ByAccount;
	FWindows ByAddress;
};
} // namespace AccountService
