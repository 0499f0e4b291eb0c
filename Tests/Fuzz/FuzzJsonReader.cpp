// The JSON reader, which reads the account service's replies and the saved files: any bytes, as UTF-8 text.
#include "Core/Json/JsonSerializer.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const FString Text = FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Data), Size));
	TSharedPtr<FJsonValue> Value;
	FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Value);
	return 0;
}
