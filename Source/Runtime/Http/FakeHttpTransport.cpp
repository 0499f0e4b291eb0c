/*
 * Plays scripted HTTP replies in place of a network. StartRequest logs the request, picks its
 * reply at once and queues it with a due time; Tick later hands over the replies that are due, and
 * CancelRequest drops a waiting one. Routes, keyed by verb and URL, hold the scripts, so a script
 * must be in place before its request starts. The log and the pending list are separate and joined
 * by request id, which lets the log be cleared while requests still wait.
 */
#include "Http/FakeHttpTransport.h"

#include "Core/PlatformTime.h"

#include <string_view>

namespace
{
// "get" matches "GET", but a URL that differs only in case is another route.
bool RouteMatches(const FString& RouteVerb, const FString& RouteURL, const FString& Verb, const FString& URL)
{
	return RouteVerb.Equals(Verb, ESearchCase::IgnoreCase) && RouteURL.Equals(URL, ESearchCase::CaseSensitive);
}
} // namespace

FFakeHttpReply FFakeHttpReply::Respond(int32 InResponseCode, const FString& Body)
{
	// The size counts UTF-8 bytes, not characters: "é" gives 2.
	const std::string Utf8 = Body.ToUtf8();
	return RespondBytes(InResponseCode, TArray<uint8>(reinterpret_cast<const uint8*>(Utf8.data()), static_cast<int32>(Utf8.size())));
}

FFakeHttpReply FFakeHttpReply::RespondBytes(int32 InResponseCode, TArray<uint8> Body)
{
	FFakeHttpReply Reply;
	Reply.Kind = EKind::Respond;
	Reply.ResponseCode = InResponseCode;
	Reply.Content = std::move(Body);
	return Reply;
}

FFakeHttpReply FFakeHttpReply::NoConnection()
{
	// A default-built reply already has the kind NoConnection.
	return FFakeHttpReply();
}

FFakeHttpReply FFakeHttpReply::NeverAnswer()
{
	FFakeHttpReply Reply;
	Reply.Kind = EKind::NeverAnswer;
	return Reply;
}

FFakeHttpReply FFakeHttpReply::WithHeader(const FString& Name, const FString& Value) const
{
	// Works on a copy, so calls can be chained and a reply kept for reuse stays unchanged.
	FFakeHttpReply Reply = *this;
	Reply.Headers.Add(Name, Value);
	return Reply;
}

FFakeHttpReply FFakeHttpReply::After(double InDelaySeconds) const
{
	FFakeHttpReply Reply = *this;
	Reply.DelaySeconds = InDelaySeconds;
	return Reply;
}

FString FFakeHttpRequestRecord::GetContentAsString() const
{
	// The length is passed explicitly because the content has no terminating zero.
	return FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Content.GetData()), static_cast<size_t>(Content.Num())));
}

FFakeHttpTransport::FRoute& FFakeHttpTransport::FindOrAddRoute(const FString& Verb, const FString& URL)
{
	if (FRoute* Route = Routes.FindByPredicate([&](const FRoute& Candidate) { return RouteMatches(Candidate.Verb, Candidate.URL, Verb, URL); }))
	{
		return *Route;
	}
	// The reference points into Routes and holds only until another route is added; callers use it
	// at once.
	FRoute& Route = Routes.AddDefaulted_GetRef();
	Route.Verb = Verb;
	Route.URL = URL;
	return Route;
}

void FFakeHttpTransport::AddReply(const FString& Verb, const FString& URL, const FFakeHttpReply& Reply)
{
	FindOrAddRoute(Verb, URL).Queue.Add(Reply);
}

void FFakeHttpTransport::SetRouteReply(const FString& Verb, const FString& URL, const FFakeHttpReply& Reply)
{
	FRoute& Route = FindOrAddRoute(Verb, URL);
	// Tells a standing reply from none, since an unset StandingReply looks just like NoConnection.
	Route.bHasStandingReply = true;
	Route.StandingReply = Reply;
}

void FFakeHttpTransport::SetRouteResponder(const FString& Verb, const FString& URL,
	std::function<FFakeHttpReply(const FFakeHttpRequestRecord&)> Responder)
{
	FindOrAddRoute(Verb, URL).Responder = std::move(Responder);
}

// Tries the queue, then the responder, then the standing reply, then the default. With a 500
// queued and a standing 200, the first request gets 500 and later ones 200.
FFakeHttpReply FFakeHttpTransport::TakeReplyFor(const FFakeHttpRequestRecord& Request)
{
	FRoute* Route = Routes.FindByPredicate(
		[&](const FRoute& Candidate) { return RouteMatches(Candidate.Verb, Candidate.URL, Request.Verb, Request.URL); });
	if (!Route)
	{
		return DefaultReply;
	}
	if (!Route->Queue.IsEmpty())
	{
		// Copied out before the removal destroys the element.
		FFakeHttpReply Reply = Route->Queue[0];
		Route->Queue.RemoveAt(0);
		return Reply;
	}
	if (Route->Responder)
	{
		return Route->Responder(Request);
	}
	return Route->bHasStandingReply ? Route->StandingReply : DefaultReply;
}

