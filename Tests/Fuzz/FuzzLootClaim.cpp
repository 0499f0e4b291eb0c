// The loot claim readers, which check a claim before a pickup and scan every claim at start-up: the input is a mode
// byte, then the claim file's bytes and, after a zero byte, its acknowledgement file's bytes. With the mode's low bit
// set the claim file is named after the key it holds (a record's "key", or the whole text of a plain claim), so the
// scan gets past the name check; otherwise it is named after a fixed key.
#include "Core/Logging.h"
#include "FuzzScratchFolder.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
FString ChooseClaimKey(uint8_t Mode, const FString& ClaimText)
{
	FString Key = TEXT("2:7:4:Moor:0:0:1");
	if (Mode & 1)
	{
		TSharedPtr<FJsonObject> Record;
		if (!FOstrelServerStore::ParseClaimRecord(ClaimText, Record) || !Record->TryGetStringField(TEXT("key"), Key))
		{
			Key = ClaimText;
		}
	}
	return Key;
}

// A failed call always says why; a successful one leaves no error behind.
void CheckOutcome(bool bSucceeded, const FString& Error)
{
	if (bSucceeded != Error.IsEmpty())
	{
		std::abort();
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const FFuzzScratchFolder Scratch = [] {
		GLog->SetConsoleEnabled(false);
		return FFuzzScratchFolder();
	}();
	if (Size == 0)
	{
		return 0;
	}
	Scratch.Reset();
	const std::vector<std::string_view> Parts = FFuzzScratchFolder::Split(Data + 1, Size - 1, 2);
	const FString ClaimDirectory = FOstrelServerStore::GetLootClaimDirectory(Scratch.GetPath());
	const FString Key = ChooseClaimKey(Data[0], FString::FromUtf8(Parts[0]));
	const FString ClaimPath = FOstrelServerStore::MakeClaimFilePath(ClaimDirectory, Key);
	FFuzzScratchFolder::WriteFile(ClaimPath, Parts[0]);
	if (!Parts[1].empty())
	{
		FFuzzScratchFolder::WriteFile(ClaimPath + TEXT(".ack"), Parts[1]);
	}

	bool bClaimed = false;
	FString Error;
	const bool bValid = FOstrelServerStore::ValidateLootClaim(ClaimDirectory, Key, bClaimed, Error);
	CheckOutcome(bValid, Error);
	// A claim file that is readable as this key's claim means the supply is taken.
	if (bValid && !bClaimed)
	{
		std::abort();
	}

	TArray<TSharedPtr<FJsonObject>> Operations;
	const bool bMigrated = FOstrelServerStore::MigrateLegacyClaims(ClaimDirectory, Operations, Error);
	CheckOutcome(bMigrated, Error);
	if (Operations.Num() > 1 || (!bMigrated && Operations.Num() != 0))
	{
		std::abort();
	}
	if (Operations.Num() == 1)
	{
		// A save handed back for posting is acknowledged once confirmed, and is then never handed back again.
		const FString Id = Operations[0]->GetStringField(TEXT("id"));
		if (Operations[0]->GetStringField(TEXT("claim_key")) != Key ||
			!FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory, Key, Id, Error) ||
			!FOstrelServerStore::MigrateLegacyClaims(ClaimDirectory, Operations, Error) || Operations.Num() != 0)
		{
			std::abort();
		}
	}
	return 0;
}
