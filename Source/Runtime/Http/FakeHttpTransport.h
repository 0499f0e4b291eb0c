#pragma once

#include "Http/HttpTransport.h"

#include <functional>

// One scripted answer of FFakeHttpTransport.
struct FFakeHttpReply
{
	enum class EKind : uint8
	{
		// A response with the code, headers and body below.
		Respond,
		// The request ends without a response, as when nothing listens.
		NoConnection,
		// Nothing ever comes; only the request's time limit or a cancel ends it.
		NeverAnswer,
	};

	EKind Kind = EKind::NoConnection;
	int32 ResponseCode = 0;
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
	// Seconds of FPlatformTime::Seconds after the request started before the answer arrives.
	double DelaySeconds = 0.0;

	// The body is sent as UTF-8.
	static FFakeHttpReply Respond(int32 InResponseCode, const FString& Body = FString());
	static FFakeHttpReply RespondBytes(int32 InResponseCode, TArray<uint8> Body);
	static FFakeHttpReply NoConnection();
	static FFakeHttpReply NeverAnswer();

	FFakeHttpReply WithHeader(const FString& Name, const FString& Value) const;
	FFakeHttpReply After(double InDelaySeconds) const;
};

// A request as the fake transport received it.
struct FFakeHttpRequestRecord
{
	uint64 Id = 0;
	FString Verb;
	FString URL;
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
	double TimeoutSeconds = 0.0;
	double StartSeconds = 0.0;
	bool bAnswered = false;
	bool bCancelled = false;

	FString GetHeader(const FString& Name) const { return Headers.FindRef(Name); }
	FString GetContentAsString() const;
};

// A transport without sockets for tests: each request gets the next scripted reply of its route (verb and exact
// URL), answers arrive on the manager's Tick once their delay has passed on FPlatformTime (drive it with an
// FTestClock), and every request is logged with its verb, URL, headers and body.
//
//     auto Fake = MakeShared<FFakeHttpTransport>();
//     Fake->AddReply(TEXT("GET"), URL, FFakeHttpReply::NoConnection());
//     Fake->AddReply(TEXT("GET"), URL, FFakeHttpReply::Respond(200, TEXT("{}")));
//     FHttpModule::Get().SetTransport(Fake.ToSharedPtr());
class FFakeHttpTransport final : public IHttpTransport
{
public:
	// Queues a one-time reply; a route's queued replies are used in the order they were added.
	void AddReply(const FString& Verb, const FString& URL, const FFakeHttpReply& Reply);
	// The route's reply once its queue is empty, for as many requests as come.
	void SetRouteReply(const FString& Verb, const FString& URL, const FFakeHttpReply& Reply);
	// Like SetRouteReply, with a reply made from each request (a service that answers from the body).
	void SetRouteResponder(const FString& Verb, const FString& URL, std::function<FFakeHttpReply(const FFakeHttpRequestRecord&)> Responder);
	// The reply to requests that no route answers; NoConnection unless set.
	void SetDefaultReply(const FFakeHttpReply& Reply) { DefaultReply = Reply; }
	// While set, every request fails to start (ProcessRequest returns false) and is not logged.
	void SetRefuseToStart(bool bRefuse) { bRefuseToStart = bRefuse; }

	const TArray<FFakeHttpRequestRecord>& GetRequestLog() const { return RequestLog; }
	int32 CountRequests(const FString& Verb, const FString& URL) const;
	// The newest logged request of the route; null when there is none.
	const FFakeHttpRequestRecord* FindLastRequest(const FString& Verb, const FString& URL) const;
	// Requests started and neither answered nor cancelled.
	int32 GetNumPending() const { return Pending.Num(); }
	void ClearRequestLog() { RequestLog.Empty(); }

	bool StartRequest(const FHttpTransportRequest& Request) override;
	void CancelRequest(uint64 Id) override;
	void Tick(TArray<FHttpTransportReply>& OutFinished) override;

private:
	struct FRoute
	{
		FString Verb;
		FString URL;
		TArray<FFakeHttpReply> Queue;
		bool bHasStandingReply = false;
		FFakeHttpReply StandingReply;
		std::function<FFakeHttpReply(const FFakeHttpRequestRecord&)> Responder;
	};

	struct FPendingReply
	{
		uint64 Id = 0;
		FFakeHttpReply Reply;
		double DueSeconds = 0.0;
	};

	FRoute& FindOrAddRoute(const FString& Verb, const FString& URL);
	FFakeHttpReply TakeReplyFor(const FFakeHttpRequestRecord& Request);
	FFakeHttpRequestRecord* FindRecord(uint64 Id);

	TArray<FRoute> Routes;
	FFakeHttpReply DefaultReply;
	bool bRefuseToStart = false;
	TArray<FFakeHttpRequestRecord> RequestLog;
	TArray<FPendingReply> Pending;
};
