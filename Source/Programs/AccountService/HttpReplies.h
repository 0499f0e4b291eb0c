#pragma once

#include "JsonFields.h"

#include <httplib.h>

#include <optional>
#include <string>
#include <string_view>

namespace AccountService
{
void ReplyJson(httplib::Response& Response, int Status, const FJson& Body);

// {"reason": "..."}: the field the game shows or logs when a request is refused.
void ReplyReason(httplib::Response& Response, int Status, std::string_view Reason);

// The body as a JSON object; anything else is answered 400 here and gives nothing.
std::optional<FJson> RequireJsonObject(const httplib::Request& Request, httplib::Response& Response);

// The token of an "Authorization: Bearer <token>" header.
std::optional<std::string> BearerToken(const httplib::Request& Request);

// Answers 403 unless the request carries exactly the configured X-Server-Key.
bool RequireServerKey(const httplib::Request& Request, httplib::Response& Response, const std::string& ServerKey);
} // namespace AccountService
