#pragma once

#include "Core/Delegate.h"
#include "Core/SharedPointer.h"
#include "Http/IHttpBase.h"

class IHttpRequest;
class IHttpResponse;

using FHttpRequestRef = TSharedRef<IHttpRequest>;
using FHttpRequestPtr = TSharedPtr<IHttpRequest>;
using FHttpResponsePtr = TSharedPtr<IHttpResponse>;

namespace EHttpRequestStatus
{
enum Type : uint8
{
	NotStarted,
	Processing,
	// Ended without a response: could not start, no connection, timed out, cancelled or refused as too large.
	Failed,
	// A response arrived, whatever its status code.
	Succeeded,
};

const TCHAR* ToString(Type Status);
} // namespace EHttpRequestStatus

// Why a request ended without a response.
enum class EHttpFailureReason : uint8
{
	None,
	ConnectionError,
	Cancelled,
	TimedOut,
	Other,
};

const TCHAR* LexToString(EHttpFailureReason Reason);

// Request, its response (null when none arrived), and whether a response arrived at all.
DECLARE_DELEGATE_ThreeParams(FHttpRequestCompleteDelegate, FHttpRequestPtr, FHttpResponsePtr, bool);
// Request, bytes sent so far, bytes received so far.
DECLARE_DELEGATE_ThreeParams(FHttpRequestProgressDelegate64, FHttpRequestPtr, uint64, uint64);

// One HTTP request. Created by FHttpModule::CreateRequest, configured, then started with ProcessRequest. Its
// delegates run on the thread that calls FHttpManager::Tick (the game thread), never inside ProcessRequest.
class IHttpRequest : public IHttpBase
{
public:
	virtual FString GetVerb() const = 0;
	// Stored in upper case; "GET" when never set.
	virtual void SetVerb(const FString& Verb) = 0;
	virtual void SetURL(const FString& URL) = 0;
	virtual void SetContent(const TArray<uint8>& ContentPayload) = 0;
	virtual void SetContent(TArray<uint8>&& ContentPayload) = 0;
	// Sent as UTF-8.
	virtual void SetContentAsString(const FString& ContentString) = 0;
	// Replaces the header's value. Names and values that would break the request line (line breaks, control
	// characters, non-token names) are refused with a warning.
	virtual void SetHeader(const FString& HeaderName, const FString& HeaderValue) = 0;
	// Adds to an existing header as "Old, Added", or sets it when absent.
	virtual void AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue) = 0;

	// Whole-request time limit in seconds, from ProcessRequest to the last byte; the module's default applies when
	// none is set. Values that are not greater than zero are refused with a warning.
	virtual void SetTimeout(float InTimeoutSecs) = 0;
	virtual void ClearTimeout() = 0;
	virtual float GetTimeoutOrDefault() const = 0;

	// Starts the request. False, with no completion to follow, when it cannot start: empty or malformed URL, a
	// scheme other than http or https, a malformed verb, already processing, or the transport refused it.
	virtual bool ProcessRequest() = 0;
	// Ends a processing request at once. Its completion never runs; the status becomes Failed (Cancelled).
	virtual void CancelRequest() = 0;

	virtual EHttpRequestStatus::Type GetStatus() const = 0;
	virtual EHttpFailureReason GetFailureReason() const = 0;
	// The last response, or null when the request has not succeeded.
	virtual FHttpResponsePtr GetResponse() const = 0;
	// Seconds since ProcessRequest, frozen when the request ends; 0 before it starts.
	virtual float GetElapsedTime() const = 0;

	virtual FHttpRequestCompleteDelegate& OnProcessRequestComplete() = 0;
	virtual FHttpRequestProgressDelegate64& OnRequestProgress64() = 0;
};
