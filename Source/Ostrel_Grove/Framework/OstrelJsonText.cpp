/*
 * Converts between text and JSON objects through the engine's serializer; a failed parse gives
 * null, never a partly read object.
 */
#include "Ostrel_Grove/Framework/OstrelJsonText.h"

#include "Core/Json/JsonSerializer.h"

TSharedPtr<FJsonObject> ParseJsonObjectText(const FString& Text)
{
	TSharedPtr<FJsonObject> Object;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Object))
	{
		return nullptr;
	}
	return Object;
}

FString WriteJsonObjectText(const TSharedRef<FJsonObject>& Object)
{
	FString Text;
	FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Text));
	return Text;
}
