#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/PlatformProcess.h"
#include "Core/String.h"

// Asks the engine to stop: the executable's main loop polls IsEngineExitRequested() and ends the frame loop in order.
// Safe to call from any thread; only the first request is logged, so it is not for use inside a signal handler.
void RequestEngineExit(const TCHAR* ReasonString);
void RequestEngineExit(const FString& ReasonString);
bool IsEngineExitRequested();

struct FPlatformMisc
{
	// Without bForce: records ReturnCode as the process exit status and requests an engine exit. With bForce: ends
	// the process at once with ReturnCode (logs flushed first), unless an FExitRequestCapture exists.
	static void RequestExitWithStatus(bool bForce, uint8 ReturnCode, const TCHAR* CallSite = nullptr);
	// As RequestExitWithStatus with the status recorded so far (0 unless set).
	static void RequestExit(bool bForce, const TCHAR* CallSite = nullptr);
	// The status the process should end with once the main loop stops.
	static uint8 GetRequestedExitCode();

	// Empty when the variable is not set.
	static FString GetEnvironmentVariable(const TCHAR* VariableName);
	// Asks the processor to bring the cache line at Address + Offset in ahead of its use; never faults.
	static void Prefetch(const void* Address, int32 Offset = 0)
	{
		__builtin_prefetch(static_cast<const uint8*>(Address) + Offset);
	}
	// An empty or null Value removes the variable.
	static void SetEnvironmentVar(const TCHAR* VariableName, const TCHAR* Value);
};

struct FExitRequest
{
	bool bForce = false;
	uint8 ReturnCode = 0;
	FString CallSite;
};

// While it exists, exit requests are recorded instead of ending the process, so tests can see them. On destruction
// the engine-exit request and status are reset to what they were before, so one test's request does not leak into
// the next.
class FExitRequestCapture
{
public:
	FExitRequestCapture();
	~FExitRequestCapture();
	FExitRequestCapture(const FExitRequestCapture&) = delete;
	FExitRequestCapture& operator=(const FExitRequestCapture&) = delete;

	TArray<FExitRequest> GetRequests() const;
	bool WasRequested() const { return !GetRequests().IsEmpty(); }
	// The latest request; a default one when there was none.
	FExitRequest GetLastRequest() const;

private:
	friend struct FPlatformMisc;
	void Record(const FExitRequest& Request);

	TArray<FExitRequest> Requests;
	FExitRequestCapture* Previous = nullptr;
	bool bPreviousExitRequested = false;
	uint8 PreviousExitCode = 0;
};
