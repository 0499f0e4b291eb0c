/*
 * Keeps the list of requests in flight and brings each to its end: a transport reply, a timeout or
 * a silent drop. Tick collects ended transfers, completes them, reports progress on the rest and
 * then expires the late ones. Request callbacks run inside these steps and may start or cancel
 * requests, so the loops work from copied ids or replies and look the entry up again each time.
 */
#include "Http/HttpManager.h"

#include "Core/PlatformTime.h"
#include "Http/CurlHttpTransport.h"
#include "Http/HttpModule.h"
#include "Http/HttpRequest.h"

namespace
{
// Counts header text as UTF-8 bytes, without separators or line ends: "Age" with "10" and a 5-byte
// body is 3 + 2 + 5 = 10.
int64 ReplySize(const FHttpTransportReply& Reply)
{
	int64 Size = Reply.Content.Num();
	for (const auto& Header : Reply.Headers)
	{
		Size += static_cast<int64>(Header.Key.ToUtf8().size() + Header.Value.ToUtf8().size());
	}
	return Size;
}

// Every transport gets the same limit, whether or not it enforces one while reading.
void EnforceSizeLimit(FHttpTransportReply& Reply, int64 MaxResponseBytes)
{
	if (!Reply.bConnected || ReplySize(Reply) <= MaxResponseBytes)
	{
		return;
	}
	// Clearing bConnected sends the reply down the failure branch of FHttpRequest::Finish. A reply
	// of exactly the limit has already passed.
	Reply.bConnected = false;
	Reply.FailureReason = EHttpFailureReason::Other;
	Reply.Error = FString::Printf(TEXT("response larger than the %lld byte limit"), MaxResponseBytes);
	Reply.ResponseCode = 0;
	Reply.Headers.Empty();
	Reply.Content.Empty();
}
} // namespace

FHttpManager::FHttpManager(FHttpModule& InModule) : Module(InModule) {}

FHttpManager::~FHttpManager()
{
	// An entry is listed only after GetTransport has set Transport, so a non-empty list means the
	// pointer can be used here.
	for (const FInFlightRequest& Entry : InFlight)
	{
		Transport->CancelRequest(Entry.Id);
		Entry.Request->Abandon(EHttpFailureReason::Cancelled);
	}
	InFlight.Empty();
}

IHttpTransport& FHttpManager::GetTransport()
{
	if (!Transport)
	{
		Transport = MakeShared<FCurlHttpTransport>().ToSharedPtr();
	}
	return *Transport;
}

void FHttpManager::SetTransport(TSharedPtr<IHttpTransport> NewTransport)
{
	if (!InFlight.IsEmpty())
	{
		UE_LOG(LogHttp, Warning, TEXT("Switching HTTP transport drops %d request(s) in flight without completions."),
			InFlight.Num());
	}
	TArray<FInFlightRequest> Dropped = std::move(InFlight);
	InFlight.Empty();
	for (const FInFlightRequest& Entry : Dropped)
	{
		// The ids belong to the old transport, so these cancels must go out before Transport is
		// replaced.
		Transport->CancelRequest(Entry.Id);
		Entry.Request->Abandon(EHttpFailureReason::Cancelled);
	}
	Transport = std::move(NewTransport);
}

bool FHttpManager::StartRequest(const TSharedRef<FHttpRequest>& Request, FHttpTransportRequest&& TransportRequest, double StartSeconds)
{
	FInFlightRequest Entry;
	Entry.Id = TransportRequest.Id;
	Entry.Request = Request.ToSharedPtr();
	Entry.StartSeconds = StartSeconds;
	Entry.TimeoutSeconds = TransportRequest.TimeoutSeconds;
	Entry.MaxResponseBytes = TransportRequest.MaxResponseBytes;
	if (!GetTransport().StartRequest(TransportRequest))
	{
		return false;
	}
	// Listed only once the transport has accepted it, so a refused start leaves nothing to
	// complete or time out.
	InFlight.Add(std::move(Entry));
	return true;
}

