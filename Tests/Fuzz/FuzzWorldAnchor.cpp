// The world anchor reader, which the dedicated server runs on ServerState/World.json at every start: the input is the
// file's bytes. A start either adopts a seed with no error or refuses with a message for the server log.
#include "Core/Logging.h"
#include "FuzzScratchFolder.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const FFuzzScratchFolder Scratch = [] {
		GLog->SetConsoleEnabled(false);
		return FFuzzScratchFolder();
	}();
	Scratch.Reset();
	const FString AnchorPath = FOstrelServerStore::GetWorldAnchorPath(Scratch.GetPath());
	FFuzzScratchFolder::WriteFile(AnchorPath, std::string_view(reinterpret_cast<const char*>(Data), Size));

	int32 Seed = 0;
	FString Error;
	const bool bAdopted = FOstrelServerStore::LoadOrCreateWorldAnchor(AnchorPath, 7, Seed, Error);
	if (bAdopted != Error.IsEmpty())
	{
		std::abort();
	}
	// An anchor once adopted is read the same way at the next start.
	int32 Reread = 0;
	if (bAdopted && (!FOstrelServerStore::ReadWorldAnchor(AnchorPath, Reread, Error) || Reread != Seed))
	{
		std::abort();
	}
	return 0;
}
