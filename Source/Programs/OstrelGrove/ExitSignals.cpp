#include "ExitSignals.h"

#include <csignal>

namespace
{
volatile std::sig_atomic_t GReceivedSignal = 0;

extern "C" void HandleExitSignal(int Signal)
{
	GReceivedSignal = Signal;
}
} // namespace

void FExitSignals::Install()
{
	struct sigaction Action = {};
	Action.sa_handler = &HandleExitSignal;
	sigemptyset(&Action.sa_mask);
	sigaction(SIGINT, &Action, nullptr);
	sigaction(SIGTERM, &Action, nullptr);
	// A closing terminal or a service manager's reload: stop in order as for SIGTERM.
	sigaction(SIGHUP, &Action, nullptr);
	// A write to a closed pipe or socket (a log reader gone, a peer that hung up) fails with EPIPE for its caller
	// to handle; it must not end the process.
	struct sigaction Ignore = {};
	Ignore.sa_handler = SIG_IGN;
	sigemptyset(&Ignore.sa_mask);
	sigaction(SIGPIPE, &Ignore, nullptr);
}

int32 FExitSignals::ConsumeSignal()
{
	const int32 Signal = static_cast<int32>(GReceivedSignal);
	GReceivedSignal = 0;
	return Signal;
}