int32 FFakeHttpTransport::CountRequests(const FString& Verb, const FString& URL) const
{
	int32 Count = 0;
	for (const FFakeHttpRequestRecord& Record : RequestLog)
	{
		Count += RouteMatches(Verb, URL, Record.Verb, Record.URL) ? 1 : 0;
	}
	return Count;
}

const FFakeHttpRequestRecord* FFakeHttpTransport::FindLastRequest(const FString& Verb, const FString& URL) const
{
	for (int32 Index = RequestLog.Num() - 1; Index >= 0; --Index)
	{
		if (RouteMatches(Verb, URL, RequestLog[Index].Verb, RequestLog[Index].URL))
		{
			// Points into the log, so it is valid only until the log grows or is cleared.
			return &RequestLog[Index];
		}
	}
	return nullptr;
}

FFakeHttpRequestRecord* FFakeHttpTransport::FindRecord(uint64 Id)
{
	// Null once the log was cleared, even if the request is still pending; callers check for it.
	return RequestLog.FindByPredicate([Id](const FFakeHttpRequestRecord& Record) { return Record.Id == Id; });
}

bool FFakeHttpTransport::StartRequest(const FHttpTransportRequest& Request)
{
	if (bRefuseToStart)
	{
		return false;
	}
	const double Now = FPlatformTime::Seconds();
	FFakeHttpRequestRecord& Record = RequestLog.AddDefaulted_GetRef();
	Record.Id = Request.Id;
	Record.Verb = Request.Verb;
	Record.URL = Request.URL;
	Record.Headers = Request.Headers;
	Record.Content = Request.Content;
	Record.TimeoutSeconds = Request.TimeoutSeconds;
	Record.StartSeconds = Now;

	FPendingReply& Entry = Pending.AddDefaulted_GetRef();
	Entry.Id = Request.Id;
	// The record must be filled in by now, because a responder reads it to make the reply.
	Entry.Reply = TakeReplyFor(Record);
	// Started at 10.0 with a delay of 2.5, the reply is due at 12.5.
	Entry.DueSeconds = Now + Entry.Reply.DelaySeconds;
	return true;
}

void FFakeHttpTransport::CancelRequest(uint64 Id)
{
	const int32 Removed = Pending.RemoveAll([Id](const FPendingReply& Entry) { return Entry.Id == Id; });
	FFakeHttpRequestRecord* Record = FindRecord(Id);
	// A request that was already answered has left Pending and is not marked as cancelled.
	if (Removed > 0 && Record)
	{
		Record->bCancelled = true;
	}
}

void FFakeHttpTransport::Tick(TArray<FHttpTransportReply>& OutFinished)
{
	const double Now = FPlatformTime::Seconds();
	// No increment here: removing an entry moves the next one into the same index.
	for (int32 Index = 0; Index < Pending.Num();)
	{
		const FPendingReply& Entry = Pending[Index];
		// A reply due exactly now is delivered. TimeoutSeconds plays no part here; it is only
		// recorded.
		if (Entry.Reply.Kind == FFakeHttpReply::EKind::NeverAnswer || Now < Entry.DueSeconds)
		{
			++Index;
			continue;
		}
		FHttpTransportReply& Reply = OutFinished.AddDefaulted_GetRef();
		Reply.Id = Entry.Id;
		FFakeHttpRequestRecord* Record = FindRecord(Entry.Id);
		if (Record)
		{
			Record->bAnswered = true;
		}
		if (Entry.Reply.Kind == FFakeHttpReply::EKind::Respond)
		{
			Reply.bConnected = true;
			// Counts body bytes only, and 0 when the record is gone from the log.
			Reply.BytesSent = Record ? static_cast<uint64>(Record->Content.Num()) : 0;
			Reply.ResponseCode = Entry.Reply.ResponseCode;
			Reply.Headers = Entry.Reply.Headers;
			Reply.Content = Entry.Reply.Content;
			Reply.BytesReceived = static_cast<uint64>(Entry.Reply.Content.Num());
		}
		else
		{
			Reply.FailureReason = EHttpFailureReason::ConnectionError;
			Reply.Error = TEXT("scripted: no connection");
		}
		// Comes last, as Entry refers to the element being removed.
		Pending.RemoveAt(Index);
	}
}
