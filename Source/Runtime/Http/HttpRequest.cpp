/*
 * Holds one request's settings and state, and takes it through an attempt. ProcessRequest checks
 * the URL and verb, copies the settings into a transport request and hands that to the manager.
 * The manager then calls ReportProgress and Finish, or Abandon when it drops the request. Finish
 * runs the completion delegate, while Abandon only changes state. An ended request can be
 * processed again, since each attempt clears the old results and each one that passes the checks
 * takes a new id.
 */
#include "Http/HttpRequest.h"

#include "Core/PlatformTime.h"
#include "Http/HttpHeaders.h"
#include "Http/HttpManager.h"
#include "Http/HttpModule.h"
#include "Http/HttpResponse.h"
#include "Http/HttpTransport.h"

#include <cmath>
#include <cstring>
#include <curl/curl.h>

namespace
{
// The address without its query or fragment, for logs: queries may carry credentials.
FString URLForLog(const FString& URL)
{
	int32 Cut = URL.Len();
	for (int32 Index = 0; Index < URL.Len(); ++Index)
	{
		if (URL[Index] == u'?' || URL[Index] == u'#')
		{
			Cut = Index;
			break;
		}
	}
	return URL.Left(Cut);
}
} // namespace

const TCHAR* EHttpRequestStatus::ToString(Type Status)
{
	switch (Status)
	{
	case NotStarted:
		return TEXT("NotStarted");
	case Processing:
		return TEXT("Processing");
	case Failed:
		return TEXT("Failed");
	case Succeeded:
		return TEXT("Succeeded");
	}
	return TEXT("Unknown");
}

const TCHAR* LexToString(EHttpFailureReason Reason)
{
	switch (Reason)
	{
	case EHttpFailureReason::None:
		return TEXT("None");
	case EHttpFailureReason::ConnectionError:
		return TEXT("ConnectionError");
	case EHttpFailureReason::Cancelled:
		return TEXT("Cancelled");
	case EHttpFailureReason::TimedOut:
		return TEXT("TimedOut");
	case EHttpFailureReason::Other:
		return TEXT("Other");
	}
	return TEXT("Unknown");
}

FHttpRequest::FHttpRequest(FHttpManager& InManager) : Manager(InManager) {}

FString FHttpRequest::GetHeader(const FString& HeaderName) const
{
	return Headers.FindRef(HeaderName);
}

TArray<FString> FHttpRequest::GetAllHeaders() const
{
	return HttpHeaders::ToLines(Headers);
}

FString FHttpRequest::GetContentType() const
{
	return GetHeader(TEXT("Content-Type"));
}

void FHttpRequest::SetVerb(const FString& InVerb)
{
	// An empty verb means GET. Other malformed verbs are stored as they are and refused later by
	// ProcessRequest.
	Verb = InVerb.IsEmpty() ? FString(TEXT("GET")) : InVerb.ToUpper();
}

void FHttpRequest::SetURL(const FString& InURL)
{
	URL = InURL;
}

void FHttpRequest::SetContent(const TArray<uint8>& ContentPayload)
{
	Content = ContentPayload;
}

void FHttpRequest::SetContent(TArray<uint8>&& ContentPayload)
{
	Content = std::move(ContentPayload);
}

void FHttpRequest::SetContentAsString(const FString& ContentString)
{
	const std::string Utf8 = ContentString.ToUtf8();
	// The body is the bare UTF-8 bytes with no terminator, so "é" adds two bytes. Content-Type is
	// left for the caller to set.
	Content = TArray<uint8>(reinterpret_cast<const uint8*>(Utf8.data()), static_cast<int32>(Utf8.size()));
}

void FHttpRequest::SetHeader(const FString& HeaderName, const FString& HeaderValue)
{
	// The value is never logged: headers carry tokens and server keys.
	if (!HttpHeaders::IsValidName(HeaderName) || !HttpHeaders::IsValidValue(HeaderValue))
	{
		UE_LOG(LogHttp, Warning, TEXT("Refused header '%s': names must be tokens and values must not hold line breaks."),
			*HeaderName);
		return;
	}
	Headers.Add(HeaderName, HeaderValue);
}

