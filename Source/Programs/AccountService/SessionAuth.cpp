#include "SessionAuth.h"

#include "PasswordHash.h"
#include "HttpReplies.h"

namespace AccountService
{
std::optional<FAccount> CheckPassword(FServiceContext& Context, const std::string& Username, const std::string& Password)
{
	std::string StoredHash;
	std::optional<FAccount> Account = Context.Store.FindAccountByUsername(Username, StoredHash);
	const bool bMatches = VerifyPassword(Password, Account ? StoredHash : Context.DecoyPasswordHash);
	return Account && bMatches ? Account : std::nullopt;
}

FIssuedSession IssueSession(FServiceContext& Context, const std::string& AccountId, ESessionKind Kind)
{
	const int64_t Lifetime = Kind == ESessionKind::SignIn ? Context.Options.SignInLifetimeMs : Context.Options.ServerSessionLifetimeMs;
	FIssuedSession Issued{NewToken(), Context.Clock.NowMs() + Lifetime};
	Context.Store.StoreSession(DigestToken(Issued.Token), Kind, AccountId, Issued.ExpiresAtMs);
	return Issued;
}

std::optional<FAccount> FindSessionAccount(FServiceContext& Context, const std::string& Token, ESessionKind Kind)
{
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