void FHttpManager::CancelRequest(uint64 Id)
{
	// Taking the entry first means that a repeated cancel, or one for an ended request, does not
	// reach the transport.
	if (TakeInFlight(Id))
	{
		GetTransport().CancelRequest(Id);
	}
}

int32 FHttpManager::FindInFlight(uint64 Id) const
{
	return InFlight.IndexOfByPredicate([Id](const FInFlightRequest& Entry) { return Entry.Id == Id; });
}

TSharedPtr<FHttpRequest> FHttpManager::TakeInFlight(uint64 Id)
{
	const int32 Index = FindInFlight(Id);
	if (Index == INDEX_NONE)
	{
		return nullptr;
	}
	TSharedPtr<FHttpRequest> Request = InFlight[Index].Request;
	InFlight.RemoveAt(Index);
	return Request;
}

void FHttpManager::Tick(float DeltaSeconds)
{
	if (InFlight.IsEmpty())
	{
		return;
	}
	TArray<FHttpTransportReply> Finished;
	// Replies are handled before time limits, so a request whose reply arrives in the tick of its
	// deadline still completes with that reply.
	GetTransport().Tick(Finished);
	CompleteFinished(Finished);
	ReportProgress();
	ExpireTimedOut(FPlatformTime::Seconds());
}

void FHttpManager::CompleteFinished(TArray<FHttpTransportReply>& Finished)
{
	// Each request is looked up again before it completes: an earlier completion may have cancelled it.
	for (FHttpTransportReply& Reply : Finished)
	{
		const int32 Index = FindInFlight(Reply.Id);
		if (Index == INDEX_NONE)
		{
			continue;
		}
		// Copied out because the progress callback may change InFlight and make Index stale. This
		// reference also keeps the request alive through Finish.
		const TSharedPtr<FHttpRequest> Request = InFlight[Index].Request;
		const int64 MaxResponseBytes = InFlight[Index].MaxResponseBytes;
		Request->ReportProgress(Reply.BytesSent, Reply.BytesReceived);
		// Fails when the progress callback cancelled the request; it then gets no completion.
		if (!TakeInFlight(Reply.Id))
		{
			continue;
		}
		EnforceSizeLimit(Reply, MaxResponseBytes);
		Request->Finish(std::move(Reply));
	}
}

void FHttpManager::ReportProgress()
{
	TArray<uint64> Ids;
	for (const FInFlightRequest& Entry : InFlight)
	{
		Ids.Add(Entry.Id);
	}
	for (const uint64 Id : Ids)
	{
		uint64 BytesSent = 0;
		uint64 BytesReceived = 0;
		const int32 Index = FindInFlight(Id);
		if (Index != INDEX_NONE && GetTransport().GetProgress(Id, BytesSent, BytesReceived))
		{
			const TSharedPtr<FHttpRequest> Request = InFlight[Index].Request;
			Request->ReportProgress(BytesSent, BytesReceived);
		}
	}
}

void FHttpManager::ExpireTimedOut(double Now)
{
	TArray<uint64> Expired;
	for (const FInFlightRequest& Entry : InFlight)
	{
		// Reaching the limit is enough: a start at 100.0 with a limit of 30 expires at 130.0.
		if (Now - Entry.StartSeconds >= Entry.TimeoutSeconds)
		{
			Expired.Add(Entry.Id);
		}
	}
	for (const uint64 Id : Expired)
	{
		const int32 Index = FindInFlight(Id);
		if (Index == INDEX_NONE)
		{
			continue;
		}
		const double TimeoutSeconds = InFlight[Index].TimeoutSeconds;
		// The entry leaves the list before Finish, so a completion handler may start the same
		// request again under a new id.
		const TSharedPtr<FHttpRequest> Request = TakeInFlight(Id);
		GetTransport().CancelRequest(Id);
		FHttpTransportReply Reply;
		Reply.Id = Id;
		Reply.FailureReason = EHttpFailureReason::TimedOut;
		Reply.Error = FString::Printf(TEXT("no response within %.1f s"), TimeoutSeconds);
		Request->Finish(std::move(Reply));
	}
}