void FHttpRequest::AppendToHeader(const FString& HeaderName, const FString& AdditionalHeaderValue)
{
	if (!HttpHeaders::IsValidName(HeaderName) || !HttpHeaders::IsValidValue(AdditionalHeaderValue))
	{
		UE_LOG(LogHttp, Warning, TEXT("Refused header '%s': names must be tokens and values must not hold line breaks."),
			*HeaderName);
		return;
	}
	// Only the new part needs checking: the stored part passed the same checks on its way in, and
	// the ", " between them holds no control characters.
	HttpHeaders::Append(Headers, HeaderName, AdditionalHeaderValue);
}

void FHttpRequest::SetTimeout(float InTimeoutSecs)
{
	// Written as a negation so that NaN is refused as well.
	if (!(InTimeoutSecs > 0.0f) || !std::isfinite(InTimeoutSecs))
	{
		UE_LOG(LogHttp, Warning, TEXT("Request timeout should be greater than zero; keeping %.1f s."), GetTimeoutOrDefault());
		return;
	}
	TimeoutSeconds = InTimeoutSecs;
	bHasTimeout = true;
}

void FHttpRequest::ClearTimeout()
{
	bHasTimeout = false;
	TimeoutSeconds = 0.0f;
}

float FHttpRequest::GetTimeoutOrDefault() const
{
	// Without a timeout of its own, the request follows the module's current value until
	// ProcessRequest copies it for the attempt.
	return bHasTimeout ? TimeoutSeconds : Manager.GetModule().GetHttpTimeout();
}

bool FHttpRequest::IsSupportedURL(const FString& InURL)
{
	const std::string Utf8 = InURL.ToUtf8();
	// The parser below gets a C string, which ends at the first zero byte, so anything after one
	// would go unchecked.
	if (Utf8.empty() || Utf8.find('\0') != std::string::npos)
	{
		return false;
	}
	// libcurl reads "http:///name" as the host "name"; an empty authority is malformed, so it is refused here.
	const size_t AuthorityStart = Utf8.find("://");
	if (AuthorityStart == std::string::npos || Utf8.compare(AuthorityStart + 3, 1, "/") == 0)
	{
		return false;
	}
	CURLU* Parsed = curl_url();
	if (!Parsed)
	{
		return false;
	}
	char* Scheme = nullptr;
	char* Host = nullptr;
	// The chain stops at the first failure and leaves the later pointers null, so bParsed must be
	// tested before Host or Scheme is read. curl_free accepts null.
	const bool bParsed = curl_url_set(Parsed, CURLUPART_URL, Utf8.c_str(), 0) == CURLUE_OK &&
						 curl_url_get(Parsed, CURLUPART_SCHEME, &Scheme, 0) == CURLUE_OK &&
						 curl_url_get(Parsed, CURLUPART_HOST, &Host, 0) == CURLUE_OK;
	// Parsing alone is not enough, because libcurl may accept other schemes, such as ftp.
	const bool bSupported =
		bParsed && Host[0] != '\0' && (std::strcmp(Scheme, "http") == 0 || std::strcmp(Scheme, "https") == 0);
	curl_free(Scheme);
	curl_free(Host);
	curl_url_cleanup(Parsed);
	return bSupported;
}

bool FHttpRequest::IsVerbValid() const
{
	return HttpHeaders::IsValidName(Verb);
}

