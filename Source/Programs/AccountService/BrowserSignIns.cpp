/*
 * Keeps browser sign-in attempts in memory from Start, through Approve, to the Poll that collects
 * the account. Two maps share one mutex: attempts are keyed by the poll token's digest, and the
 * second map leads from the approval code's digest to that key, so entries must be added and
 * removed in pairs.
 */
#include "BrowserSignIns.h"

namespace AccountService
{
namespace
{
bool IsLive(int64_t StartedAtMs, int64_t NowMs)
{
	// A negative age, as after the clock is set back, counts as expired. An age of 299999 ms is
	// still live, 300000 is not.
	const int64_t AgeMs = NowMs - StartedAtMs;
	return AgeMs >= 0 && AgeMs < FBrowserSignIns::LifetimeMs;
}
} // namespace

std::optional<FBrowserSignIns::FStarted> FBrowserSignIns::Start(int64_t NowMs)
{
	FStarted Started{NewToken(), NewToken()};
	std::lock_guard Lock(Mutex);
	// Pruning comes first so that expired attempts do not count towards MaxPending.
	PruneLocked(NowMs);
	if (AttemptsByPoll.size() >= MaxPending)
	{
		return std::nullopt;
	}
	const FTokenDigest PollDigest = DigestToken(Started.PollToken);
	const FTokenDigest ApprovalDigest = DigestToken(Started.ApprovalCode);
	AttemptsByPoll[PollDigest] = FAttempt{ApprovalDigest, NowMs, std::string()};
	PollByApproval[ApprovalDigest] = PollDigest;
	return Started;
}

bool FBrowserSignIns::IsAwaitingApproval(std::string_view ApprovalCode, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	const FAttempt* Attempt = FindByCodeLocked(ApprovalCode, NowMs);
	return Attempt && Attempt->ApprovedAccountId.empty();
}

bool FBrowserSignIns::Approve(std::string_view ApprovalCode, const std::string& AccountId, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	FAttempt* Attempt = FindByCodeLocked(ApprovalCode, NowMs);
	if (!Attempt || !Attempt->ApprovedAccountId.empty())
	{
		return false;
	}
	Attempt->ApprovedAccountId = AccountId;
	return true;
}

FBrowserSignIns::FPollResult FBrowserSignIns::Poll(std::string_view PollToken, int64_t NowMs)
{
	if (!IsTokenShaped(PollToken))
	{
		return {};
	}
	std::lock_guard Lock(Mutex);
	const auto Found = AttemptsByPoll.find(DigestToken(PollToken));
	if (Found == AttemptsByPoll.end() || !IsLive(Found->second.StartedAtMs, NowMs))
	{
		return {};
	}
	if (Found->second.ApprovedAccountId.empty())
	{
		return {EPollState::Pending, std::string()};
	}
	// The account id is copied out before the erase destroys the attempt, and the approval entry
	// goes first because its key is read from that attempt.
	FPollResult Result{EPollState::Approved, Found->second.ApprovedAccountId};
	PollByApproval.erase(Found->second.ApprovalDigest);
	AttemptsByPoll.erase(Found);
	return Result;
}

// Call with Mutex held, and use the returned pointer only while holding it, since Start and Poll
// can erase the attempt.
FBrowserSignIns::FAttempt* FBrowserSignIns::FindByCodeLocked(std::string_view ApprovalCode, int64_t NowMs)
{
	if (!IsTokenShaped(ApprovalCode))
	{
		return nullptr;
	}
	const auto Poll = PollByApproval.find(DigestToken(ApprovalCode));
	if (Poll == PollByApproval.end())
	{
		return nullptr;
	}
	const auto Attempt = AttemptsByPoll.find(Poll->second);
	if (Attempt == AttemptsByPoll.end() || !IsLive(Attempt->second.StartedAtMs, NowMs))
	{
		return nullptr;
	}
	return &Attempt->second;
}

void FBrowserSignIns::PruneLocked(int64_t NowMs)
{
	for (auto It = AttemptsByPoll.begin(); It != AttemptsByPoll.end();)
	{
		if (!IsLive(It->second.StartedAtMs, NowMs))
		{
			PollByApproval.erase(It->second.ApprovalDigest);
			It = AttemptsByPoll.erase(It);
		}
		else
		{
			++It;
		}
	}
}
} // namespace AccountService
