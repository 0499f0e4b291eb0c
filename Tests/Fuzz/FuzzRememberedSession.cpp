// The remembered sign-in reader, which a client runs on its per-user file at every start: the input is a mode byte,
// then the file's bytes. With the mode's low bit set the rest is the clear text, sealed for this user first, so the
// reader gets past the seal to the record; otherwise the rest is the sealed file as it lies on disk. The next bit
// asks for the service origin in other letter case, which must make no difference.
#include "Core/CommandLine.h"
#include "Core/DateTime.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/UserDataProtection.h"
#include "FuzzScratchFolder.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
const FString Origin = TEXT("https://accounts.test/ostrel");

// The user's data-protection key lives as long as the process; the session file is made anew for each input.
struct FSessionFolders
{
	FFuzzScratchFolder User;
	FFuzzScratchFolder Files;

	FSessionFolders()
	{
		GLog->SetConsoleEnabled(false);
		FCommandLine::Set(*(TEXT("-UserDir=") + User.GetPath()));
	}
};

std::string_view SealedForThisUser(std::string_view Plain, TArray<uint8>& Sealed)
{
	TArray<uint8> Bytes;
	Bytes.Append(reinterpret_cast<const uint8*>(Plain.data()), static_cast<int32>(Plain.size()));
	if (!FUserDataProtection::Protect(Bytes, TEXT("PELLOW Ostrel sign-in"), Sealed))
	{
		std::abort();
	}
	return std::string_view(reinterpret_cast<const char*>(Sealed.GetData()), static_cast<size_t>(Sealed.Num()));
}

// A session the reader hands out is one the game could have saved: a well-formed token, a name within its length.
void CheckSession(bool bLoaded, const FString& Token, const FString& Name)
{
	if (!bLoaded)
	{
		if (!Token.IsEmpty() || !Name.IsEmpty())
		{
			std::abort();
		}
		return;
	}
	if (!IsRememberedSessionValid(Origin, Token, FDateTime::MaxValue()) || Name.Len() > 128)
	{
		std::abort();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const FSessionFolders Folders;
	if (Size == 0)
	{
		return 0;
	}
	Folders.Files.Reset();
	const uint8_t Mode = Data[0];
	std::string_view Bytes(reinterpret_cast<const char*>(Data + 1), Size - 1);
	TArray<uint8> Sealed;
	if (Mode & 1)
	{
		Bytes = SealedForThisUser(Bytes, Sealed);
	}
	const FString Path = FPaths::Combine(Folders.Files.GetPath(), TEXT("remembered-session.bin"));
	FFuzzScratchFolder::WriteFile(Path, Bytes);

	FString Token = TEXT("stale");
	FString Name = TEXT("stale");
	const bool bLoaded = LoadRememberedSession(Path, (Mode & 2) ? Origin.ToUpper() : Origin, Token, Name);
	CheckSession(bLoaded, Token, Name);
	return 0;
}
