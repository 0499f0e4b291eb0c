#pragma once

#include "ServiceContext.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace AccountService
{
struct FIssuedSession
{
	std::string Token;
	int64_t ExpiresAtMs = 0;
};

struct FPasswordCheck
{
	// The account whose password this is.
	std::optional<FAccount> Account;
	// Refused unchecked: too many failed sign-ins for this account or from this address of late.
	bool bThrottled = false;
};

// Shown when a sign-in is refused for too many failures.
inline constexpr const char* ThrottledSignInReason = "Too many failed sign-ins. Try again in a few minutes.";

// Checks a sign-in from the address; the same work is done for an unknown name, and every failure counts
// against the name and the address.
FPasswordCheck CheckPassword(FServiceContext& Context, const std::string& Username, const std::string& Password, const std::string& Address);

// A new session token of the kind, stored only as its digest.
FIssuedSession IssueSession(FServiceContext& Context, const std::string& AccountId, ESessionKind Kind);

// The account of a live session token of the kind.
std::optional<FAccount> FindSessionAccount(FServiceContext& Context, const std::string& Token, ESessionKind Kind);

// The signed-in account of a request's Bearer token.
std::optional<FAccount> SignedInAccount(FServiceContext& Context, const httplib::Request& Request);
} // namespace AccountService
