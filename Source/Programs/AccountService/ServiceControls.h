#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace AccountService
{
struct FHealthState
{
	bool bOnline = true;
	bool bJoiningEnabled = true;
	std::string Message = "Online";
};

enum class EFaultKind
{
	Status,         // answer with this status and a short JSON reason
	MalformedBody,  // answer 200 with text that is not JSON
	OversizedBody,  // answer 200 with a valid JSON object of the given size
	Delay,          // wait, then answer as usual
	DropConnection, // close the connection without answering
};

struct FRouteFault
{
	EFaultKind Kind = EFaultKind::Status;
	int Status = 500;
	int64_t DelayMs = 0;
	size_t BodyBytes = 4096;
	int RemainingUses = 0; // 0: until cleared
};

struct FRequestLogEntry
{
	uint64_t Sequence = 0;
	int64_t AtMs = 0;
	std::string Method;
	std::string Route;
	int Status = 0;
};

// The state that the test controls change: health flags, forced faults per route, and the request log.
// Routes are named by their path below the base path ("join/redeem").
class FServiceControls
{
public:
	static constexpr size_t MaxLoggedRequests = 2000;
	static constexpr int64_t MaxDelayMs = 120000;

	FHealthState Health() const;
	void SetHealth(const FHealthState& State);

	void SetFault(const std::string& Route, const FRouteFault& Fault);
	void ClearFaults();
	void ClearFault(const std::string& Route);
	// The fault to apply to this request of the route, counting it as used.
	std::optional<FRouteFault> TakeFault(const std::string& Route);

	void RecordRequest(int64_t AtMs, const std::string& Method, const std::string& Route, int Status);
	std::vector<FRequestLogEntry> Requests() const;
	void ClearRequests();

	// Waits out a forced delay; returns early, with false, once Shutdown was called.
	bool WaitDelay(int64_t DelayMs);
	void Shutdown();

private:
	mutable std::mutex Mutex;
	std::condition_variable ShutdownSignal;
	bool bShuttingDown = false;
	FHealthState HealthState;
	std::map<std::string, FRouteFault> Faults;
	std::deque<FRequestLogEntry> Log;
	uint64_t NextSequence = 1;
};
} // namespace AccountService
