/*
 * Issues and redeems join tickets in a map keyed by the token's digest, so the token itself is not
 * stored there. Issue prunes expired tickets before it adds one, Redeem removes the one it finds,
 * and both do so under the mutex. The caller supplies the time, and a key in the map is wiped
 * before its entry is erased.
 */
#include "JoinTickets.h"

namespace AccountService
{
FJoinTickets::~FJoinTickets()
{
	for (auto& [Digest, Ticket] : Tickets)
	{
		WipeSecret(Ticket.Key.data(), Ticket.Key.size());
	}
}

FJoinTickets::FIssued FJoinTickets::Issue(const std::string& AccountId, int64_t NowMs)
{
	FIssued Issued{NewToken(), RandomKey()};
	std::lock_guard Lock(Mutex);
	PruneLocked(NowMs);
	Tickets[DigestToken(Issued.JoinToken)] = FTicket{AccountId, Issued.Key, NowMs};
	return Issued;
}

std::optional<FJoinTickets::FRedeemed> FJoinTickets::Redeem(std::string_view JoinToken, int64_t NowMs)
{
	if (!IsTokenShaped(JoinToken))
	{
		return std::nullopt;
	}
	std::lock_guard Lock(Mutex);
	const auto Found = Tickets.find(DigestToken(JoinToken));
	if (Found == Tickets.end())
	{
		return std::nullopt;
	}
	FTicket Ticket = Found->second;
	WipeSecret(Found->second.Key.data(), Found->second.Key.size());
	Tickets.erase(Found);
	const int64_t AgeMs = NowMs - Ticket.IssuedAtMs;
	// An age of 29999 ms still redeems and 30000 does not. A negative age, as after the clock was
	// set back, is refused too.
	if (AgeMs < 0 || AgeMs >= LifetimeMs)
	{
		WipeSecret(Ticket.Key.data(), Ticket.Key.size());
		return std::nullopt;
	}
	return FRedeemed{Ticket.AccountId, Ticket.Key};
}

void FJoinTickets::PruneLocked(int64_t NowMs)
{
	for (auto It = Tickets.begin(); It != Tickets.end();)
	{
		if (NowMs - It->second.IssuedAtMs >= LifetimeMs)
		{
			WipeSecret(It->second.Key.data(), It->second.Key.size());
			It = Tickets.erase(It);
		}
		else
		{
			++It;
		}
	}
}
} // namespace AccountService
