#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Guid.h"
#include "Core/String.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"

// One inventory slot as a save body carries it.
struct FOstrelSaveInventoryEntry
{
	// The item definition's soft object path as the engine prints it ("/Game/.../DA_Item.DA_Item").
	FString AssetPath;
	FGuid UniqueId;
	int32 StackCount = 0;
	// -1 when the item tracks no durability.
	double Durability = -1.0;
};

// What the game mode gathers from a player to build a save body.
struct FOstrelSaveBodySource
{
	FString AccountId;
	FString PlayerAddress;
	// Empty until the server's public address is known.
	FString ServerPublicIP;
	// The stable id of the player's level theme ("Level0").
	FString LevelId;
	int64 LifeId = 0;
	FOstrelStanceCheckpoint Checkpoint;
	double CurrentStamina = 0.0;
	double MaxStamina = 0.0;
	double CurrentSanity = 0.0;
	double MaxSanity = 0.0;
	TArray<FOstrelSaveInventoryEntry> Inventory;
	// Only a player state of the game carries "profile_id" and "save_slot_id".
	bool bHasProfileIdentity = false;
	FString ProfileId;
	FString SaveSlotId;
	// The player's revision counter after its increment for this body.
	int64 Revision = 1;
};

// One inventory entry of a profile reply, checked.
struct FOstrelProfileItem
{
	FString AssetPath;
	FGuid UniqueId;
	int32 Count = 1;
	double Durability = 0.0;
};

// A profile reply as the server applies it.
struct FOstrelProfileReply
{
	// Set as soon as the reply is a JSON object: the identity fields below are applied to the player state before any
	// other member is checked, so they are filled even when the reply is refused later.
	bool bIdentityRead = false;
	FString ProfileId;
	FString SaveSlotId;
	FString LevelId;

	int64 LifeId = 0;
	int64 Revision = 0;
	// Percent of the maximum, 0 to 100.
	double Stamina = 0.0;
	double Sanity = 0.0;
	TArray<FOstrelProfileItem> Items;
	bool bHasCheckpoint = false;
	FOstrelStanceCheckpoint Checkpoint;
};

// The bodies of the server's "save" and "death" operations and the reading of profile replies: the data side of a
// player's progress, which lives in the account database rather than on the game server.
struct FOstrelProgressRecords
{
	static constexpr int32 MaxProfileInventoryEntries = 100;
	static constexpr int32 MaxProfileItemCount = 999;

	// A vital as the save body stores it: percent of the maximum, clamped to 0..100; 100 when the maximum is 0 or less.
	static double ToVitalPercent(double Current, double Max);

	// The save body, pretty printed, members in the order the service documents. False (and no body) when the
	// checkpoint is not valid: a position that could not be restored must never be saved.
	static bool BuildSaveBody(const FOstrelSaveBodySource& Source, FString& OutBody);
	// {"account_id", "event_id", "life_id"}: the life that ended. The event id is also the operation's id.
	static FString BuildDeathBody(const FString& AccountId, const FString& EventId, int64 LifeId);

	// Reads the reply to a profile request in the order the server applies it. True when the reply can be applied;
	// otherwise OutFailure is the text the player is sent back to the menu with, and the reply's transport failures are
	// logged with PlayerName. IsItemAvailable is asked only for well-formed game asset paths (see below), after the
	// entry's count and durability passed; it loads the item definition and tells whether it is one.
	static bool ReadProfileResponse(bool bConnectedWithResponse, int32 ResponseCode, const FString& Content,
		const FString& PlayerName, const TFunction<bool(const FString& AssetPath)>& IsItemAvailable, FOstrelProfileReply& OutReply,
		FString& OutFailure);

	// An object path inside the game's content folder: "/Game/" (any letter case), then folder names and a package
	// name of letters, digits, '_' and '-', optionally ".ObjectName". Paths from outside are loaded only in this form, so
	// a reply cannot reach another content root or climb out with "..".
	static bool IsWellFormedGameAssetPath(const FString& AssetPath);
};
