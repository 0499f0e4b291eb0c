#pragma once

#include "Core/Map.h"
#include "Core/SharedPointer.h"
#include "Http/IHttpRequest.h"

class FHttpManager;
struct FHttpTransportReply;

// The one request class behind IHttpRequest, whatever transport carries it. While it processes, the manager holds
// a reference to it, so a caller may drop its own and still receive the completion.
class FHttpRequest final : public IHttpRequest, public TSharedFromThis<FHttpRequest>
{
public:
	explicit FHttpRequest(FHttpManager& InManager);

	FString GetURL() const override { return URL; }
	FString GetHeader(const FString& HeaderName) const override;
	TArray<FString> GetAllHeaders() const override;
	FString GetContentType() const override;
	uint64 GetContentLength() const override { return static_cast<uint64>(Content.Num()); }
	const TArray<uint8>& GetContent() const override { return Content; }

	FString GetVerb() const override { return Verb; }
	void SetVerb(const FString& InVerb) override;
	void SetURL(const FString& InURL) override;
	void SetContent(const TArray<uint8>& ContentPayload) override;
	void SetContent(TArray<uint8>&& ContentPayload) override;
	void SetContentAsString(const FString& ContentString) override;
	void SetHeader(const FString& HeaderName, const FString& HeaderValue) override;
	void AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue) override;

	void SetTimeout(float InTimeoutSecs) override;
	void ClearTimeout() override;
	float GetTimeoutOrDefault() const override;

	bool ProcessRequest() override;
	void CancelRequest() override;

	EHttpRequestStatus::Type GetStatus() const override { return Status; }
	EHttpFailureReason GetFailureReason() const override { return FailureReason; }
	FHttpResponsePtr GetResponse() const override { return Response; }
	float GetElapsedTime() const override;

	FHttpRequestCompleteDelegate& OnProcessRequestComplete() override { return CompleteDelegate; }
	FHttpRequestProgressDelegate64& OnRequestProgress64() override { return ProgressDelegate; }

	// True for an absolute http or https URL that libcurl's parser accepts, with a host.
	static bool IsSupportedURL(const FString& InURL);

private:
	friend class FHttpManager;

	// Manager side: progress while processing, then exactly one of Finish or Abandon.
	void ReportProgress(uint64 BytesSent, uint64 BytesReceived);
	void Finish(FHttpTransportReply&& Reply);
	void Abandon(EHttpFailureReason Reason);
	bool IsVerbValid() const;

	FHttpManager& Manager;
	FString URL;
	FString Verb = TEXT("GET");
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
	float TimeoutSeconds = 0.0f;
	bool bHasTimeout = false;

	EHttpRequestStatus::Type Status = EHttpRequestStatus::NotStarted;
	EHttpFailureReason FailureReason = EHttpFailureReason::None;
	// Transport id of the current attempt; 0 when not processing.
	uint64 ActiveId = 0;
	double StartSeconds = 0.0;
	double EndSeconds = 0.0;
	uint64 LastBytesSent = 0;
	uint64 LastBytesReceived = 0;
	FHttpResponsePtr Response;
	FHttpRequestCompleteDelegate CompleteDelegate;
	FHttpRequestProgressDelegate64 ProgressDelegate;
};