bool FHttpRequest::ProcessRequest()
{
	// A second start would overwrite ActiveId, and the running attempt could then no longer be
	// cancelled.
	if (Status == EHttpRequestStatus::Processing)
	{
		UE_LOG(LogHttp, Warning, TEXT("ProcessRequest ignored: %s %s is already processing."), *Verb, *URLForLog(URL));
		return false;
	}

	// Cleared before the checks, so that a refused attempt does not show the previous response;
	// equal start and end times give it an elapsed time of 0.
	Response.Reset();
	LastBytesSent = 0;
	LastBytesReceived = 0;
	StartSeconds = FPlatformTime::Seconds();
	EndSeconds = StartSeconds;

	if (!IsSupportedURL(URL) || !IsVerbValid())
	{
		UE_LOG(LogHttp, Warning, TEXT("ProcessRequest failed: '%s %s' is not a valid verb and http(s) address."), *Verb,
			*URLForLog(URL));
		// A refusal shows in the return value and the status only; the completion delegate does
		// not run.
		Status = EHttpRequestStatus::Failed;
		FailureReason = EHttpFailureReason::Other;
		return false;
	}

	const FHttpModule& Module = Manager.GetModule();
	// The attempt works on copies, so setters called while it runs affect only the next one.
	FHttpTransportRequest TransportRequest;
	TransportRequest.Id = Manager.AllocateId();
	TransportRequest.Verb = Verb;
	TransportRequest.URL = URL;
	TransportRequest.Headers = Headers;
	TransportRequest.Content = Content;
	TransportRequest.TimeoutSeconds = GetTimeoutOrDefault();
	TransportRequest.MaxResponseBytes = Module.GetMaxResponseSize();
	TransportRequest.ExtraCaFile = Module.GetExtraCaFile();

	Status = EHttpRequestStatus::Processing;
	FailureReason = EHttpFailureReason::None;
	ActiveId = TransportRequest.Id;
	// AsShared needs this object to be owned by a shared reference already, as it is when
	// FHttpModule::CreateRequest makes it.
	if (!Manager.StartRequest(AsShared(), std::move(TransportRequest), StartSeconds))
	{
		UE_LOG(LogHttp, Warning, TEXT("ProcessRequest failed: the transport could not start %s %s."), *Verb, *URLForLog(URL));
		Abandon(EHttpFailureReason::Other);
		return false;
	}
	return true;
}

void FHttpRequest::CancelRequest()
{
	if (Status != EHttpRequestStatus::Processing)
	{
		return;
	}
	// Saved first, because Abandon sets ActiveId to 0.
	const uint64 Id = ActiveId;
	Abandon(EHttpFailureReason::Cancelled);
	// Last: dropping the manager's reference may release this request.
	Manager.CancelRequest(Id);
}

float FHttpRequest::GetElapsedTime() const
{
	switch (Status)
	{
	case EHttpRequestStatus::NotStarted:
		return 0.0f;
	case EHttpRequestStatus::Processing:
		// Subtracted as doubles and narrowed afterwards, since a large clock reading held in a
		// float would lose its fractions of a second.
		return static_cast<float>(FPlatformTime::Seconds() - StartSeconds);
	default:
		return static_cast<float>(EndSeconds - StartSeconds);
	}
}

void FHttpRequest::ReportProgress(uint64 BytesSent, uint64 BytesReceived)
{
	// Skips the callback when nothing moved. The counters start at 0, so a first report of 0 and 0
	// is silent too.
	if (BytesSent == LastBytesSent && BytesReceived == LastBytesReceived)
	{
		return;
	}
	LastBytesSent = BytesSent;
	LastBytesReceived = BytesReceived;
	ProgressDelegate.ExecuteIfBound(FHttpRequestPtr(AsShared()), BytesSent, BytesReceived);
}

void FHttpRequest::Finish(FHttpTransportReply&& Reply)
{
	ActiveId = 0;
	EndSeconds = FPlatformTime::Seconds();
	const bool bConnected = Reply.bConnected;
	if (bConnected)
	{
		// Any complete response counts as success, even a 404; callers must check the response
		// code themselves.
		Status = EHttpRequestStatus::Succeeded;
		FailureReason = EHttpFailureReason::None;
		Response = MakeShared<FHttpResponse>(URL, std::move(Reply));
	}
	else
	{
		Status = EHttpRequestStatus::Failed;
		// A failure that came without a reason is recorded as ConnectionError, so a failed request
		// does not report None.
		FailureReason = Reply.FailureReason == EHttpFailureReason::None ? EHttpFailureReason::ConnectionError : Reply.FailureReason;
		Response.Reset();
		UE_LOG(LogHttp, Warning, TEXT("%s %s failed (%s): %s"), *Verb, *URLForLog(URL), LexToString(FailureReason), *Reply.Error);
	}
	// Runs last, when all state is final, so the handler can read the results or call
	// ProcessRequest again.
	CompleteDelegate.ExecuteIfBound(FHttpRequestPtr(AsShared()), Response, bConnected);
}

void FHttpRequest::Abandon(EHttpFailureReason Reason)
{
	ActiveId = 0;
	EndSeconds = FPlatformTime::Seconds();
	Status = EHttpRequestStatus::Failed;
	FailureReason = Reason;
	Response.Reset();
}
