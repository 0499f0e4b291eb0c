/*
 * Takes over a transport's reply and answers reads from it, with header lines built by the shared
 * HttpHeaders code.
 */
#include "Http/HttpResponse.h"

#include "Http/HttpHeaders.h"
#include "Http/HttpTransport.h"

#include <string_view>

FHttpResponse::FHttpResponse(const FString& InURL, FHttpTransportReply&& Reply)
	: URL(InURL), ResponseCode(Reply.ResponseCode), Headers(std::move(Reply.Headers)), Content(std::move(Reply.Content))
{
}

FString FHttpResponse::GetHeader(const FString& HeaderName) const
{
	return Headers.FindRef(HeaderName);
}

TArray<FString> FHttpResponse::GetAllHeaders() const
{
	return HttpHeaders::ToLines(Headers);
}

FString FHttpResponse::GetContentType() const
{
	return GetHeader(TEXT("Content-Type"));
}

FString FHttpResponse::GetContentAsString() const
{
	// The view carries its own length, so the body needs no terminator and may contain zero bytes.
	const std::string_view Bytes(reinterpret_cast<const char*>(Content.GetData()), static_cast<size_t>(Content.Num()));
	return FString::FromUtf8(Bytes);
}
