/*
 * Answers the game client in JSON: health, password login, logout, the two steps of a browser
 * sign-in, and join. Both ways of signing in end in IssueSession with the SignIn kind, and logout
 * and join then ask for a valid sign-in. Handlers test their input step by step, and a refusal
 * writes its reply and returns at once, so later steps can rely on the earlier ones. A join turns
 * the sign-in into an expiring ticket with an encryption key.
 */
#include "ClientRoutes.h"

#include "HttpReplies.h"
#include "SessionAuth.h"

namespace AccountService
{
namespace
{
void HandleHealth(FServiceContext& Context, httplib::Response& Response)
{
	const FHealthState Health = Context.Controls.Health();
	// joining_enabled is reported as false while the service is offline, even if bJoiningEnabled
	// is set. This matches the test in HandleJoin, so the game is not told it can join when a join
	// would get 503.
	ReplyJson(Response, 200,
		FJson{{"online", Health.bOnline}, {"joining_enabled", Health.bOnline && Health.bJoiningEnabled}, {"message", Health.Message}});
}

void HandleLogin(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::optional<FJson> Body = RequireJsonObject(Request, Response);
	if (!Body)
	{
		return;
	}
	const auto Username = StringField(*Body, "username");
	const auto Password = StringField(*Body, "password");
	// A missing field and an empty one get the same answer, and neither reaches CheckPassword. The
	// optionals are tested before they are dereferenced.
	if (!Username || !Password || Username->empty() || Password->empty())
	{
		ReplyJson(Response, 400, FJson{{"success", false}, {"reason", "Enter username and password."}});
		return;
	}
	const FPasswordCheck Check = CheckPassword(Context, *Username, *Password, Request.remote_addr);
	// Must be tested before Account, or a throttled try without an account would be reported as a
	// wrong password.
	if (Check.bThrottled)
	{
		ReplyJson(Response, 200, FJson{{"success", false}, {"reason", ThrottledSignInReason}});
		return;
	}
	const std::optional<FAccount>& Account = Check.Account;
	if (!Account)
	{
		// A 200 refusal lets the game show the reason; a bare status would only show its number.
		ReplyJson(Response, 200, FJson{{"success", false}, {"reason", "Wrong username or password."}});
		return;
	}
	// The store keeps only a digest of the token, so this reply is where the client has to pick it
	// up.
	const FIssuedSession Session = IssueSession(Context, Account->AccountId, ESessionKind::SignIn);
	ReplyJson(Response, 200,
		FJson{{"success", true},
			{"token", Session.Token},
			{"display_name", Account->DisplayName},
			{"username", Account->Username},
			{"account_id", Account->AccountId},
			{"expires_at", FormatIso8601Utc(Session.ExpiresAtMs)}});
}

void HandleLogout(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::optional<std::string> Token = BearerToken(Request);
	// The token is looked up as a SignIn session, so one that exists only as a Server session is
	// refused rather than revoked.
	if (!Token || !FindSessionAccount(Context, *Token, ESessionKind::SignIn))
	{
		ReplyReason(Response, 401, "Not signed in.");
		return;
	}
	// The result is not needed: if another request revoked the session in the meantime, the player
	// is signed out all the same.
	Context.Store.RevokeSession(DigestToken(*Token));
	ReplyJson(Response, 200, FJson{{"success", true}});
}

void HandleBrowserStart(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	// The body only has to be a JSON object; none of its fields are read.
	if (!RequireJsonObject(Request, Response))
	{
		return;
	}
	const std::optional<FBrowserSignIns::FStarted> Started = Context.BrowserSignIns.Start(Context.Clock.NowMs());
	if (!Started)
	{
		ReplyReason(Response, 503, "Too many sign-ins are waiting for approval. Try again shortly.");
		return;
	}
	// The address carries only the approval code, while the poll token travels beside it for the
	// game to keep. expires_in is in seconds: 300000 ms gives 300.
	ReplyJson(Response, 200,
		FJson{{"browser_url", Context.PublicBaseUrl + "/approve?code=" + Started->ApprovalCode},
			{"poll_token", Started->PollToken},
			{"expires_in", FBrowserSignIns::LifetimeMs / 1000}});
}

void HandleBrowserPoll(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::optional<FJson> Body = RequireJsonObject(Request, Response);
	if (!Body)
	{
		return;
	}
	const auto PollToken = StringField(*Body, "poll_token");
	if (!PollToken || PollToken->empty())
	{
		ReplyReason(Response, 400, "A poll needs a poll_token.");
		return;
	}
	// A poll that finds the approval also removes the attempt, so polling again with the same
	// token ends in the 404 below.
	const FBrowserSignIns::FPollResult Poll = Context.BrowserSignIns.Poll(*PollToken, Context.Clock.NowMs());
	if (Poll.State == FBrowserSignIns::EPollState::Pending)
	{
		ReplyJson(Response, 202, FJson{{"pending", true}});
		return;
	}
	// The attempt holds just an account id, so the account is loaded here. An Unknown poll and an
	// id the store does not find both leave this empty and share one reply.
	const std::optional<FAccount> Account =
		Poll.State == FBrowserSignIns::EPollState::Approved ? Context.Store.FindAccountById(Poll.AccountId) : std::nullopt;
	if (!Account)
	{
		ReplyReason(Response, 404, "This sign-in is unknown, expired or already completed.");
		return;
	}
	const FIssuedSession Session = IssueSession(Context, Account->AccountId, ESessionKind::SignIn);
	ReplyJson(Response, 200,
		FJson{{"pending", false},
			{"token", Session.Token},
			{"display_name", Account->DisplayName},
			{"expires_at", FormatIso8601Utc(Session.ExpiresAtMs)}});
}

// Refusals come in a fixed order: 401 for the sign-in, 400 for a missing release, 409 for a
// different one, 503 when joining is closed. A ticket is issued only after all of them pass.
void HandleJoin(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::optional<FAccount> Account = SignedInAccount(Context, Request);
	if (!Account)
	{
		ReplyReason(Response, 401, "Your sign-in is no longer valid. Please sign in again.");
		return;
	}
	const std::string Release = Request.get_header_value("X-Ostrel-Release");
	if (Release.empty())
	{
		ReplyReason(Response, 400, "The game did not say which release it is.");
		return;
	}
	// An empty RequiredRelease accepts any release, though the header must still be present.
	// Otherwise the text must match exactly, so 1.2 and 1.2.0 would differ.
	if (!Context.Options.RequiredRelease.empty() && Release != Context.Options.RequiredRelease)
	{
		ReplyReason(Response, 409, "This game release cannot join the official server. Please update the game.");
		return;
	}
	const FHealthState Health = Context.Controls.Health();
	if (!Health.bOnline || !Health.bJoiningEnabled)
	{
		ReplyReason(Response, 503, "Joining is closed right now. Try again later.");
		return;
	}
	FJoinTickets::FIssued Ticket = Context.JoinTickets.Issue(Account->AccountId, Context.Clock.NowMs());
	ReplyJson(Response, 200,
		FJson{{"join_token", Ticket.JoinToken},
			{"encryption_key", Base64Encode(Ticket.Key.data(), Ticket.Key.size())},
			{"expires_in", FJoinTickets::LifetimeMs / 1000}});
	// Has to follow the encoding above, which reads the key from this same buffer.
	WipeSecret(Ticket.Key.data(), Ticket.Key.size());
}
} // namespace

void RegisterClientRoutes(FRouteRegistry& Routes, FServiceContext& Context)
{
	Routes.Get("health", [&Context](const httplib::Request&, httplib::Response& Response) { HandleHealth(Context, Response); });
	Routes.Post("login", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleLogin(Context, Request, Response);
	});
	Routes.Post("logout", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleLogout(Context, Request, Response);
	});
	Routes.Post("login/start", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleBrowserStart(Context, Request, Response);
	});
	Routes.Post("login/poll", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleBrowserPoll(Context, Request, Response);
	});
	Routes.Post("join", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleJoin(Context, Request, Response);
	});
}
} // namespace AccountService
