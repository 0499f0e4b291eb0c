#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Json/JsonObject.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

// The dedicated server's durable files under the saved folder: the world anchor (ServerState/World.json) that pins the
// world seed, and the loot claims (ServerState/LootClaims) that let each supply be taken once per world, for ever.
//
// Every file here becomes visible only through a rename that refuses to replace an existing name, after its bytes
// and its directory entry have been flushed to the device. Of several writers racing for one name, in this process or
// in others sharing the folder, exactly one wins; a crash leaves either no file or a complete one (and at most a stray
// temporary file that nothing reads). Every function returns false with a text for the server log in OutError.
struct FOstrelServerStore
{
	// A valid claim key has 1 to this many characters.
	static constexpr int32 MaxClaimKeyLength = 4096;

	// Where the server keeps them under a saved folder (the game passes FPaths::ProjectSavedDir()).
	static FString GetWorldAnchorPath(const FString& SavedDir);
	static FString GetLootClaimDirectory(const FString& SavedDir);

	// World anchor.

	// Adopts the stored seed when the anchor exists; otherwise tries to create it with CandidateSeed. A process that
	// loses the race for the file adopts the winner's seed, so OutSeed is CandidateSeed only for the creator.
	static bool LoadOrCreateWorldAnchor(const FString& AnchorPath, int32 CandidateSeed, int32& OutSeed, FString& OutError);
	// An anchor larger than this is refused as invalid without being read: a sound one is a few dozen bytes.
	static constexpr int64 MaxWorldAnchorBytes = 4096;
	static bool ReadWorldAnchor(const FString& AnchorPath, int32& OutSeed, FString& OutError);

	// Loot claims.

	// "2:<seed>:<level id length>:<level id>:<grid X>:<grid Y>:<supply index>"; the length keeps level ids that hold
	// ':' from running into the numbers.
	static FString MakeLootClaimKey(int32 WorldSeed, const FString& LevelId, int32 GridX, int32 GridY, int32 SupplyIndex);
	// The claim directory joined with the uppercase SHA-1 of the key's UTF-8 bytes and ".claim".
	static FString MakeClaimFilePath(const FString& ClaimDirectory, const FString& ClaimKey);

	// True when the claim state could be read; bOutClaimed tells whether the supply is taken.
	static bool ValidateLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, bool& bOutClaimed, FString& OutError);
	// A plain claim (the file holds the key), for servers that keep no progress records.
	static bool WriteLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, FString& OutError);
	// Claims the supply together with the taker's pending save, so the item and the claim reach the account database
	// as one operation.
	static bool ConsumeLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, const FString& TransactionId,
		const FString& AccountId, const FString& Body, FString& OutError);
	// The single-winner write of a claim or acknowledgement file.
	static bool CommitClaimRecord(const FString& FinalPath, const FString& Content, FString& OutError);
	// Marks the claim's save as confirmed by the account database; true again for a repeated acknowledgement.
	static bool WriteClaimAcknowledgement(const FString& ClaimDirectory, const FString& ClaimKey, const FString& TransactionId,
		FString& OutError);
	// A claim save record: exactly "version" (1), "key", "id" (a GUID, not all zero), "account" and "body", whose body is
	// a save of that account with a whole "life_id" of 0 or more and a whole "revision" of at least 1.
	static bool ParseClaimRecord(const FString& Text, TSharedPtr<FJsonObject>& OutRecord);
	// Start-up scan of every "*.claim" file: checks each and returns the saves not yet acknowledged as pending "save"
	// operations {"id", "operation", "account", "body", "claim_key", "claim_directory"}. The first bad file stops the
	// scan (OutOperations is then empty).
	static bool MigrateLegacyClaims(const FString& ClaimDirectory, TArray<TSharedPtr<FJsonObject>>& OutOperations, FString& OutError);
};
