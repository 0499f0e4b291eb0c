#include "Http/CurlHttpTransport.h"

#include "Http/HttpHeaders.h"
#include "Http/HttpModule.h"

#include <cmath>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Certificate authorities read from a PEM file, added to the system's store of each TLS connection.
struct FExtraAuthorities
{
	std::vector<X509*> Certificates;

	FExtraAuthorities() = default;
	FExtraAuthorities(const FExtraAuthorities&) = delete;
	FExtraAuthorities& operator=(const FExtraAuthorities&) = delete;
	~FExtraAuthorities()
	{
		for (X509* Certificate : Certificates)
		{
			X509_free(Certificate);
		}
	}
};

// Read for every request, so a file made again (new test CA) is picked up; null when it holds no certificate.
std::shared_ptr<FExtraAuthorities> LoadAuthorities(const FString& PemFile)
{
	auto Authorities = std::make_shared<FExtraAuthorities>();
	if (BIO* File = BIO_new_file(PemFile.ToUtf8().c_str(), "r"))
	{
		while (X509* Certificate = PEM_read_bio_X509(File, nullptr, nullptr, nullptr))
		{
			Authorities->Certificates.push_back(Certificate);
		}
		BIO_free(File);
	}
	// The end of the file reads as an error too; none of it concerns later TLS work on this thread.
	ERR_clear_error();
	return Authorities->Certificates.empty() ? nullptr : Authorities;
}

CURLcode AddAuthoritiesToContext(CURL* Easy, void* SslContext, void* User)
{
	const auto& Authorities = *static_cast<const FExtraAuthorities*>(User);
	X509_STORE* Store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(SslContext));
	for (X509* Certificate : Authorities.Certificates)
	{
		X509_STORE_add_cert(Store, Certificate);
	}
	ERR_clear_error();
	return CURLE_OK;
}

std::string_view TrimLine(std::string_view Text)
{
	while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
	{
		Text.remove_prefix(1);
	}
	while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t' || Text.back() == '\r' || Text.back() == '\n'))
	{
		Text.remove_suffix(1);
	}
	return Text;
}

bool HasRequestBody(const FString& Verb)
{
	return Verb != TEXT("GET") && Verb != TEXT("HEAD");
}
} // namespace

struct FCurlHttpTransport::FTransfer
{
	uint64 Id = 0;
	CURL* Easy = nullptr;
	curl_slist* HeaderList = nullptr;
	std::string Body;
	char ErrorBuffer[CURL_ERROR_SIZE] = {};
	int64 MaxResponseBytes = 0;
	int64 ResponseBytes = 0;
	bool bTooLarge = false;
	std::shared_ptr<FExtraAuthorities> Authorities;
	FHttpTransportReply Reply;

	FTransfer() = default;
	FTransfer(const FTransfer&) = delete;
	FTransfer& operator=(const FTransfer&) = delete;
	~FTransfer()
	{
		if (Easy)
		{
			curl_easy_cleanup(Easy);
		}
		curl_slist_free_all(HeaderList);
	}

	// False once the reply outgrows its limit; libcurl then ends the transfer.
	bool Accept(size_t Bytes)
	{
		ResponseBytes += static_cast<int64>(Bytes);
		bTooLarge = bTooLarge || ResponseBytes > MaxResponseBytes;
		return !bTooLarge;
	}

	static size_t OnHeader(char* Data, size_t Size, size_t Count, void* User)
	{
		FTransfer& Transfer = *static_cast<FTransfer*>(User);
		const size_t Bytes = Size * Count;
		if (!Transfer.Accept(Bytes))
		{
			return 0;
		}
		const std::string_view Line = TrimLine(std::string_view(Data, Bytes));
		if (Line.starts_with("HTTP/"))
		{
			// A new status line: the headers of an interim 1xx reply are not the final reply's.
			Transfer.Reply.Headers.Empty();
			return Bytes;
		}
		const size_t Colon = Line.find(':');
		if (Colon == std::string_view::npos || Colon == 0)
		{
			return Bytes;
		}
		HttpHeaders::Append(Transfer.Reply.Headers, FString::FromUtf8(TrimLine(Line.substr(0, Colon))),
			FString::FromUtf8(TrimLine(Line.substr(Colon + 1))));
		return Bytes;
	}

	static size_t OnBody(char* Data, size_t Size, size_t Count, void* User)
	{
		FTransfer& Transfer = *static_cast<FTransfer*>(User);
		const size_t Bytes = Size * Count;
		if (!Transfer.Accept(Bytes))
		{
			return 0;
		}
		Transfer.Reply.Content.Append(reinterpret_cast<const uint8*>(Data), static_cast<int32>(Bytes));
		return Bytes;
	}
};

namespace
{
constexpr long MaxIdleReuseSeconds = 1;
} // namespace

FCurlHttpTransport::FCurlHttpTransport() : Multi(curl_multi_init()) {}

