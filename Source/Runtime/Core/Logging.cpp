/*
 * Carries finished log messages to standard output and to the registered devices. LogPrivate hands
 * each message to the single redirector, which prints it and then passes it to the devices while
 * holding its lock. Console and file share the text built by FormatLogLine, whereas FLogCapture
 * stores the raw parts. Verbosity is not filtered here: a category's threshold has to be applied
 * before Write is called.
 */
#include "Core/Logging.h"

#include <cstdio>
#include <cstdlib>

DEFINE_LOG_CATEGORY(LogTemp);
DEFINE_LOG_CATEGORY(LogInit);
DEFINE_LOG_CATEGORY(LogCore);

const TCHAR* ELogVerbosity::ToString(Type Verbosity)
{
	switch (Verbosity)
	{
	case NoLogging:
		return TEXT("NoLogging");
	case Fatal:
		return TEXT("Fatal");
	case Error:
		return TEXT("Error");
	case Warning:
		return TEXT("Warning");
	case Display:
		return TEXT("Display");
	case Log:
		return TEXT("Log");
	case Verbose:
		return TEXT("Verbose");
	case VeryVerbose:
		return TEXT("VeryVerbose");
	}
	return TEXT("Unknown");
}

FLogCategoryBase::FLogCategoryBase(const TCHAR* InName, ELogVerbosity::Type InDefaultVerbosity)
	: CategoryName(InName), Verbosity(InDefaultVerbosity)
{
}

FOutputDeviceRedirector& FOutputDeviceRedirector::Get()
{
	// Built on first use, so a log call made during static initialisation still finds a ready
	// redirector; C++ makes this initialisation thread-safe.
	static FOutputDeviceRedirector Instance;
	return Instance;
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (Device)
	{
		// A device added twice still gets each line once, and a single RemoveOutputDevice undoes
		// both adds.
		Devices.AddUnique(Device);
	}
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	Devices.Remove(Device);
}

void FOutputDeviceRedirector::SetConsoleEnabled(bool bEnabled)
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	bConsoleEnabled = bEnabled;
}

void FOutputDeviceRedirector::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	// Held through the device calls too. The mutex is recursive, so a device can call back into
	// the redirector on this thread without deadlock.
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	if (bConsoleEnabled)
	{
		const std::string Line = FormatLogLine(Message, Verbosity, Category).ToUtf8();
		// The line goes in as an argument, not as the format, so a percent sign in a message
		// prints as itself.
		std::fprintf(stdout, "%s\n", Line.c_str());
		std::fflush(stdout);
	}
	// A device may remove itself while handling a line, so walk a copy.
	const TArray<FOutputDevice*> Snapshot = Devices;
	for (FOutputDevice* Device : Snapshot)
	{
		Device->Serialize(Message, Verbosity, Category);
	}
}

void FOutputDeviceRedirector::Flush()
{
	std::lock_guard<std::recursive_mutex> Guard(Lock);
	std::fflush(stdout);
	// Walks the live list, unlike Serialize, so a device's Flush must not add or remove devices.
	for (FOutputDevice* Device : Devices)
	{
		Device->Flush();
	}
}

FString FormatLogLine(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	const FString CategoryText = Category.ToString();
	if (Verbosity == ELogVerbosity::Log)
	{
		return FString::Printf(TEXT("%s: %s"), *CategoryText, Message);
	}
	return FString::Printf(TEXT("%s: %s: %s"), *CategoryText, ELogVerbosity::ToString(Verbosity), Message);
}

FOutputDeviceFile::FOutputDeviceFile(const FString& InFilename)
{
	// Append mode keeps what earlier runs wrote, and binary mode keeps "\n" as a single byte on
	// every platform.
	File = std::fopen(InFilename.ToUtf8().c_str(), "ab");
	if (!File)
	{
		std::fprintf(stderr, "Could not open the log file %s\n", InFilename.ToUtf8().c_str());
	}
}

FOutputDeviceFile::~FOutputDeviceFile()
{
	if (File)
	{
		std::fclose(File);
	}
}

void FOutputDeviceFile::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	std::lock_guard<std::mutex> Guard(Lock);
	if (!File)
	{
		// After a failed open, lines are dropped silently; the constructor has already reported
		// the failure on stderr.
		return;
	}
	const std::string Line = FormatLogLine(Message, Verbosity, Category).ToUtf8();
	std::fprintf(File, "%s\n", Line.c_str());
	std::fflush(File);
}

FLogCapture::FLogCapture()
{
	GLog->AddOutputDevice(this);
}

FLogCapture::~FLogCapture()
{
	// Takes the redirector's lock, so a line being delivered on another thread finishes before
	// Lines and Lock are destroyed.
	GLog->RemoveOutputDevice(this);
}

void FLogCapture::Serialize(const TCHAR* Message, ELogVerbosity::Type Verbosity, const FName& Category)
{
	std::lock_guard<std::mutex> Guard(Lock);
	Lines.Add(FCapturedLogLine{Category, Verbosity, FString(Message)});
}

TArray<FCapturedLogLine> FLogCapture::GetLines() const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Lines;
}

bool FLogCapture::Contains(const FString& Substring, ELogVerbosity::Type Verbosity) const
{
	std::lock_guard<std::mutex> Guard(Lock);
	return Lines.ContainsByPredicate([&](const FCapturedLogLine& Line) {
		// A lower value is more severe: asking for Warning matches Warning, Error and Fatal lines
		// but not Display or Log.
		return Line.Verbosity <= Verbosity && Line.Message.Contains(Substring, ESearchCase::CaseSensitive);
	});
}

int32 FLogCapture::Count(const FString& Substring) const
{
	std::lock_guard<std::mutex> Guard(Lock);
	int32 Found = 0;
	for (const FCapturedLogLine& Line : Lines)
	{
		// Counts lines, not occurrences: a line holding the substring twice adds one.
		Found += Line.Message.Contains(Substring, ESearchCase::CaseSensitive) ? 1 : 0;
	}
	return Found;
}

void FLogCapture::Clear()
{
	std::lock_guard<std::mutex> Guard(Lock);
	Lines.Reset();
}

void LogPrivate::Write(const FLogCategoryBase& Category, ELogVerbosity::Type Verbosity, const FString& Message)
{
	GLog->Serialize(*Message, Verbosity, Category.GetCategoryName());
}

void LogPrivate::WriteFatal(const FLogCategoryBase& Category, const FString& Message)
{
	GLog->Serialize(*Message, ELogVerbosity::Fatal, Category.GetCategoryName());
	// Must come before abort, which runs no destructors and need not write out buffered streams.
	GLog->Flush();
	std::abort();
}
