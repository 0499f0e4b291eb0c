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

// The account whose password this is; the same work is done for an unknown name.
std::optional<FAccount> CheckPassword(FServiceContext& Context, const std::string& Username, const std::string& Password);

// A new session token of the kind, stored only as its digest.
FIssuedSession IssueSession(FServiceContext& Context, const std::string& AccountId, ESessionKind Kind);

// The account of a live session token of the kind.
std::optional<FAccount> FindSessionAccount(FServiceContext& Context, const std::string& Token, ESessionKind Kind);

// The signed-in account of a request's Bearer token.
std::optional<FAccount> SignedInAccount(FServiceContext& Context, const httplib::Request& Request);
} // namespace AccountService
