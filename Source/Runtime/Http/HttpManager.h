#pragma once

#include "Core/Array.h"
#include "Core/SharedPointer.h"
#include "Http/HttpTransport.h"

class FHttpModule;
class FHttpRequest;

// Owns the requests in flight and pumps them: the game calls Tick once per frame on the game thread, and every
// progress report and completion runs inside that call. Nothing here starts a thread.
class FHttpManager
{
public:
	explicit FHttpManager(FHttpModule& InModule);
	~FHttpManager();
	FHttpManager(const FHttpManager&) = delete;
	FHttpManager& operator=(const FHttpManager&) = delete;

	// Moves transfers along, then runs the completions of requests that ended and of those past their time limit
	// (measured on FPlatformTime::Seconds, so a test clock drives it).
	void Tick(float DeltaSeconds);

	int32 GetNumRequestsInFlight() const { return InFlight.Num(); }

	// Replaces the transport; null restores the libcurl one. Requests in flight on the old transport are dropped
	// without completions, so nothing from one transport reaches callers of the next.
	void SetTransport(TSharedPtr<IHttpTransport> NewTransport);

private:
	friend class FHttpRequest;

	struct FInFlightRequest
	{
		uint64 Id = 0;
		TSharedPtr<FHttpRequest> Request;
		double StartSeconds = 0.0;
		double TimeoutSeconds = 0.0;
		int64 MaxResponseBytes = 0;
	};

	// Request side.
	uint64 AllocateId() { return NextId++; }
	bool StartRequest(const TSharedRef<FHttpRequest>& Request, FHttpTransportRequest&& TransportRequest, double StartSeconds);
	void CancelRequest(uint64 Id);
	FHttpModule& GetModule() const { return Module; }

	IHttpTransport& GetTransport();
	int32 FindInFlight(uint64 Id) const;
	// Removes the entry and gives back its request; null when it is no longer in flight.
	TSharedPtr<FHttpRequest> TakeInFlight(uint64 Id);
	void CompleteFinished(TArray<FHttpTransportReply>& Finished);
	void ReportProgress();
	void ExpireTimedOut(double Now);

	FHttpModule& Module;
	TSharedPtr<IHttpTransport> Transport;
	TArray<FInFlightRequest> InFlight;
	uint64 NextId = 1;
};
