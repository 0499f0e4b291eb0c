/*
 * Serves the HTML side of a browser sign-in: a GET shows a username and password form for an
 * approval code, and the POST of that form checks the password and marks the waiting attempt as
 * approved. Both handlers first ask BrowserSignIns whether the code still awaits approval, and
 * send the same 404 page if it does not. No session is issued here: the approved account id stays
 * in BrowserSignIns until the game polls for it.
 */
#include "ApprovalPage.h"

#include "SessionAuth.h"

namespace AccountService
{
namespace
{
// Title is escaped here but BodyHtml goes in as it is, so callers must escape outside text before
// building it.
void ReplyPage(httplib::Response& Response, int Status, const std::string& Title, const std::string& BodyHtml)
{
	Response.status = Status;
	Response.set_header("Cache-Control", "no-store");
	// The code is in the address: keep it out of referrers, frames and anything the page could load.
	Response.set_header("Referrer-Policy", "no-referrer");
	Response.set_header("X-Frame-Options", "DENY");
	// default-src does not cover form targets, so form-action is named separately to keep posts on
	// this origin.
	Response.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'");
	Response.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(Title)
			+ "</title><style>body{font-family:sans-serif;max-width:28em;margin:4em auto}label,input{display:block;margin:.4em 0}</style>"
			  "</head><body><h1>"
			+ HtmlEscape(Title) + "</h1>\n" + BodyHtml + "\n</body></html>\n",
		"text/html; charset=utf-8");
}

std::string SignInForm(const FServiceContext& Context, const std::string& Code, const std::string& Notice)
{
	std::string Html;
	if (!Notice.empty())
	{
		Html += "<p><strong>" + HtmlEscape(Notice) + "</strong></p>\n";
	}
	// The hidden field carries the code into the POST, which lets a failed try show the form again
	// for the same attempt.
	Html += "<p>Sign in to continue in Ostrel Grove.</p>\n<form method=\"post\" action=\"" + HtmlEscape(Context.Options.BasePath)
		+ "/approve\">\n<input type=\"hidden\" name=\"code\" value=\"" + HtmlEscape(Code)
		+ "\">\n<label>Username <input name=\"username\" autocomplete=\"username\" required></label>\n"
		  "<label>Password <input name=\"password\" type=\"password\" autocomplete=\"current-password\" required></label>\n"
		  "<input type=\"submit\" value=\"Sign in\">\n</form>";
	return Html;
}

void ReplyExpired(httplib::Response& Response)
{
	ReplyPage(Response, 404, "Sign-in link expired",
		"<p>This sign-in link has expired or was already used. Start the sign-in again from the game.</p>");
}

void HandleApprovalForm(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::string Code = Request.get_param_value("code");
	if (!Context.BrowserSignIns.IsAwaitingApproval(Code, Context.Clock.NowMs()))
	{
		ReplyExpired(Response);
		return;
	}
	ReplyPage(Response, 200, "Sign in", SignInForm(Context, Code, std::string()));
}

void HandleApproval(FServiceContext& Context, const httplib::Request& Request, httplib::Response& Response)
{
	const std::string Code = Request.get_param_value("code");
	// Tested before the password, so a dead code never reaches CheckPassword.
	if (!Context.BrowserSignIns.IsAwaitingApproval(Code, Context.Clock.NowMs()))
	{
		ReplyExpired(Response);
		return;
	}
	const FPasswordCheck Check =
		CheckPassword(Context, Request.get_param_value("username"), Request.get_param_value("password"), Request.remote_addr);
	if (Check.bThrottled)
	{
		ReplyPage(Response, 429, "Sign in", SignInForm(Context, Code, ThrottledSignInReason));
		return;
	}
	const std::optional<FAccount>& Account = Check.Account;
	if (!Account)
	{
		ReplyPage(Response, 401, "Sign in", SignInForm(Context, Code, "Wrong username or password."));
		return;
	}
	// The code can expire or be approved by another request while the password is checked, so
	// Approve tests it again under its lock and the first approval wins.
	if (!Context.BrowserSignIns.Approve(Code, Account->AccountId, Context.Clock.NowMs()))
	{
		ReplyExpired(Response);
		return;
	}
	ReplyPage(Response, 200, "Signed in",
		"<p>Signed in as " + HtmlEscape(Account->DisplayName) + ". You can close this page and return to the game.</p>");
}
} // namespace

// Each input character is handled once, so the ampersand of an added entity is not escaped again:
// R&D becomes R&amp;D. Both quote characters are replaced because the result also goes into quoted
// attributes.
std::string HtmlEscape(std::string_view Text)
{
	std::string Escaped;
	Escaped.reserve(Text.size());
	for (char C : Text)
	{
		switch (C)
		{
		case '&': Escaped += "&amp;"; break;
		case '<': Escaped += "&lt;"; break;
		case '>': Escaped += "&gt;"; break;
		case '"': Escaped += "&quot;"; break;
		case '\'': Escaped += "&#39;"; break;
		default: Escaped += C;
		}
	}
	return Escaped;
}

void RegisterApprovalPage(FRouteRegistry& Routes, FServiceContext& Context)
{
	// The handlers hold Context by reference, so it must outlive the registered routes.
	Routes.Get("approve", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleApprovalForm(Context, Request, Response);
	});
	Routes.Post("approve", [&Context](const httplib::Request& Request, httplib::Response& Response) {
		HandleApproval(Context, Request, Response);
	});
}
} // namespace AccountService
