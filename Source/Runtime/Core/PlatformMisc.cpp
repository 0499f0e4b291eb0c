/*
 * Turns exit requests into process-wide state: an atomic flag that can be polled and an atomic
 * status byte. A request goes to the newest capture if there is one; otherwise a forced one ends
 * the process on the spot and an unforced one sets the flag. CaptureLock guards the capture chain
 * and each capture's list, while the flag and status are read without it. Environment access
 * converts names and values to UTF-8 for the C library.
 */
#include "Core/PlatformMisc.h"

#include "Core/Logging.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace
{
std::atomic<bool> bEngineExitRequested{false};
std::atomic<uint8> RequestedExitCode{0};
std::mutex CaptureLock;
FExitRequestCapture* ActiveCapture = nullptr;

std::string ToNarrow(const TCHAR* Text)
{
	return Text ? FString(Text).ToUtf8() : std::string();
}
} // namespace

void RequestEngineExit(const TCHAR* ReasonString)
{
	// exchange returns the old value, so when several threads race here just one of them logs.
	if (!bEngineExitRequested.exchange(true))
	{
		UE_LOG(LogCore, Log, TEXT("Engine exit requested (reason: %s)"), ReasonString ? ReasonString : TEXT(""));
	}
}

void RequestEngineExit(const FString& ReasonString)
{
	RequestEngineExit(*ReasonString);
}

bool IsEngineExitRequested()
{
	return bEngineExitRequested.load();
}

void FPlatformMisc::RequestExitWithStatus(bool bForce, uint8 ReturnCode, const TCHAR* CallSite)
{
	UE_LOG(LogCore, Log, TEXT("FPlatformMisc::RequestExitWithStatus(%d, %d, %s)"), bForce ? 1 : 0, static_cast<int32>(ReturnCode),
		CallSite ? CallSite : TEXT("<NoCallSiteInfo>"));
	RequestedExitCode.store(ReturnCode);
	{
		// Held across Record so the capture cannot be destroyed between the test and the write.
		// Record must not take the lock itself, since std::mutex is not recursive.
		std::lock_guard<std::mutex> Guard(CaptureLock);
		if (ActiveCapture)
		{
			ActiveCapture->Record(FExitRequest{bForce, ReturnCode, FString(CallSite ? CallSite : TEXT(""))});
			bEngineExitRequested.store(true);
			return;
		}
	}
	if (bForce)
	{
		GLog->Flush();
		std::fflush(nullptr);
		// _Exit runs no static destructors or atexit handlers and may drop buffered output, hence
		// the two flushes before it.
		std::_Exit(ReturnCode);
	}
	RequestEngineExit(TEXT("RequestExitWithStatus"));
}

void FPlatformMisc::RequestExit(bool bForce, const TCHAR* CallSite)
{
	// Keeps an earlier status: after RequestExitWithStatus(false, 3), RequestExit(true) ends the
	// process with 3.
	RequestExitWithStatus(bForce, RequestedExitCode.load(), CallSite);
}

uint8 FPlatformMisc::GetRequestedExitCode()
{
	return RequestedExitCode.load();
}

FString FPlatformMisc::GetEnvironmentVariable(const TCHAR* VariableName)
{
	const std::string Name = ToNarrow(VariableName);
	const char* Value = Name.empty() ? nullptr : std::getenv(Name.c_str());
	return Value ? FString::FromUtf8(Value) : FString();
}

void FPlatformMisc::SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value)
{
	const std::string Name = ToNarrow(VariableName);
	if (Name.empty())
	{
		return;
	}
	if (!Value || !*Value)
	{
		unsetenv(Name.c_str());
		return;
	}
	setenv(Name.c_str(), ToNarrow(Value).c_str(), 1);
}

FExitRequestCapture::FExitRequestCapture()
{
	std::lock_guard<std::mutex> Guard(CaptureLock);
	Previous = ActiveCapture;
	// Saved but not cleared: a capture built after an exit request still sees
	// IsEngineExitRequested() return true.
	bPreviousExitRequested = bEngineExitRequested.load();
	PreviousExitCode = RequestedExitCode.load();
	ActiveCapture = this;
}

FExitRequestCapture::~FExitRequestCapture()
{
	std::lock_guard<std::mutex> Guard(CaptureLock);
	if (ActiveCapture == this)
	{
		ActiveCapture = Previous;
	}
	bEngineExitRequested.store(bPreviousExitRequested);
	RequestedExitCode.store(PreviousExitCode);
}

TArray<FExitRequest> FExitRequestCapture::GetRequests() const
{
	std::lock_guard<std::mutex> Guard(CaptureLock);
	return Requests;
}

FExitRequest FExitRequestCapture::GetLastRequest() const
{
	std::lock_guard<std::mutex> Guard(CaptureLock);
	return Requests.IsEmpty() ? FExitRequest() : Requests.Last();
}

void FExitRequestCapture::Record(const FExitRequest& Request)
{
	Requests.Add(Request);
}
