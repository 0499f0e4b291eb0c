#pragma once

#include "Core/SharedPointer.h"
#include "Core/String.h"

#include <type_traits>

class FJsonSerializer;

// Holds JSON text for FJsonSerializer::Deserialize and, after a failed read, the reason.
template <typename CharType = TCHAR>
class TJsonReader
{
	static_assert(std::is_same_v<CharType, TCHAR>, "JSON is read from TCHAR text (FString)");

public:
	explicit TJsonReader(const FString& InText) : Text(InText) {}

	const FString& GetText() const { return Text; }
	// Empty until a read fails; then where and why, for logs.
	const FString& GetErrorMessage() const { return ErrorMessage; }

private:
	friend class FJsonSerializer;

	FString Text;
	FString ErrorMessage;
};

template <typename CharType = TCHAR>
class TJsonReaderFactory
{
public:
	static TSharedRef<TJsonReader<CharType>> Create(const FString& JsonString)
	{
		return MakeShared<TJsonReader<CharType>>(JsonString);
	}
};
