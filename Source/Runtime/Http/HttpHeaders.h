#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/String.h"

// Header rules shared by requests, responses and transports. Header maps key by FString, whose comparison ignores
// letter case, as header names do.
namespace HttpHeaders
{
// A token of RFC 9110: letters, digits and !#$%&'*+-.^_`|~ only.
bool IsValidName(const FString& Name);
// No line breaks or other control characters except tab, so a value cannot start a header of its own.
bool IsValidValue(const FString& Value);
// "Name: Value" per header, in map order.
TArray<FString> ToLines(const TMap<FString, FString>& Headers);
// Adds Value to a header that may repeat, joined as "Old, Value".
void Append(TMap<FString, FString>& Headers, const FString& Name, const FString& Value);
} // namespace HttpHeaders
