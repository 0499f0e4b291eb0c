/*
 * Gives the engine its view of the running process: sleeping, its id, the executable's folder, the
 * per-user data folder and opening a web address. The executable's folder is worked out once and
 * kept, whereas the user folder is resolved again on every call, so a changed command line or
 * environment takes effect. Opening an address hands the child process to a detached thread, so
 * the caller learns only whether the opener started.
 */
#include "Core/PlatformProcess.h"

#include "Core/CommandLine.h"
#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
FString HomeDir()
{
	const FString Home = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
	if (!Home.IsEmpty())
	{
		return Home;
	}
	// getpwuid_r puts the strings that Entry points to in this buffer, so it must outlive the
	// conversion to FString.
	std::vector<char> Buffer(16384);
	passwd Entry{};
	passwd* Result = nullptr;
	if (getpwuid_r(getuid(), &Entry, Buffer.data(), Buffer.size(), &Result) == 0 && Result && Result->pw_dir)
	{
		return FString::FromUtf8(Result->pw_dir);
	}
	return FString();
}
} // namespace

void FPlatformProcess::Sleep(float Seconds)
{
	// Written as a negated test so that NaN also yields instead of reaching the integer casts
	// below.
	if (!(Seconds > 0.0f))
	{
		sched_yield();
		return;
	}
	const double Whole = std::floor(static_cast<double>(Seconds));
	// nanosleep rejects a nanosecond part of a full second or more, so whole seconds are split
	// off: 1.25 becomes 1 s and 250,000,000 ns.
	std::timespec Remaining{static_cast<std::time_t>(Whole), static_cast<long>((Seconds - Whole) * 1e9)};
	// A signal cuts the sleep short and the time left is written back to Remaining, so the loop
	// sleeps only the rest.
	while (nanosleep(&Remaining, &Remaining) != 0 && errno == EINTR)
	{
	}
}

uint32 FPlatformProcess::GetCurrentProcessId()
{
	return static_cast<uint32>(getpid());
}

FString FPlatformProcess::BaseDir()
{
	static const FString Cached = []
	{
		std::vector<char> Buffer(4096);
		// readlink adds no terminator; Length alone marks the end of the path.
		const ssize_t Length = readlink("/proc/self/exe", Buffer.data(), Buffer.size() - 1);
		if (Length <= 0)
		{
			return FPaths::ConvertRelativePathToFull(FString(TEXT("./")));
		}
		const FString ExecutablePath = FString::FromUtf8(std::string_view(Buffer.data(), static_cast<size_t>(Length)));
		return FPaths::Combine(FPaths::GetPath(ExecutablePath), TEXT("/"));
	}();
	return Cached;
}

FString FPlatformProcess::UserSettingsDir()
{
	FString Override;
	if (FParse::Value(FCommandLine::Get(), TEXT("-UserDir="), Override, false) && !Override.IsEmpty())
	{
		return FPaths::Combine(FPaths::ConvertRelativePathToFull(Override), TEXT("/"));
	}
	const FString DataHome = FPlatformMisc::GetEnvironmentVariable(TEXT("XDG_DATA_HOME"));
	// The XDG rules ignore a relative value.
	if (!DataHome.IsEmpty() && !FPaths::IsRelative(DataHome))
	{
		return FPaths::Combine(FPaths::ConvertRelativePathToFull(DataHome), TEXT("/"));
	}
	const FString Home = HomeDir();
	if (Home.IsEmpty())
	{
		return FPaths::ProjectUserDir();
	}
	return FPaths::Combine(FPaths::ConvertRelativePathToFull(FPaths::Combine(Home, TEXT(".local/share"))), TEXT("/"));
}

void FPlatformProcess::LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error)
{
	FString Address = URL ? FString(URL) : FString();
	if (Parms && *Parms)
	{
		Address += TEXT(" ");
		Address += Parms;
	}
	const std::string Argument = Address.ToUtf8();
	char Program[] = "xdg-open";
	char* const Argv[] = {Program, const_cast<char*>(Argument.c_str()), nullptr};
	pid_t Child = 0;
	// posix_spawnp returns its error code rather than setting errno. An empty address takes the
	// same failure path with EINVAL and starts nothing. Argument must stay alive until this call
	// is done, as Argv points into it.
	const int SpawnError = Address.IsEmpty() ? EINVAL : posix_spawnp(&Child, Program, nullptr, nullptr, Argv, environ);
	if (SpawnError != 0)
	{
		const FString Reason = FString::Printf(TEXT("xdg-open could not be started (%s)"), *FString::FromUtf8(std::strerror(SpawnError)));
		UE_LOG(LogTemp, Display, TEXT("Open this address in your web browser: %s"), *Address);
		if (Error)
		{
			*Error = Reason;
		}
		return;
	}
	// Reaped in the background, so that no finished opener is left behind as a zombie.
	std::thread([Child] {
		int Status = 0;
		while (waitpid(Child, &Status, 0) < 0 && errno == EINTR)
		{
		}
	}).detach();
	// An emptied Error means the opener was started, not that the page was shown.
	if (Error)
	{
		Error->Empty();
	}
}
