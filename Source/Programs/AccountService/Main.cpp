/*
 * Runs the command that the arguments and environment ask for: print the usage text, create an
 * account directly in the store, or serve until a stop signal. Results go to standard output and
 * errors to standard error. The exit code is 0 for success, 1 for a failed command and 2 for a bad
 * command line.
 */
#include "AccountService.h"
#include "AccountStore.h"
#include "PasswordHash.h"
#include "ServiceClock.h"
#include "ServiceOptions.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <pthread.h>

using namespace AccountService;

namespace
{
int CreateAccountCommand(const FCreateAccountOptions& Options)
{
	try
	{
		FAccountStore Store(Options.DataDir);
		FAccount Account;
		const ECreateAccountResult Result = Store.CreateAccount(Options.Username, Options.DisplayName,
			HashPassword(Options.Password, DefaultPasswordIterations), FSystemClock().NowMs(), Account);
		if (Result == ECreateAccountResult::UsernameTaken)
		{
			std::cerr << "AccountService: an account named " << Options.Username << " already exists.\n";
			return 1;
		}
		if (Result != ECreateAccountResult::Created)
		{
			std::cerr << "AccountService: the user name or display name is not allowed.\n";
			return 1;
		}
		std::cout << "Created account " << Account.Username << " (" << Account.AccountId << ")\n";
		return 0;
	}
	catch (const std::exception& Error)
	{
		std::cerr << "AccountService: " << Error.what() << "\n";
		return 1;
	}
}

int ServeCommand(const FServiceOptions& Options)
{
	// Signals are taken by this thread alone, so the worker threads started below never see them.
	sigset_t StopSignals;
	sigemptyset(&StopSignals);
	sigaddset(&StopSignals, SIGINT);
	sigaddset(&StopSignals, SIGTERM);
	// Has to come before the service starts, since a new thread inherits the signal mask of its
	// creator. sigtimedwait below also needs these signals blocked, or their default action would
	// end the process.
	pthread_sigmask(SIG_BLOCK, &StopSignals, nullptr);
	// Otherwise a write to a connection the peer has closed could kill the process; now the write
	// just returns an error.
	std::signal(SIGPIPE, SIG_IGN);

	FAccountService Service(Options);
	std::string Error;
	if (!Service.Start(Error))
	{
		std::cerr << "AccountService: " << Error << "\n";
		return 1;
	}
	std::cout << "AccountService listening on " << Service.BaseUrl() << std::endl;

	const timespec Poll{1, 0};
	while (Service.IsRunning())
	{
		// Gives the signal's number when one arrives and -1 after a second without one, so a
		// service that ends by itself is noticed at the next turn.
		if (sigtimedwait(&StopSignals, nullptr, &Poll) > 0)
		{
			break;
		}
	}
	// Read before Stop, so it tells a service that ended by itself from one stopped on request.
	const bool bFailed = !Service.IsRunning();
	Service.Stop();
	std::cout << "AccountService stopped" << std::endl;
	return bFailed ? 1 : 0;
}
} // namespace

int main(int ArgCount, char** Arguments)
{
	const std::vector<std::string> Args(Arguments + 1, Arguments + ArgCount);
	FCommandLine CommandLine;
	std::string Error;
	if (!ParseCommandLine(Args, ProcessEnvironment(), CommandLine, Error))
	{
		std::cerr << "AccountService: " << Error << "\n\n" << UsageText();
		return 2;
	}
	switch (CommandLine.Command)
	{
	case ECommand::Help:
		std::cout << UsageText();
		return 0;
	case ECommand::CreateAccount:
		return CreateAccountCommand(CommandLine.Create);
	case ECommand::Serve:
		return ServeCommand(CommandLine.Serve);
	}
	return 2;
}
