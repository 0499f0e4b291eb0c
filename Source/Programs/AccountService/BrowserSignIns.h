#pragma once

#include "TokenCrypto.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace AccountService
{
// Pending browser sign-ins. Each has two secrets: the poll token, which only the game holds, and the approval
// code in the page address, which the browser sees. Whoever sees the address can approve, but never read the
// resulting sign-in.
class FBrowserSignIns
{
public:
	static constexpr int64_t LifetimeMs = 300000;
	static constexpr size_t MaxPending = 1000;

	struct FStarted
	{
		std::string PollToken;
		std::string ApprovalCode;
	};

	enum class EPollState
	{
		Unknown, // never issued, expired, or already collected
		Pending,
		Approved,
	};

	struct FPollResult
	{
		EPollState State = EPollState::Unknown;
		std::string AccountId;
	};

	// Nothing when too many sign-ins are pending at once.
	std::optional<FStarted> Start(int64_t NowMs);

	bool IsAwaitingApproval(std::string_view ApprovalCode, int64_t NowMs);
	// False when the code is unknown, expired or already used.
	bool Approve(std::string_view ApprovalCode, const std::string& AccountId, int64_t NowMs);
	// An approved sign-in is handed out once and then forgotten.
	FPollResult Poll(std::string_view PollToken, int64_t NowMs);

private:
	struct FAttempt
	{
		FTokenDigest ApprovalDigest;
		int64_t StartedAtMs = 0;
		std::string ApprovedAccountId;
	};

	void PruneLocked(int64_t NowMs);
	FAttempt* FindByCodeLocked(std::string_view ApprovalCode, int64_t NowMs);

	std::mutex Mutex;
	std::unordered_map<FTokenDigest, FAttempt> AttemptsByPoll;
	std::unordered_map<FTokenDigest, FTokenDigest> PollByApproval;
};
} // namespace AccountService