FCurlHttpTransport::~FCurlHttpTransport()
{
	for (auto& [Id, Transfer] : Transfers)
	{
		curl_multi_remove_handle(Multi, Transfer->Easy);
	}
	Transfers.clear();
	curl_multi_cleanup(Multi);
}

bool FCurlHttpTransport::PreparePoolFor(const FString& ExtraCaFile)
{
	if (ExtraCaFile.Equals(PoolCaFile, ESearchCase::CaseSensitive))
	{
		return true;
	}
	if (!Transfers.empty())
	{
		return false;
	}
	// Idle: a fresh multi handle forgets every open connection and TLS session of the old trust.
	curl_multi_cleanup(Multi);
	Multi = curl_multi_init();
	PoolCaFile = ExtraCaFile;
	return true;
}

bool FCurlHttpTransport::StartRequest(const FHttpTransportRequest& Request)
{
	if (!Multi)
	{
		return false;
	}
	auto Transfer = std::make_unique<FTransfer>();
	Transfer->Id = Request.Id;
	Transfer->Easy = curl_easy_init();
	Transfer->MaxResponseBytes = Request.MaxResponseBytes;
	Transfer->Reply.Id = Request.Id;
	if (!Transfer->Easy)
	{
		return false;
	}
	CURL* Easy = Transfer->Easy;

	// libcurl copies every string option except the body.
	curl_easy_setopt(Easy, CURLOPT_URL, Request.URL.ToUtf8().c_str());
	curl_easy_setopt(Easy, CURLOPT_PRIVATE, Transfer.get());
	curl_easy_setopt(Easy, CURLOPT_ERRORBUFFER, Transfer->ErrorBuffer);
	curl_easy_setopt(Easy, CURLOPT_NOSIGNAL, 1L);
	curl_easy_setopt(Easy, CURLOPT_PROTOCOLS_STR, "http,https");
	curl_easy_setopt(Easy, CURLOPT_FOLLOWLOCATION, 0L);
	curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYPEER, 1L);
	curl_easy_setopt(Easy, CURLOPT_SSL_VERIFYHOST, 2L);
	curl_easy_setopt(Easy, CURLOPT_USERAGENT, "OstrelHttp/1.0");
	// Services close idle connections after a few seconds (the account service after 2 s): a connection idle
	// longer than this is not reused, so a request never races the server's close of it. (A reused connection
	// that still dies before any reply is retried once on a fresh one by libcurl itself.)
	curl_easy_setopt(Easy, CURLOPT_MAXAGE_CONN, MaxIdleReuseSeconds);
	// The manager enforces the limit on its own clock; this one only keeps a stalled socket from living on if that
	// clock is held still.
	curl_easy_setopt(Easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(Request.TimeoutSeconds * 1000.0)));
	curl_easy_setopt(Easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Request.MaxResponseBytes));
	curl_easy_setopt(Easy, CURLOPT_HEADERFUNCTION, &FTransfer::OnHeader);
	curl_easy_setopt(Easy, CURLOPT_HEADERDATA, Transfer.get());
	curl_easy_setopt(Easy, CURLOPT_WRITEFUNCTION, &FTransfer::OnBody);
	curl_easy_setopt(Easy, CURLOPT_WRITEDATA, Transfer.get());

	if (Request.Verb == TEXT("GET"))
	{
		curl_easy_setopt(Easy, CURLOPT_HTTPGET, 1L);
	}
	else if (Request.Verb == TEXT("HEAD"))
	{
		curl_easy_setopt(Easy, CURLOPT_NOBODY, 1L);
	}
	else
	{
		Transfer->Body.assign(reinterpret_cast<const char*>(Request.Content.GetData()), static_cast<size_t>(Request.Content.Num()));
		curl_easy_setopt(Easy, CURLOPT_POST, 1L);
		curl_easy_setopt(Easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Transfer->Body.size()));
		curl_easy_setopt(Easy, CURLOPT_POSTFIELDS, Transfer->Body.data());
		if (Request.Verb != TEXT("POST"))
		{
			curl_easy_setopt(Easy, CURLOPT_CUSTOMREQUEST, Request.Verb.ToUtf8().c_str());
		}
	}
	if (!HasRequestBody(Request.Verb) && !Request.Content.IsEmpty())
	{
		UE_LOG(LogHttp, Warning, TEXT("%s requests carry no body; %d content byte(s) not sent."), *Request.Verb, Request.Content.Num());
	}

	for (const auto& Header : Request.Headers)
	{
		// "Name;" is libcurl's way of sending a header whose value is empty.
		const std::string Line = Header.Value.IsEmpty() ? Header.Key.ToUtf8() + ";" : Header.Key.ToUtf8() + ": " + Header.Value.ToUtf8();
		Transfer->HeaderList = curl_slist_append(Transfer->HeaderList, Line.c_str());
	}
	// Only what the caller set: no form content type of libcurl's own, and no wait for "100 Continue".
	if (HasRequestBody(Request.Verb) && !Request.Headers.Contains(TEXT("Content-Type")))
	{
		Transfer->HeaderList = curl_slist_append(Transfer->HeaderList, "Content-Type:");
	}
	Transfer->HeaderList = curl_slist_append(Transfer->HeaderList, "Expect:");
	curl_easy_setopt(Easy, CURLOPT_HTTPHEADER, Transfer->HeaderList);

	if (!Request.ExtraCaFile.IsEmpty())
	{
		Transfer->Authorities = LoadAuthorities(Request.ExtraCaFile);
		if (Transfer->Authorities)
		{
			curl_easy_setopt(Easy, CURLOPT_SSL_CTX_FUNCTION, &AddAuthoritiesToContext);
			curl_easy_setopt(Easy, CURLOPT_SSL_CTX_DATA, Transfer->Authorities.get());
			// libcurl's shared store of system authorities would otherwise keep this file's ones for later requests.
			curl_easy_setopt(Easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
		}
		else
		{
			UE_LOG(LogHttp, Error, TEXT("No certificate could be read from the trusted CA file '%s'; only the system's authorities are trusted."),
				*Request.ExtraCaFile);
		}
	}
	if (!PreparePoolFor(Request.ExtraCaFile))
	{
		curl_easy_setopt(Easy, CURLOPT_FRESH_CONNECT, 1L);
		curl_easy_setopt(Easy, CURLOPT_FORBID_REUSE, 1L);
		curl_easy_setopt(Easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);
	}

	if (curl_multi_add_handle(Multi, Easy) != CURLM_OK)
	{
		return false;
	}
	Transfers.emplace(Request.Id, std::move(Transfer));
	return true;
}

