#pragma once

#include "JsonFields.h"
#include "ServiceContext.h"

#include <httplib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AccountService
{
// Registers the service's routes under the base path, by the names the test controls use ("join/redeem").
// Every handler runs with the request's body already read, then any fault the test controls set for its route
// applies, and only then the route itself. Reading first matters: a reply sent over an unread body would leave
// that body on a kept-alive connection, to be misread as the next request.
class FRouteRegistry
{
public:
	// The methods each registered path answers, to tell a wrong method (405) from an unknown path (404).
	using FRouteMethods = std::map<std::string, std::vector<std::string>>;

	// A body just over the limit is still read (and dropped) up to this much more, so a client that sends it all
	// before it reads gets its 413 on a connection in step rather than a reset. A body declared longer than that
	// is refused from its headers alone, before any of it is read.
	static constexpr size_t OverLimitDrainBytes = 1024 * 1024;

	FRouteRegistry(httplib::Server& InServer, FServiceContext& InContext);

	void Get(const std::string& Route, httplib::Server::Handler Handler);
	// A request with neither Content-Length nor Transfer-Encoding has an empty body, as HTTP/1.1 says, rather
	// than the library's 400: an empty POST such as the join may come without any length header. Form bodies
	// are parsed into the request's parameters. Body bytes are counted as they arrive, chunked or not, and a body
	// over the limit gets 413.
	void Post(const std::string& Route, httplib::Server::Handler Handler);

	// A POST that only game servers and test harnesses may make: the X-Server-Key is checked before the body is
	// even parsed, so an unkeyed caller learns nothing; then the body must be a JSON object.
	using FKeyedJsonHandler = void (*)(FServiceContext&, const FJson&, httplib::Response&);
	void PostKeyedJson(const std::string& Route, FKeyedJsonHandler Handler);

	std::shared_ptr<const FRouteMethods> GetRouteMethods() const { return Methods; }

private:
	void Note(const std::string& Path, const char* Method);
	httplib::Server::Handler WithFaults(const std::string& Route, httplib::Server::Handler Handler) const;

	httplib::Server& Server;
	FServiceContext& Context;
	std::shared_ptr<FRouteMethods> Methods = std::make_shared<FRouteMethods>();
};
} // namespace AccountService
