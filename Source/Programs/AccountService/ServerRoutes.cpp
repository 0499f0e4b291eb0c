/*
 * Answers the game server's calls: each keyed handler takes the parsed JSON body, works on shared
 * state through the service context, and replies with JSON or with an error status and a reason.
 * Redeeming issues the server session that validate and profile later look up through
 * SessionOfBody, so it comes before them. Save and death instead parse the body into a request for
 * the store, whose outcome picks the status.
 */
#include "ServerRoutes.h"

#include "HttpReplies.h"
#include "SessionAuth.h"

namespace AccountService
{
namespace
{
void HandleRedeem(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	const auto JoinToken = StringField(Body, "join_token");
	if (!JoinToken)
	{
		ReplyReason(Response, 400, "A redemption needs a join_token.");
		return;
	}
	std::optional<FJoinTickets::FRedeemed> Ticket = Context.JoinTickets.Redeem(*JoinToken, Context.Clock.NowMs());
	// The account is looked up only when a ticket came back. A ticket whose account cannot be
	// found ends in the same 401 as a bad token, so the caller cannot tell the two apart.
	const std::optional<FAccount> Account = Ticket ? Context.Store.FindAccountById(Ticket->AccountId) : std::nullopt;
	if (Account)
	{
		// Issued only once the account is known, so a refused redemption leaves no session behind.
		const FIssuedSession Session = IssueSession(Context, Account->AccountId, ESessionKind::Server);
		ReplyJson(Response, 200,
			FJson{{"server_session", Session.Token},
				{"encryption_key", Base64Encode(Ticket->Key.data(), Ticket->Key.size())},
				{"account_id", Account->AccountId},
				{"display_name", Account->DisplayName}});
	}
	else
	{
		ReplyReason(Response, 401, "Join credential expired or invalid.");
	}
	if (Ticket)
	{
		// Wiped last because the reply above still has to encode the key. This also runs when a
		// ticket was found but its account was not.
		WipeSecret(Ticket->Key.data(), Ticket->Key.size());
	}
}

// The server session of a body's "authtoken", when it is live and, if the body names one, of that account.
std::optional<FAccount> SessionOfBody(FServiceContext& Context, const FJson& Body, std::string& OutReason)
{
	const auto Token = StringField(Body, "authtoken");
	std::optional<FAccount> Account = Token ? FindSessionAccount(Context, *Token, ESessionKind::Server) : std::nullopt;
	if (!Account)
	{
		OutReason = "Session expired or revoked.";
		return std::nullopt;
	}
	const auto ClaimedAccount = StringField(Body, "account_id");
	if (ClaimedAccount && *ClaimedAccount != Account->AccountId)
	{
		OutReason = "Session belongs to another account.";
		return std::nullopt;
	}
	return Account;
}

// A dead session is an answer here, not an error: the reply is 200 with "valid" false and the
// reason. Only a body without an authtoken gets 400.
void HandleValidate(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	if (!StringField(Body, "authtoken"))
	{
		ReplyReason(Response, 400, "A validation needs an authtoken.");
		return;
	}
	std::string Reason;
	const std::optional<FAccount> Account = SessionOfBody(Context, Body, Reason);
	if (!Account)
	{
		ReplyJson(Response, 200, FJson{{"valid", false}, {"reason", Reason}});
		return;
	}
	ReplyJson(Response, 200, FJson{{"valid", true}, {"account_id", Account->AccountId}, {"display_name", Account->DisplayName}});
}

void HandleProfile(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	std::string Reason;
	const std::optional<FAccount> Account = SessionOfBody(Context, Body, Reason);
	// A missing token is no separate case here, unlike in validation: SessionOfBody fails on it
	// and the reply is 401.
	if (!Account)
	{
		ReplyReason(Response, 401, Reason);
		return;
	}
	const FProgress Progress = Context.Store.LoadProgress(Account->AccountId);
	ReplyJson(Response, 200, BuildProfileReply(Account->AccountId, Account->DisplayName, Progress));
}

void HandleSave(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	FSaveRequest Save;
	std::string Reason;
	if (!ParseSaveBody(Body, Save, Reason))
	{
		ReplyReason(Response, 400, Reason);
		return;
	}
	const FSaveResult Result = Context.Store.SaveProgress(Save, Context.Clock.NowMs());
	// There is no default case, so a new outcome needs its own case here or the handler returns
	// without writing a reply.
	switch (Result.Outcome)
	{
	case ESaveOutcome::Saved:
		ReplyJson(Response, 200, FJson{{"success", true}, {"revision", Result.StoredRevision}});
		break;
	case ESaveOutcome::Stale:
		// The stored revision goes back with the refusal, so the caller learns which one the store
		// holds.
		ReplyJson(Response, 409, FJson{{"reason", Result.Reason}, {"revision", Result.StoredRevision}});
		break;
	case ESaveOutcome::UnknownAccount:
		ReplyReason(Response, 404, Result.Reason);
		break;
	}
}

void HandleDeath(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	FDeathRequest Death;
	std::string Reason;
	if (!ParseDeathBody(Body, Death, Reason))
	{
		ReplyReason(Response, 400, Reason);
		return;
	}
	const FDeathResult Result = Context.Store.RecordDeath(Death, Context.Clock.NowMs());
	switch (Result.Outcome)
	{
	case EDeathOutcome::NewLife:
		ReplyJson(Response, 200, FJson{{"life_id", Result.NewLifeId}});
		break;
	case EDeathOutcome::Conflict:
		ReplyReason(Response, 409, Result.Reason);
		break;
	case EDeathOutcome::UnknownAccount:
		ReplyReason(Response, 404, Result.Reason);
		break;
	}
}
} // namespace

void RegisterServerRoutes(FRouteRegistry& Routes)
{
	Routes.PostKeyedJson("join/redeem", HandleRedeem);
	Routes.PostKeyedJson("validate", HandleValidate);
	Routes.PostKeyedJson("profile", HandleProfile);
	Routes.PostKeyedJson("save", HandleSave);
	Routes.PostKeyedJson("death", HandleDeath);
	Routes.Get("public-ip", [](const httplib::Request& Request, httplib::Response& Response) {
		// Keeps a cache from handing one caller's address to another.
		Response.set_header("Cache-Control", "no-store");
		Response.set_content(Request.remote_addr, "text/plain");
	});
}
} // namespace AccountService
