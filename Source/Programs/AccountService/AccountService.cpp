/*
 * Brings the account service up and down and puts the rules shared by its routes around the HTTPS
 * server. Start opens the store, creates the server, binds the port and installs the handlers in
 * that order, then runs the listener on its own thread and waits until it is up. A request meets
 * the pre-routing checks first, then its route, then the error or exception handler if one is
 * needed, and last the post-routing handler that records it. Stop ends the listener and joins its
 * thread.
 */
#include "AccountService.h"

#include "ApprovalPage.h"
#include "ClientRoutes.h"
#include "HttpReplies.h"
#include "PasswordHash.h"
#include "RouteRegistry.h"
#include "ServerRoutes.h"
#include "ServiceLog.h"
#include "TestControls.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <chrono>
#include <fstream>

namespace AccountService
{
namespace
{
// The request's Content-Length is a number past Limit.
bool DeclaresBodyOver(const httplib::Request& Request, size_t Limit)
{
	const std::string Declared = Request.get_header_value("Content-Length");
	// A missing or non-numeric length counts as not over the limit, so such a request is not
	// refused on this ground here.
	if (Declared.empty() || Declared.find_first_not_of("0123456789") != std::string::npos)
	{
		return false;
	}
	// The largest number of 19 digits still fits in 64 unsigned bits, so stoull cannot overflow.
	// Anything longer counts as over the limit without being parsed.
	return Declared.size() > 19 || std::stoull(Declared) > Limit;
}

void RefuseOversizedBody(httplib::Response& Response)
{
	// The body stays unread, and on a connection kept open its bytes would be taken for the next
	// request.
	Response.set_header("Connection", "close");
	ReplyReason(Response, 413, "The request body is too large.");
}

constexpr auto StartTimeout = std::chrono::seconds(5);

const char* ReasonForStatus(int Status)
{
	switch (Status)
	{
	case 404: return "No such route.";
	case 405: return "That method is not allowed here.";
	case 413: return "The request body is too large.";
	case 414: return "The request address is too long.";
	case 431: return "The request has too many headers.";
	default: return Status >= 500 ? "The account service failed." : "Bad request.";
	}
}

// A path the service knows, asked with a method it does not answer there: 405 with the methods it does.
void MarkWrongMethod(const FRouteRegistry::FRouteMethods& Methods, const httplib::Request& Request, httplib::Response& Response)
{
	// Only a 404 is turned into a 405, and only if the path is in the table. A path known for GET
	// and POST gets the Allow header "GET, POST", in the table's order.
	const auto Found = Methods.find(Request.path);
	if (Response.status != 404 || Found == Methods.end())
	{
		return;
	}
	std::string Allow;
	for (const std::string& Method : Found->second)
	{
		Allow += (Allow.empty() ? "" : ", ") + Method;
	}
	Response.status = 405;
	Response.set_header("Allow", Allow);
}

bool WritePortFile(const std::filesystem::path& File, int Port, std::string& OutError)
{
	// Written under another name first, so a reader never sees a half-written number.
	const std::filesystem::path Partial = File.string() + ".partial";
	{
		std::ofstream Out(Partial, std::ios::trunc);
		Out << Port << "\n";
		if (!Out)
		{
			OutError = "Could not write the port file " + File.string() + ".";
			return false;
		}
	}
	// The scope above has closed the stream, so the rename moves a finished file over the real
	// name in one step.
	std::error_code Error;
	std::filesystem::rename(Partial, File, Error);
	if (Error)
	{
		OutError = "Could not write the port file " + File.string() + ": " + Error.message();
		return false;
	}
	return true;
}
} // namespace

// SignInThrottle reads Options and not InOptions, which has been moved from by then. This relies
// on Options being declared before it in the class.
FAccountService::FAccountService(FServiceOptions InOptions, std::shared_ptr<const IServiceClock> InClock)
	: Options(std::move(InOptions))
	, Clock(std::move(InClock))
	, SignInThrottle(Options.MaxFailedSignInsPerAccount, Options.MaxFailedSignInsPerAddress, Options.FailedSignInWindowMs)
{
}

FAccountService::~FAccountService()
{
	// The listener thread uses Server, so it has to be joined before Server is freed.
	Stop();
	Server.reset();
}

bool FAccountService::Start(std::string& OutError)
{
	// Stop leaves Server in place, so an object that has been started and stopped is refused here
	// too. The failures before the thread starts reset Server, and Start can then be tried again.
	if (Server)
	{
		OutError = "The service is already started.";
		return false;
	}
	if (!Options.PortFile.empty())
	{
		// A port file left by an earlier run must not send anyone to a port this run has not opened.
		std::error_code Ignored;
		std::filesystem::remove(Options.PortFile, Ignored);
	}
	// The order matters: Bind needs the server from CreateServer and writes the public address
	// into the Context that OpenStore makes. The first step to fail skips the rest and leaves its
	// reason in OutError.
	if (!ValidateServiceOptions(Options, OutError) || !OpenStore(OutError) || !CreateServer(OutError) || !Bind(OutError))
	{
		Server.reset();
		return false;
	}
	InstallHandlers();
	if (!Options.PortFile.empty() && !WritePortFile(Options.PortFile, BoundPort, OutError))
	{
		Server.reset();
		return false;
	}
	// Set before the thread exists, or the wait below could see false and give up before the
	// listener had a chance to run.
	bListening = true;
	ListenThread = std::thread([this] {
		Server->listen_after_bind();
		bListening = false;
	});
	const auto Deadline = std::chrono::steady_clock::now() + StartTimeout;
	// Ends when the server runs, when the listener has already returned, or after StartTimeout.
	// The check after the loop tells success from the other two.
	while (!Server->is_running() && bListening && std::chrono::steady_clock::now() < Deadline)
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	if (!Server->is_running())
	{
		OutError = "The HTTPS listener did not start.";
		Stop();
		return false;
	}
	if (Options.bLogActivity)
	{
		LogInfo("listening on " + PublicBaseUrl + (Options.bTestControls ? " with test controls" : ""));
	}
	return true;
}

// May be called more than once: a thread already joined is skipped. It must not be called from a
// request handler, because the join waits for the workers and that handler would wait for itself.
void FAccountService::Stop()
{
	Controls.Shutdown();
	if (Server)
	{
		Server->stop();
	}
	if (ListenThread.joinable())
	{
		ListenThread.join();
	}
	bListening = false;
}

bool FAccountService::IsRunning() const
{
	return bListening && Server && Server->is_running();
}

int FAccountService::Port() const
{
	return BoundPort;
}

const std::string& FAccountService::BaseUrl() const
{
	return PublicBaseUrl;
}

bool FAccountService::OpenStore(std::string& OutError)
{
	try
	{
		Store = std::make_unique<FAccountStore>(Options.DataDir);
		Store->PurgeExpiredSessions(Clock.NowMs());
		if (Options.DevAccount)
		{
			FAccount Account;
			// An account of that name from an earlier run gets the configured display name and
			// password, so the configured sign-in works with an old data folder as well.
			const ECreateAccountResult Result = Store->CreateOrResetAccount(Options.DevAccount->Username, Options.DevAccount->DisplayName,
				HashPassword(Options.DevAccount->Password, Options.PasswordIterations), Clock.NowMs(), Account);
			if (Result != ECreateAccountResult::Created)
			{
				OutError = "The development account could not be created.";
				return false;
			}
			if (Options.bLogActivity)
			{
				LogInfo("development account " + Account.Username + " is ready");
			}
		}
		// The public address is not known yet; Bind fills it in once the port is open. The hash at
		// the end is made from a new token with the same PasswordIterations as the development
		// account's password.
		Context = std::make_unique<FServiceContext>(FServiceContext{Options, Clock, *Store, JoinTickets, BrowserSignIns, Controls,
			SignInThrottle, std::string(), HashPassword(NewToken(), Options.PasswordIterations)});
	}
	catch (const std::exception& Error)
	{
		// The store reports trouble by throwing, while Start reports it through OutError, so the
		// exception is turned into text here.
		OutError = Error.what();
		return false;
	}
	return true;
}

bool FAccountService::CreateServer(std::string& OutError)
{
	Server = std::make_unique<httplib::SSLServer>(Options.CertFile.c_str(), Options.KeyFile.c_str());
	if (!Server->is_valid())
	{
		OutError = "Could not load the certificate " + Options.CertFile.string() + " with the key " + Options.KeyFile.string() + ".";
		return false;
	}
	SSL_CTX_set_min_proto_version(Server->ssl_context(), TLS1_2_VERSION);
	ConnectionLimits = std::make_unique<FConnectionLimits>(std::chrono::milliseconds(Options.RequestDeadlineMs), Options.MaxRequestBytes,
		Options.MaxConnectionsPerAddress);
	// Attached before the port is bound, so the limits are in place for the first connection.
	ConnectionLimits->Attach(Server->ssl_context());
	// The library takes ownership of the pool it gets from this function and deletes it when
	// listening ends.
	Server->new_task_queue = [Workers = Options.WorkerThreads] { return new httplib::ThreadPool(static_cast<size_t>(Workers)); };
	// Headers and body leave in separate writes: without this the body waits for the peer's delayed acknowledgement.
	Server->set_tcp_nodelay(true);
	// Without SO_REUSEPORT, which the library sets by default: a second service on the same port must fail to
	// start rather than silently share the port with the first.
	Server->set_socket_options([](int Socket) {
		// Lets a restarted service take its port again while old connections are still in
		// TIME_WAIT.
		const int Yes = 1;
		setsockopt(Socket, SOL_SOCKET, SO_REUSEADDR, &Yes, sizeof(Yes));
	});
	Server->set_payload_max_length(Options.MaxBodyBytes);
	Server->set_read_timeout(5, 0);
	Server->set_write_timeout(5, 0);
	// An idle connection occupies a worker thread until this many seconds have passed, so it is
	// kept short.
	Server->set_keep_alive_timeout(2);
	return true;
}

bool FAccountService::Bind(std::string& OutError)
{
	// Port 0 lets the system choose a free port. Both branches leave -1 in BoundPort on failure.
	if (Options.Port == 0)
	{
		BoundPort = Server->bind_to_any_port(Options.ListenAddress);
	}
	else
	{
		BoundPort = Server->bind_to_port(Options.ListenAddress, Options.Port) ? Options.Port : -1;
	}
	if (BoundPort <= 0)
	{
		OutError = "Could not listen on " + Options.ListenAddress + " port " + std::to_string(Options.Port) + ".";
		return false;
	}
	// A configured address is used as it stands, without BasePath added, so it has to contain any
	// path itself. Trailing slashes go, since routes are appended with their own.
	if (!Options.PublicUrl.empty())
	{
		PublicBaseUrl = Options.PublicUrl;
		while (!PublicBaseUrl.empty() && PublicBaseUrl.back() == '/')
		{
			PublicBaseUrl.pop_back();
		}
	}
	else
	{
		// The wildcard address means every interface and is nothing a client can connect to, so
		// links name the loopback address instead.
		const std::string Host = Options.ListenAddress == "0.0.0.0" ? "127.0.0.1" : Options.ListenAddress;
		PublicBaseUrl = "https://" + Host + ":" + std::to_string(BoundPort) + Options.BasePath;
	}
	Context->PublicBaseUrl = PublicBaseUrl;
	return true;
}

std::string FAccountService::RouteOf(const std::string& Path) const
{
	// The slash belongs to the prefix: with a BasePath of "/ostrel", "/ostrel/test/x" gives
	// "test/x", while "/ostrelx" gives an empty string, as any path outside BasePath does.
	const std::string Prefix = Options.BasePath + "/";
	return Path.rfind(Prefix, 0) == 0 ? Path.substr(Prefix.size()) : std::string();
}

void FAccountService::InstallHandlers()
{
	FRouteRegistry Routes(*Server, *Context);
	RegisterClientRoutes(Routes, *Context);
	RegisterApprovalPage(Routes, *Context);
	RegisterServerRoutes(Routes);
	if (Options.bTestControls)
	{
		RegisterTestControls(Routes, *Context);
	}

	// Counted after the library has read them: it has no cap of its own, but the request deadline bounds the time.
	// A body declared past what is ever drained is refused here, before any of it is read, and the connection then
	// closes.
	Server->set_pre_routing_handler([this, MaxHeaders = Options.MaxHeaderCount, MaxBody = Options.MaxBodyBytes](
										const httplib::Request& Request, httplib::Response& Response) {
		if (Request.headers.size() > MaxHeaders)
		{
			Response.set_header("Connection", "close");
			ReplyReason(Response, 431, ReasonForStatus(431));
			return httplib::Server::HandlerResponse::Handled;
		}
		// With a MaxBody of 1000 and 500 drain bytes, a declared 1200 goes on to the normal
		// handling and a declared 1600 is refused here.
		if (DeclaresBodyOver(Request, MaxBody + FRouteRegistry::OverLimitDrainBytes))
		{
			RefuseOversizedBody(Response);
			ConnectionLimits->EndAfterReply();
			return httplib::Server::HandlerResponse::Handled;
		}
		return httplib::Server::HandlerResponse::Unhandled;
	});
	// A client that asks first is told at once when its body is over the limit, so it never sends it.
	Server->set_expect_100_continue_handler([this, MaxBody = Options.MaxBodyBytes](const httplib::Request& Request, httplib::Response& Response) {
		// The limit is MaxBody alone, with no drain allowance, because the client is still holding
		// its body back. Returning 100 tells it to go on; any other status makes the library send
		// Response as the final answer.
		if (!DeclaresBodyOver(Request, MaxBody))
		{
			return 100;
		}
		RefuseOversizedBody(Response);
		ConnectionLimits->EndAfterReply();
		return 413;
	});

	Server->set_error_handler(httplib::Server::HandlerWithResponse([Methods = Routes.GetRouteMethods()](const httplib::Request& Request,
		httplib::Response& Response) {
		// A route that wrote its own error body keeps it; only bare errors get a standard reason.
		if (!Response.body.empty())
		{
			return httplib::Server::HandlerResponse::Unhandled;
		}
		// Has to come before ReplyReason, since it can change the status that picks the text.
		MarkWrongMethod(*Methods, Request, Response);
		ReplyReason(Response, Response.status, ReasonForStatus(Response.status));
		return httplib::Server::HandlerResponse::Handled;
	}));

	Server->set_exception_handler([](const httplib::Request& Request, httplib::Response& Response, std::exception_ptr Failure) {
		try
		{
			std::rethrow_exception(Failure);
		}
		catch (const std::exception& Error)
		{
			LogError(Request.method + " " + SanitizeForLog(Request.path) + " failed: " + Error.what());
		}
		catch (...)
		{
			LogError(Request.method + " " + SanitizeForLog(Request.path) + " failed.");
		}
		// The client gets a fixed sentence; the exception's own text goes to the log alone.
		ReplyReason(Response, 500, "The account service failed.");
	});

	// Runs before the reply is written, so a test that reads the log right after its reply finds the entry.
	Server->set_post_routing_handler([this](const httplib::Request& Request, httplib::Response& Response) {
		ConnectionLimits->RequestAnswered();
		const std::string Route = RouteOf(Request.path);
		// Calls to the test routes are left out, so a test that reads the record does not find its
		// own control requests in it. A path outside BasePath has no route and is recorded whole.
		if (Options.bTestControls && Route.rfind("test/", 0) != 0)
		{
			Controls.RecordRequest(Clock.NowMs(), SanitizeForLog(Request.method, 16), SanitizeForLog(Route.empty() ? Request.path : Route),
				Response.status);
		}
		if (Options.bLogActivity)
		{
			LogInfo(SanitizeForLog(Request.method, 16) + " " + SanitizeForLog(Request.path) + " " + std::to_string(Response.status));
		}
	});
}
} // namespace AccountService
