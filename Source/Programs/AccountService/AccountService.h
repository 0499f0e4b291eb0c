#pragma once

#include "AccountStore.h"
#include "BrowserSignIns.h"
#include "ConnectionLimits.h"
#include "JoinTickets.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceControls.h"
#include "ServiceOptions.h"
#include "SignInThrottle.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib
{
class SSLServer;
}

namespace AccountService
{
// The whole service: storage, the HTTPS server and its routes. Start returns once the service answers;
// Stop (also run by the destructor) waits for the worker threads to finish.
class FAccountService
{
public:
	explicit FAccountService(FServiceOptions InOptions, std::shared_ptr<const IServiceClock> InClock = nullptr);
	~FAccountService();
	FAccountService(const FAccountService&) = delete;
	FAccountService& operator=(const FAccountService&) = delete;

	bool Start(std::string& OutError);
	void Stop();

	// False once the listener has stopped, whether by Stop or by a failure.
	bool IsRunning() const;
	int Port() const;
	// "https://127.0.0.1:<port>/ostrel", the address given out in links.
	const std::string& BaseUrl() const;

private:
	bool OpenStore(std::string& OutError);
	bool CreateServer(std::string& OutError);
	bool Bind(std::string& OutError);
	void InstallHandlers();
	std::string RouteOf(const std::string& Path) const;

	FServiceOptions Options;
	FServiceClock Clock;
	std::unique_ptr<FAccountStore> Store;
	FJoinTickets JoinTickets;
	FBrowserSignIns BrowserSignIns;
	FServiceControls Controls;
	FSignInThrottle SignInThrottle;
	std::unique_ptr<FServiceContext> Context;
	// Outlives the server, whose connections it watches until the last one is freed.
	std::unique_ptr<FConnectionLimits> ConnectionLimits;
	std::unique_ptr<httplib::SSLServer> Server;
	std::thread ListenThread;
	std::atomic<bool> bListening{false};
	int BoundPort = 0;
	std::string PublicBaseUrl;
};
} // namespace AccountService
