#pragma once

#include "Http/HttpTransport.h"

#include <curl/curl.h>
#include <memory>
#include <unordered_map>

// The real transport: libcurl's multi interface, advanced without waiting on every Tick. Certificate and host name
// verification are always on; redirects are not followed (a 3xx reaches the caller), so headers such as a server key
// never travel to another host; only http and https are spoken.
class FCurlHttpTransport final : public IHttpTransport
{
public:
	FCurlHttpTransport();
	~FCurlHttpTransport() override;
	FCurlHttpTransport(const FCurlHttpTransport&) = delete;
	FCurlHttpTransport& operator=(const FCurlHttpTransport&) = delete;

	bool StartRequest(const FHttpTransportRequest& Request) override;
	void CancelRequest(uint64 Id) override;
	void Tick(TArray<FHttpTransportReply>& OutFinished) override;
	bool GetProgress(uint64 Id, uint64& OutBytesSent, uint64& OutBytesReceived) const override;

private:
	struct FTransfer;

	void RemoveTransfer(uint64 Id);
	// Connections opened under one set of trusted authorities must not serve requests made under another.
	bool PreparePoolFor(const FString& ExtraCaFile);

	CURLM* Multi = nullptr;
	FString PoolCaFile;
	std::unordered_map<uint64, std::unique_ptr<FTransfer>> Transfers;
};
