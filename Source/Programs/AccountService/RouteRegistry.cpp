/*
 * Registers handlers on the HTTP server under the configured base path and notes the method for
 * each path. Post collects the body itself, within the size limit, before it calls the handler;
 * PostKeyedJson builds on Post and adds the server key and JSON object checks. Get and Post both
 * pass handlers through WithFaults. Registered handlers can hold references to the context, so it
 * must outlive their use.
 */
#include "RouteRegistry.h"

#include "HttpReplies.h"
#include "TestControls.h"

namespace AccountService
{
FRouteRegistry::FRouteRegistry(httplib::Server& InServer, FServiceContext& InContext)
	: Server(InServer)
	, Context(InContext)
{
}

void FRouteRegistry::Note(const std::string& Path, const char* Method)
{
	(*Methods)[Path].push_back(Method);
}

void FRouteRegistry::Get(const std::string& Route, httplib::Server::Handler Handler)
{
	const std::string Path = Context.Options.BasePath + "/" + Route;
	Note(Path, "GET");
	Server.Get(Path, WithFaults(Route, std::move(Handler)));
}

void FRouteRegistry::Post(const std::string& Route, httplib::Server::Handler Handler)
{
	const std::string Path = Context.Options.BasePath + "/" + Route;
	Note(Path, "POST");
	Server.Post(Path,
		[Handler = WithFaults(Route, std::move(Handler)), Limit = Context.Options.MaxBodyBytes](const httplib::Request& Request,
			httplib::Response& Response, const httplib::ContentReader& Reader) {
			// The request is const and its body is left to the content reader, so the handler gets
			// a copy with the body filled in.
			httplib::Request WithBody = Request;
			// With neither header there is no body to wait for, so the reader is skipped and the
			// handler sees an empty one.
			if (Request.has_header("Content-Length") || Request.has_header("Transfer-Encoding"))
			{
				size_t Received = 0;
				const bool bRead = Reader([&WithBody, &Received, Limit](const char* Data, size_t Length) {
					Received += Length;
					if (Received <= Limit)
					{
						WithBody.body.append(Data, Length);
					}
					// Past the limit, data is counted and thrown away for a while before reading
					// stops. With a limit of 100 and a drain of 50, bytes 101 to 150 are still
					// taken, and a total of 151 ends the read.
					return Received <= Limit + OverLimitDrainBytes;
				});
				// Tested before bRead, because stopping the drain makes the read fail as well, and
				// the reply would then lack its reason.
				if (Received > Limit)
				{
					ReplyReason(Response, 413, "The request body is too large.");
					return;
				}
				if (!bRead)
				{
					// The library has set 400 for a broken body or 413 for one over the limit.
					return;
				}
			}
			// Matches only at the start of the value, so a charset parameter after the type does
			// no harm.
			if (Request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
			{
				httplib::detail::parse_query_text(WithBody.body, WithBody.params);
			}
			Handler(WithBody, Response);
		});
}

void FRouteRegistry::PostKeyedJson(const std::string& Route, FKeyedJsonHandler Handler)
{
	Post(Route, [&Context = Context, Handler](const httplib::Request& Request, httplib::Response& Response) {
		if (!RequireServerKey(Request, Response, Context.Options.ServerKey))
		{
			return;
		}
		const std::optional<FJson> Body = RequireJsonObject(Request, Response);
		if (Body)
		{
			Handler(Context, *Body, Response);
		}
	});
}

httplib::Server::Handler FRouteRegistry::WithFaults(const std::string& Route, httplib::Server::Handler Handler) const
{
	// Routes under "test/" are exempt, so an injected fault cannot block the routes that control
	// the tests.
	if (!Context.Options.bTestControls || Route.rfind("test/", 0) == 0)
	{
		return Handler;
	}
	return [&Controls = Context.Controls, Route, Handler = std::move(Handler)](const httplib::Request& Request, httplib::Response& Response) {
		const std::optional<FRouteFault> Fault = Controls.TakeFault(Route);
		// The real handler runs when no fault is waiting or when ApplyRouteFault returns false;
		// true means the handler must not run.
		if (!Fault || !ApplyRouteFault(*Fault, Controls, Request, Response))
		{
			Handler(Request, Response);
		}
	};
}
} // namespace AccountService
