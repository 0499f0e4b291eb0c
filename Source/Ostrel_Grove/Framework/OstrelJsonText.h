#pragma once

#include "Core/Json/JsonObject.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

// The JSON objects the game exchanges with the account service and keeps in small files, as text.

// The object the text holds; null for text that is not one JSON object.
TSharedPtr<FJsonObject> ParseJsonObjectText(const FString& Text);
FString WriteJsonObjectText(const TSharedRef<FJsonObject>& Object);
