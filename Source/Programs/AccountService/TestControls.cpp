/*
 * Lets a test steer the running service over HTTP: its health, forced route faults, sessions,
 * request log and clock. RegisterTestControls ties each test/ route to a handler, which reads the
 * JSON fields, changes the shared state in the context and replies with the result. A fault stored
 * by HandleSetFault takes effect through ApplyRouteFault, which either answers a request itself or
 * lets its route go on.
 */
#include "TestControls.h"

#include "HttpReplies.h"
#include "SessionAuth.h"

#include <openssl/ssl.h>
#include <sys/socket.h>

namespace AccountService
{
namespace
{
FJson HealthJson(const FHealthState& Health)
{
	return FJson{{"online", Health.bOnline}, {"joining_enabled", Health.bJoiningEnabled}, {"message", Health.Message}};
}

void HandleSetHealth(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	// Starting from the current state lets absent fields keep their values: a body of {"online":
	// false} changes bOnline and leaves the other two alone.
	FHealthState Health = Context.Controls.Health();
	Health.bOnline = BoolField(Body, "online").value_or(Health.bOnline);
	Health.bJoiningEnabled = BoolField(Body, "joining_enabled").value_or(Health.bJoiningEnabled);
	Health.Message = StringField(Body, "message").value_or(Health.Message);
	Context.Controls.SetHealth(Health);
	ReplyJson(Response, 200, HealthJson(Health));
}

bool ParseFaultKind(const std::string& Name, EFaultKind& OutKind)
{
	static const std::pair<const char*, EFaultKind> Kinds[] = {{"status", EFaultKind::Status}, {"malformed", EFaultKind::MalformedBody},
		{"oversized", EFaultKind::OversizedBody}, {"delay", EFaultKind::Delay}, {"drop", EFaultKind::DropConnection}};
	for (const auto& [KindName, Kind] : Kinds)
	{
		// OutKind is written only on a match, so it means nothing when the result is false.
		if (Name == KindName)
		{
			OutKind = Kind;
			return true;
		}
	}
	return false;
}

void HandleSetFault(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	const auto Route = StringField(Body, "route");
	FRouteFault Fault;
	// Faults on test/ routes are refused, so a forced fault cannot cut off the route that clears
	// it. A missing kind becomes an empty name, which matches no entry.
	if (!Route || Route->empty() || Route->rfind("test/", 0) == 0 || !ParseFaultKind(StringField(Body, "kind").value_or(""), Fault.Kind))
	{
		ReplyReason(Response, 400, "A fault needs a route outside test/ and a kind: status, malformed, oversized, delay or drop.");
		return;
	}
	// Each optional field has its own range and falls back to a default when IntegralField yields
	// no value: status 500, a delay of 1000 ms, 4096 bytes and a count of 0.
	Fault.Status = static_cast<int>(IntegralField(Body, "status", 100, 599).value_or(500));
	Fault.DelayMs = IntegralField(Body, "delay_ms", 0, FServiceControls::MaxDelayMs).value_or(1000);
	Fault.BodyBytes = static_cast<size_t>(IntegralField(Body, "bytes", 16, 16 * 1024 * 1024).value_or(4096));
	Fault.RemainingUses = static_cast<int>(IntegralField(Body, "count", 0, 1000000).value_or(0));
	Context.Controls.SetFault(*Route, Fault);
	ReplyJson(Response, 200, FJson{{"route", *Route}, {"count", Fault.RemainingUses}});
}

void HandleClearFaults(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	const auto Route = StringField(Body, "route");
	if (Route)
	{
		Context.Controls.ClearFault(*Route);
	}
	else
	{
		Context.Controls.ClearFaults();
	}
	ReplyJson(Response, 200, FJson{{"cleared", true}});
}

void HandleRevoke(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	int Revoked = 0;
	// A token wins when both fields are given. A token that revokes nothing still gets a 200 with
	// a count of 0, while an unknown user name gets a 404.
	if (const auto Token = StringField(Body, "token"))
	{
		Revoked = Context.Store.RevokeSession(DigestToken(*Token)) ? 1 : 0;
	}
	else if (const auto Username = StringField(Body, "username"))
	{
		// The lookup also hands back the password hash, which is not needed here.
		std::string UnusedHash;
		const std::optional<FAccount> Account = Context.Store.FindAccountByUsername(*Username, UnusedHash);
		if (!Account)
		{
			ReplyReason(Response, 404, "Unknown account.");
			return;
		}
		Revoked = Context.Store.RevokeAccountSessions(Account->AccountId);
	}
	else
	{
		ReplyReason(Response, 400, "Name a token or a username.");
		return;
	}
	ReplyJson(Response, 200, FJson{{"revoked", Revoked}});
}

void HandleClearRequests(FServiceContext& Context, const FJson&, httplib::Response& Response)
{
	Context.Controls.ClearRequests();
	ReplyJson(Response, 200, FJson{{"cleared", true}});
}

void HandleAdvanceClock(FServiceContext& Context, const FJson& Body, httplib::Response& Response)
{
	const auto Seconds = NumberField(Body, "advance_seconds");
	// The upper bound is 31,536,000 seconds. Negative values are refused, so this route never
	// moves the clock back.
	if (!Seconds || *Seconds < 0 || *Seconds > 365.0 * 24 * 3600)
	{
		ReplyReason(Response, 400, "advance_seconds must be a number from 0 to one year.");
		return;
	}
	// Fractions of a second count down to the millisecond: 1.5 shifts the clock by 1500 ms, and
	// anything finer is cut off.
	Context.Clock.Shift(static_cast<int64_t>(*Seconds * 1000.0));
	ReplyJson(Response, 200, FJson{{"now", FormatIso8601Utc(Context.Clock.NowMs())}});
}

void HandleListRequests(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	// This route is registered with plain Get and takes no JSON body, so the handler checks the
	// key itself before it reads the log.
	if (!RequireServerKey(Request, Response, Context.Options.ServerKey))
	{
		return;
	}
	FJson Entries = FJson::array();
	for (const FRequestLogEntry& Entry : Context.Controls.Requests())
	{
		Entries.push_back(FJson{{"sequence", Entry.Sequence}, {"time", FormatIso8601Utc(Entry.AtMs)}, {"time_ms", Entry.AtMs},
			{"method", Entry.Method}, {"route", Entry.Route}, {"status", Entry.Status}});
	}
	ReplyJson(Response, 200, FJson{{"requests", Entries}});
}

std::string OversizedJson(size_t Bytes)
{
	// A valid object, so a client that refuses it does so for its size alone.
	const std::string Prefix = "{\"valid\":true,\"padding\":\"";
	const std::string Suffix = "\"}";
	// The wrapper takes 27 bytes, so a request for 4096 gets 4069 fill characters. The comparison
	// keeps the unsigned subtraction from wrapping: asking for 16 gives no fill and a 27-byte
	// body.
	const size_t Fill = Bytes > Prefix.size() + Suffix.size() ? Bytes - Prefix.size() - Suffix.size() : 0;
	return Prefix + std::string(Fill, 'x') + Suffix;
}
} // namespace

bool ApplyRouteFault(const FRouteFault& Fault, FServiceControls& Controls, const httplib::Request& Request, httplib::Response& Response)
{
	switch (Fault.Kind)
	{
	case EFaultKind::Status:
		ReplyReason(Response, Fault.Status, "Forced by the test controls.");
		return true;
	case EFaultKind::MalformedBody:
		Response.status = 200;
		// The text breaks off inside a literal under a 200 status and a JSON content type, so only
		// parsing the body reveals the fault.
		Response.set_content("{\"online\": tru", "application/json");
		return true;
	case EFaultKind::OversizedBody:
		Response.status = 200;
		Response.set_content(OversizedJson(Fault.BodyBytes), "application/json");
		return true;
	case EFaultKind::Delay:
		Controls.WaitDelay(Fault.DelayMs);
		// The wait is over by now, and false lets the route run and give its normal answer.
		return false;
	case EFaultKind::DropConnection:
		// Shutting the socket down makes the reply that the server still writes fail, so the caller gets no answer.
		if (Request.ssl)
		{
			const int Socket = SSL_get_fd(Request.ssl);
			// SSL_get_fd gives a negative value when no descriptor is attached.
			if (Socket >= 0)
			{
				::shutdown(Socket, SHUT_RDWR);
			}
		}
		Response.status = 500;
		// True keeps the route from running, so a dropped request has none of the route's effects.
		return true;
	}
	return false;
}

void RegisterTestControls(FRouteRegistry& Routes, FServiceContext& Context)
{
	Routes.PostKeyedJson("test/health", HandleSetHealth);
	Routes.PostKeyedJson("test/fault", HandleSetFault);
	Routes.PostKeyedJson("test/faults/clear", HandleClearFaults);
	Routes.PostKeyedJson("test/revoke", HandleRevoke);
	Routes.PostKeyedJson("test/requests/clear", HandleClearRequests);
	Routes.PostKeyedJson("test/clock", HandleAdvanceClock);
	// The lambda holds Context by reference, so the context must outlive the registered routes.
	Routes.Get("test/requests", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleListRequests(Context, Request, Response);
	});
}
} // namespace AccountService
