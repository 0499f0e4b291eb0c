/*
 * Checks passwords and issues the session tokens that stand in for them on later requests.
 * CheckPassword asks the throttle before it touches the store. IssueSession saves a token only as
 * its digest, so FindSessionAccount has to digest a presented token the same way to find it again.
 * Expiry and throttling both take their time from the context's clock, in milliseconds.
 */
#include "SessionAuth.h"

#include "PasswordHash.h"
#include "HttpReplies.h"

namespace AccountService
{
FPasswordCheck CheckPassword(FServiceContext& Context, const std::string& Username, const std::string& Password, const std::string& Address)
{
	const int64_t NowMs = Context.Clock.NowMs();
	if (Context.SignInThrottle.IsThrottled(Username, Address, NowMs))
	{
		// Returning before RecordFailure means that attempts made while throttled add nothing to
		// the counts.
		return FPasswordCheck{std::nullopt, true};
	}
	std::string StoredHash;
	std::optional<FAccount> Account = Context.Store.FindAccountByUsername(Username, StoredHash);
	const bool bMatches = VerifyPassword(Password, Account ? StoredHash : Context.DecoyPasswordHash);
	// Account is tested as well as the match, so an unknown name is refused even if the password
	// happens to fit the decoy hash.
	if (!Account || !bMatches)
	{
		Context.SignInThrottle.RecordFailure(Username, Address, NowMs);
		return FPasswordCheck{};
	}
	return FPasswordCheck{Account, false};
}

FIssuedSession IssueSession(FServiceContext& Context, const std::string& AccountId, ESessionKind Kind)
{
	const int64_t Lifetime = Kind == ESessionKind::SignIn ? Context.Options.SignInLifetimeMs : Context.Options.ServerSessionLifetimeMs;
	const int64_t NowMs = Context.Clock.NowMs();
	FIssuedSession Issued{NewToken(), NowMs + Lifetime};
	// Sessions are only ever added here, so purging here keeps the table to the sessions still alive.
	Context.Store.PurgeExpiredSessions(NowMs);
	Context.Store.StoreSession(DigestToken(Issued.Token), Kind, AccountId, Issued.ExpiresAtMs,
		Kind == ESessionKind::SignIn ? Context.Options.MaxSignInSessionsPerAccount : 0);
	return Issued;
}

std::optional<FAccount> FindSessionAccount(FServiceContext& Context, const std::string& Token, ESessionKind Kind)
{
	// Malformed text is turned away before any hashing or store lookup.
	if (!IsTokenShaped(Token))
	{
		return std::nullopt;
	}
	return Context.Store.FindSession(DigestToken(Token), Kind, Context.Clock.NowMs());
}

std::optional<FAccount> SignedInAccount(FServiceContext& Context, const httplib::Request& Request)
{
	const std::optional<std::string> Token = BearerToken(Request);
	return Token ? FindSessionAccount(Context, *Token, ESessionKind::SignIn) : std::nullopt;
}
} // namespace AccountService
