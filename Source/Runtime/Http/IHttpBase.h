#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

// What requests and responses have in common: an address, headers and a body.
class IHttpBase
{
public:
	virtual ~IHttpBase() = default;

	virtual FString GetURL() const = 0;
	// Header names match in any letter case; empty when the header is absent.
	virtual FString GetHeader(const FString& HeaderName) const = 0;
	// Every header as "Name: Value", in the order they were set or received.
	virtual TArray<FString> GetAllHeaders() const = 0;
	virtual FString GetContentType() const = 0;
	virtual uint64 GetContentLength() const = 0;
	virtual const TArray<uint8>& GetContent() const = 0;
};