void FCurlHttpTransport::RemoveTransfer(uint64 Id)
{
	const auto It = Transfers.find(Id);
	if (It == Transfers.end())
	{
		return;
	}
	curl_multi_remove_handle(Multi, It->second->Easy);
	Transfers.erase(It);
}

void FCurlHttpTransport::CancelRequest(uint64 Id)
{
	RemoveTransfer(Id);
}

void FCurlHttpTransport::Tick(TArray<FHttpTransportReply>& OutFinished)
{
	if (Transfers.empty())
	{
		return;
	}
	int Running = 0;
	curl_multi_perform(Multi, &Running);

	int Queued = 0;
	while (CURLMsg* Message = curl_multi_info_read(Multi, &Queued))
	{
		if (Message->msg != CURLMSG_DONE)
		{
			continue;
		}
		FTransfer* Transfer = nullptr;
		curl_easy_getinfo(Message->easy_handle, CURLINFO_PRIVATE, &Transfer);
		if (!Transfer)
		{
			continue;
		}
		const CURLcode Result = Message->data.result;
		FHttpTransportReply& Reply = Transfer->Reply;
		curl_off_t Sent = 0;
		curl_off_t Received = 0;
		curl_easy_getinfo(Transfer->Easy, CURLINFO_SIZE_UPLOAD_T, &Sent);
		curl_easy_getinfo(Transfer->Easy, CURLINFO_SIZE_DOWNLOAD_T, &Received);
		Reply.BytesSent = static_cast<uint64>(Sent);
		Reply.BytesReceived = static_cast<uint64>(Received);

		if (Result == CURLE_OK)
		{
			long Code = 0;
			curl_easy_getinfo(Transfer->Easy, CURLINFO_RESPONSE_CODE, &Code);
			Reply.bConnected = true;
			Reply.ResponseCode = static_cast<int32>(Code);
		}
		else
		{
			Reply.bConnected = false;
			Reply.Headers.Empty();
			Reply.Content.Empty();
			if (Transfer->bTooLarge || Result == CURLE_FILESIZE_EXCEEDED)
			{
				Reply.FailureReason = EHttpFailureReason::Other;
				Reply.Error = FString::Printf(TEXT("response larger than the %lld byte limit"), Transfer->MaxResponseBytes);
			}
			else
			{
				Reply.FailureReason = Result == CURLE_OPERATION_TIMEDOUT ? EHttpFailureReason::TimedOut : EHttpFailureReason::ConnectionError;
				const char* Detail = Transfer->ErrorBuffer[0] ? Transfer->ErrorBuffer : curl_easy_strerror(Result);
				Reply.Error = FString::FromUtf8(Detail);
			}
		}
		const uint64 Id = Transfer->Id;
		OutFinished.Add(std::move(Reply));
		RemoveTransfer(Id);
	}
}

bool FCurlHttpTransport::GetProgress(uint64 Id, uint64& OutBytesSent, uint64& OutBytesReceived) const
{
	const auto It = Transfers.find(Id);
	if (It == Transfers.end())
	{
		return false;
	}
	curl_off_t Sent = 0;
	curl_off_t Received = 0;
	curl_easy_getinfo(It->second->Easy, CURLINFO_SIZE_UPLOAD_T, &Sent);
	curl_easy_getinfo(It->second->Easy, CURLINFO_SIZE_DOWNLOAD_T, &Received);
	OutBytesSent = static_cast<uint64>(Sent);
	OutBytesReceived = static_cast<uint64>(Received);
	return true;
}
