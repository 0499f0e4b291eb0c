#pragma once

#include "RouteRegistry.h"
#include "ServiceContext.h"

#include <httplib.h>

namespace AccountService
{
// The test/... routes, registered only when the service was started with the test flag. Each needs the
// X-Server-Key as well, so a test flag left on by mistake still does not open the service to anyone.
//   POST test/health    {"online", "joining_enabled", "message"}  any subset
//   POST test/fault     {"route", "kind": status|malformed|oversized|delay|drop, "status", "delay_ms", "bytes", "count"}
//   POST test/faults/clear  {"route"} or {} for every route
//   POST test/revoke    {"token"} one session, or {"username"} every session of the account
//   GET  test/requests  the request log; POST test/requests/clear empties it
//   POST test/clock     {"advance_seconds"}  moves the service clock forward
void RegisterTestControls(FRouteRegistry& Routes, FServiceContext& Context);

// Applies a forced fault to a request before its route runs; true when the fault has answered it, false when
// the route is still to run (after a delay).
bool ApplyRouteFault(const FRouteFault& Fault, FServiceControls& Controls, const httplib::Request& Request, httplib::Response& Response);
} // namespace AccountService
