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
}

int32 FExitSignals::ConsumeSignal()
{
	const int32 Signal = static_cast<int32>(GReceivedSignal);
	GReceivedSignal = 0;
	return Signal;
}
