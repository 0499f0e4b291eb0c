#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Map.h"
#include "Core/String.h"
#include "Http/IHttpRequest.h"

// Everything a transport needs to send one request, copied when the request starts.
struct FHttpTransportRequest
{
	uint64 Id = 0;
	FString Verb;
	FString URL;
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
	double TimeoutSeconds = 0.0;
	// Larger replies (headers and body together) end the request as failed instead of filling memory.
	int64 MaxResponseBytes = 0;
	// PEM file of certificate authorities trusted besides the system's; empty for the system's alone.
	FString ExtraCaFile;
};

// How one request ended in the transport.
struct FHttpTransportReply
{
	uint64 Id = 0;
	// A complete response arrived; the fields below are then filled.
	bool bConnected = false;
	EHttpFailureReason FailureReason = EHttpFailureReason::None;
	int32 ResponseCode = 0;
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
	uint64 BytesSent = 0;
	uint64 BytesReceived = 0;
	// The transport's own words on a failure, for the log.
	FString Error;
};

// Moves requests to a server and back. The manager calls it only from its own thread, and every call returns
// without waiting for the network.
class IHttpTransport
{
public:
	virtual ~IHttpTransport() = default;

	// Begins sending; false when the request cannot start, and then nothing more is reported for its id.
	virtual bool StartRequest(const FHttpTransportRequest& Request) = 0;
	// Drops an outstanding request; nothing is reported for it afterwards.
	virtual void CancelRequest(uint64 Id) = 0;
	// Moves transfers along and appends the requests that ended since the last call.
	virtual void Tick(TArray<FHttpTransportReply>& OutFinished) = 0;
	// Progress of an outstanding request; false when it is not known.
	virtual bool GetProgress(uint64 Id, uint64& OutBytesSent, uint64& OutBytesReceived) const { return false; }
};
