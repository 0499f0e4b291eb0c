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
// Single-use join credentials, each paired with the connection key that the client and the game server must
// both receive. Kept in memory only: they live for 30 seconds, and a restart simply makes the player join again.
class FJoinTickets
{
public:
	static constexpr int64_t LifetimeMs = 30000;

	struct FIssued
	{
		std::string JoinToken;
		FKeyBytes Key{};
	};

	struct FRedeemed
	{
		std::string AccountId;
		FKeyBytes Key{};
	};

	FJoinTickets() = default;
	FJoinTickets(const FJoinTickets&) = delete;
	FJoinTickets& operator=(const FJoinTickets&) = delete;
	~FJoinTickets();

	FIssued Issue(const std::string& AccountId, int64_t NowMs);

	// The ticket is gone after the first attempt that names it, whether that attempt was in time or not.
	std::optional<FRedeemed> Redeem(std::string_view JoinToken, int64_t NowMs);

private:
	struct FTicket
	{
		std::string AccountId;
		FKeyBytes Key{};
		int64_t IssuedAtMs = 0;
	};

	void PruneLocked(int64_t NowMs);

	std::mutex Mutex;
	std::unordered_map<FTokenDigest, FTicket> Tickets;
};
} // namespace AccountService
