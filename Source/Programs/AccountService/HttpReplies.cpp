/*
 * Builds JSON replies and makes the request checks that handlers share. ReplyReason and both
 * Require functions end in ReplyJson, so refusals carry its no-store header too. The Require
 * functions write the refusal themselves, so a caller that gets nothing or false returns without
 * replying again.
 */
#include "HttpReplies.h"

#include "TokenCrypto.h"

namespace AccountService
{
void ReplyJson(httplib::Response& Response, int Status, const FJson& Body)
{
	Response.status = Status;
	// Replies carry tokens and keys: no cache may keep them.
	Response.set_header("Cache-Control", "no-store");
	// Replacing invalid UTF-8 keeps a bad stored name from turning a reply into a failure.
	Response.set_content(Body.dump(-1, ' ', false, FJson::error_handler_t::replace), "application/json");
}

void ReplyReason(httplib::Response& Response, int Status, std::string_view Reason)
{
	ReplyJson(Response, Status, FJson{{"reason", Reason}});
}

std::optional<FJson> RequireJsonObject(const httplib::Request& Request, httplib::Response& Response)
{
	std::optional<FJson> Body = ParseJsonObject(Request.body);
	if (!Body)
	{
		ReplyReason(Response, 400, "The request body must be a JSON object.");
	}
	return Body;
}

std::optional<std::string> BearerToken(const httplib::Request& Request)
{
	constexpr std::string_view Scheme = "Bearer ";
	const std::string Header = Request.get_header_value("Authorization");
	// The size test also refuses a scheme with no token after it: "Bearer " is 7 characters, so a
	// header needs at least 8 to pass.
	if (Header.size() <= Scheme.size() || Header.compare(0, Scheme.size(), Scheme) != 0)
	{
		return std::nullopt;
	}
	return Header.substr(Scheme.size());
}

bool RequireServerKey(const httplib::Request& Request, httplib::Response& Response, const std::string& ServerKey)
{
	if (Request.has_header("X-Server-Key") && ConstantTimeEquals(Request.get_header_value("X-Server-Key"), ServerKey))
	{
		return true;
	}
	ReplyReason(Response, 403, "Server key rejected.");
	return false;
}
} // namespace AccountService
