#pragma once

#include "PasswordHash.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace AccountService
{
struct FDevAccount
{
	std::string Username;
	std::string DisplayName;
	std::string Password;
};

struct FServiceOptions
{
	std::filesystem::path DataDir;
	std::filesystem::path CertFile;
	std::filesystem::path KeyFile;
	std::string ListenAddress = "127.0.0.1";
	int Port = 18897; // 0 picks a free port
	std::string BasePath = "/ostrel";
	std::string PublicUrl; // empty: https://<listen address>:<port><base path>
	std::string ServerKey;
	std::string RequiredRelease; // empty: any release may join
	bool bTestControls = false;
	bool bLogActivity = true; // start-up and one line per request on standard error
	std::filesystem::path PortFile;
	std::optional<FDevAccount> DevAccount;
	int PasswordIterations = DefaultPasswordIterations;
	size_t MaxBodyBytes = 256 * 1024;
	// More headers than this is no client of ours: the request is refused with 431.
	size_t MaxHeaderCount = 100;
	// Everything one request may send on its connection (TLS records of headers, body and chunk framing, with room
	// for a body over the limit still to be answered 413); past it the connection is cut off.
	size_t MaxRequestBytes = 2 * 1024 * 1024;
	// A connection gets this long for each request, from its first byte (the TLS handshake for the first one) to
	// its reply; a client that dribbles bytes to hold a worker is cut off then.
	int64_t RequestDeadlineMs = 10 * 1000;
	// Enough that slow clients, each cut off at the deadline, cannot hold them all.
	int WorkerThreads = 64;
	// Open connections one address may hold; one more is cut off as its TLS handshake starts, so clients of one
	// address that reconnect whenever they are cut off still leave most workers to everyone else.
	int MaxConnectionsPerAddress = 24;
	// Live sign-in sessions one account may hold; a new sign-in past that revokes the oldest.
	int MaxSignInSessionsPerAccount = 10;
	// Failed password sign-ins allowed in a window, per account and per address; past that, sign-ins are refused
	// until the window ends.
	int MaxFailedSignInsPerAccount = 10;
	int MaxFailedSignInsPerAddress = 50;
	int64_t FailedSignInWindowMs = int64_t(15) * 60 * 1000;
	int64_t SignInLifetimeMs = int64_t(30) * 24 * 3600 * 1000;
	int64_t ServerSessionLifetimeMs = int64_t(24) * 3600 * 1000;
};

struct FCreateAccountOptions
{
	std::filesystem::path DataDir;
	std::string Username;
	std::string DisplayName;
	std::string Password;
};

enum class ECommand
{
	Serve,
	CreateAccount,
	Help,
};

struct FCommandLine
{
	ECommand Command = ECommand::Serve;
	FServiceOptions Serve;
	FCreateAccountOptions Create;
};

constexpr size_t MinServerKeyLength = 32;
constexpr size_t MinPasswordLength = 8;

// Looks a variable up in the process environment; tests pass their own table.
using FEnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;
FEnvironmentLookup ProcessEnvironment();

// Arguments after the program name. Secrets may also come from OSTREL_SERVER_KEY, OSTREL_DEV_PASSWORD and
// OSTREL_ACCOUNT_PASSWORD, which keeps them out of the process list; a command-line value wins.
bool ParseCommandLine(const std::vector<std::string>& Args, const FEnvironmentLookup& Environment, FCommandLine& Out,
	std::string& OutError);

// The rules a service configuration must meet before anything starts; also applied to options built in code.
bool ValidateServiceOptions(const FServiceOptions& Options, std::string& OutError);

std::string UsageText();
} // namespace AccountService
