/*
 * Gives read-only access to one response: the constructor takes over the reply's contents, and the
 * public methods after it are const.
 */
#pragma once

#include "Core/Map.h"
#include "Http/IHttpResponse.h"

struct FHttpTransportReply;

// A response as the transport delivered it; it does not change after the request completes.
class FHttpResponse final : public IHttpResponse
{
public:
	// Reply's headers and body are moved into the members, so the caller must not rely on them
	// afterwards.
	FHttpResponse(const FString& InURL, FHttpTransportReply&& Reply);

	FString GetURL() const override { return URL; }
	FString GetHeader(const FString& HeaderName) const override;
	TArray<FString> GetAllHeaders() const override;
	FString GetContentType() const override;
	uint64 GetContentLength() const override { return static_cast<uint64>(Content.Num()); }
	// Refers to this object's own storage, so it must not be used after the response is gone.
	const TArray<uint8>& GetContent() const override { return Content; }

	int32 GetResponseCode() const override { return ResponseCode; }
	FString GetContentAsString() const override;

private:
	FString URL;
	int32 ResponseCode = 0;
	TMap<FString, FString> Headers;
	TArray<uint8> Content;
};
