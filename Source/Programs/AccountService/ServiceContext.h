#pragma once

#include "AccountStore.h"
#include "BrowserSignIns.h"
#include "JoinTickets.h"
#include "ServiceClock.h"
#include "ServiceControls.h"
#include "ServiceOptions.h"
#include "SignInThrottle.h"

#include <string>

namespace AccountService
{
// Everything a route handler may touch. Handlers run on the HTTP server's worker threads; each member
// guards itself.
struct FServiceContext
{
	const FServiceOptions& Options;
	FServiceClock& Clock;
	FAccountStore& Store;
	FJoinTickets& JoinTickets;
	FBrowserSignIns& BrowserSignIns;
	FServiceControls& Controls;
	FSignInThrottle& SignInThrottle;
	// The address the service gives out in links, without a trailing '/': "https://127.0.0.1:18897/ostrel".
	std::string PublicBaseUrl;
	// Checked against when a user name is unknown, so a failed sign-in takes as long either way.
	std::string DecoyPasswordHash;
};
} // namespace AccountService
