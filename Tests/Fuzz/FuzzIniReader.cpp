// The ini reader, which reads the project's and the user's configuration: a base layer and a user layer over it
// (the input split at its first zero byte), then the user's changes written back out and read again.
#include "Core/ConfigCacheIni.h"
#include "Core/Logging.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const bool bQuiet = [] {
		GLog->SetConsoleEnabled(false);
		return true;
	}();
	(void)bQuiet;
	const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
	const size_t Split = Input.find('\0');
	const FString Base = FString::FromUtf8(Input.substr(0, Split));
	const FString User = Split == std::string_view::npos ? FString() : FString::FromUtf8(Input.substr(Split + 1));

	FConfigFile File;
	File.CombineFromBuffer(Base, TEXT("Base.ini"), true);
	File.CombineFromBuffer(User, TEXT("User.ini"), false);
	const FString Written = File.WriteToString();
	FConfigFile Reread;
	Reread.CombineFromBuffer(Base, TEXT("Base.ini"), true);
	Reread.CombineFromBuffer(Written, TEXT("Written.ini"), false);
	return 0;
}
