/*
 * Writes a player's progress as JSON request bodies and reads profile replies back into a checked
 * structure. Reading runs in stages: transport, JSON, identity, numbers, inventory, then
 * checkpoint, and the first failure ends it with a text for the player. The file-local helpers
 * each check one part of the reply, and the path check guards item paths before the caller's
 * availability test sees them. No state is kept between calls.
 */
#include "Ostrel_Grove/Persistence/OstrelProgressRecords.h"

#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"

#include <algorithm>

namespace
{
constexpr int32 MaxAssetPathLength = 1024;

FString SerializePretty(const TSharedRef<FJsonObject>& Object)
{
	FString Text;
	FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Text));
	return Text;
}

bool IsAssetNameCharacter(TCHAR Character)
{
	return FChar::IsAlnum(Character) || Character == u'_' || Character == u'-';
}

bool IsAssetName(const FString& Name)
{
	// The empty test is needed because all_of is true for an empty range.
	return !Name.IsEmpty() && std::all_of(Name.GetStd().begin(), Name.GetStd().end(), IsAssetNameCharacter);
}

// The first of two member names that holds a string, trimmed; empty when neither does.
FString ReadIdentityString(const FJsonObject& Reply, const TCHAR* Name, const TCHAR* FallbackName)
{
	FString Value;
	// The fallback is read only when the first lookup fails; an empty string under the first name
	// still counts as found.
	if (!Reply.TryGetStringField(Name, Value))
	{
		Reply.TryGetStringField(FallbackName, Value);
	}
	return Value.TrimStartAndEnd();
}

bool IsPercent(double Value)
{
	// NaN fails both comparisons and is refused too.
	return Value >= 0.0 && Value <= 100.0;
}

bool ReadProgressNumbers(const FJsonObject& Reply, FOstrelProfileReply& OutReply, const TArray<TSharedPtr<FJsonValue>>*& OutInventory)
{
	// Each value is range-checked right after it is read, and the chain stops at the first
	// failure. OutInventory may then still be null, so the caller must not use it unless this
	// returns true.
	return Reply.TryGetNumberField(TEXT("life_id"), OutReply.LifeId) && OutReply.LifeId >= 0 &&
		   Reply.TryGetNumberField(TEXT("revision"), OutReply.Revision) && OutReply.Revision >= 0 &&
		   Reply.TryGetNumberField(TEXT("stamina"), OutReply.Stamina) && IsPercent(OutReply.Stamina) &&
		   Reply.TryGetNumberField(TEXT("sanity"), OutReply.Sanity) && IsPercent(OutReply.Sanity) &&
		   Reply.TryGetArrayField(TEXT("inventory"), OutInventory) &&
		   OutInventory->Num() <= FOstrelProgressRecords::MaxProfileInventoryEntries;
}

// Checks one inventory entry; returns the refusal text, or null when the entry is usable.
const TCHAR* ReadInventoryEntry(const TSharedPtr<FJsonValue>& Entry, const TFunction<bool(const FString&)>& IsItemAvailable,
	FOstrelProfileItem& OutItem)
{
	const TSharedPtr<FJsonObject>* EntryObject = nullptr;
	FString IdText;
	double Count = 0.0;
	// The order matters: EntryObject is dereferenced only after TryGetObject has set it. Count is
	// read as a double here just to prove that it is a number.
	const bool bWellFormed = Entry.IsValid() && Entry->TryGetObject(EntryObject) &&
							 (*EntryObject)->TryGetStringField(TEXT("asset"), OutItem.AssetPath) &&
							 OutItem.AssetPath.StartsWith(TEXT("/Game/"), ESearchCase::IgnoreCase) &&
							 (*EntryObject)->TryGetStringField(TEXT("id"), IdText) &&
							 (*EntryObject)->TryGetNumberField(TEXT("count"), Count) &&
							 (*EntryObject)->TryGetNumberField(TEXT("durability"), OutItem.Durability);
	if (!bWellFormed)
	{
		return TEXT("Server inventory is invalid.");
	}
	// Count is read again as an integer, so a number that does not convert or lies outside 1 to
	// 999 is reported as unavailable rather than malformed. An unset callback refuses every item.
	// The callback comes last, so no item is looked up for an entry that already failed.
	const bool bAvailable = FOstrelProgressRecords::IsWellFormedGameAssetPath(OutItem.AssetPath) &&
							(*EntryObject)->TryGetNumberField(TEXT("count"), OutItem.Count) && OutItem.Count >= 1 &&
							OutItem.Count <= FOstrelProgressRecords::MaxProfileItemCount && IsPercent(OutItem.Durability) &&
							IsItemAvailable && IsItemAvailable(OutItem.AssetPath);
	if (!bAvailable)
	{
		return TEXT("An inventory item is unavailable.");
	}
	// Checked last, so a bad id is reported only for an item that is otherwise usable.
	if (!FGuid::Parse(IdText, OutItem.UniqueId))
	{
		return TEXT("Invalid inventory identity.");
	}
	return nullptr;
}
} // namespace

double FOstrelProgressRecords::ToVitalPercent(double Current, double Max)
{
	// Also keeps the division below away from zero.
	if (Max <= 0.0)
	{
		return 100.0;
	}
	// 30 of 120 gives 25; 150 of 120 gives 125 and is clamped to 100.
	return std::clamp(Current / Max * 100.0, 0.0, 100.0);
}

bool FOstrelProgressRecords::BuildSaveBody(const FOstrelSaveBodySource& Source, FString& OutBody)
{
	// Leaves before anything is written, so OutBody keeps whatever the caller had in it.
	if (!Source.Checkpoint.IsValid())
	{
		return false;
	}
	TArray<TSharedPtr<FJsonValue>> Inventory;
	for (const FOstrelSaveInventoryEntry& Entry : Source.Inventory)
	{
		const TSharedRef<FJsonObject> Item = MakeShared<FJsonObject>();
		Item->SetStringField(TEXT("asset"), Entry.AssetPath);
		Item->SetStringField(TEXT("id"), Entry.UniqueId.ToString(EGuidFormats::DigitsWithHyphens));
		Item->SetNumberField(TEXT("count"), Entry.StackCount);
		Item->SetNumberField(TEXT("durability"), Entry.Durability);
		Inventory.Add(MakeShared<FJsonValueObject>(Item));
	}

	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("account_id"), Source.AccountId);
	Body->SetStringField(TEXT("player_ip"), Source.PlayerAddress);
	Body->SetStringField(TEXT("server_ip"), Source.ServerPublicIP);
	Body->SetStringField(TEXT("last_level_id"), Source.LevelId);
	// JSON numbers are carried as doubles, which hold whole numbers exactly up to 2^53.
	Body->SetNumberField(TEXT("life_id"), static_cast<double>(Source.LifeId));
	Body->SetObjectField(TEXT("checkpoint"), Source.Checkpoint.ToJson());
	Body->SetNumberField(TEXT("stamina"), ToVitalPercent(Source.CurrentStamina, Source.MaxStamina));
	Body->SetNumberField(TEXT("sanity"), ToVitalPercent(Source.CurrentSanity, Source.MaxSanity));
	Body->SetArrayField(TEXT("inventory"), Inventory);
	// Without an identity both members are left out rather than sent as empty strings.
	if (Source.bHasProfileIdentity)
	{
		Body->SetStringField(TEXT("profile_id"), Source.ProfileId);
		Body->SetStringField(TEXT("save_slot_id"), Source.SaveSlotId);
	}
	Body->SetNumberField(TEXT("revision"), static_cast<double>(Source.Revision));
	OutBody = SerializePretty(Body);
	return true;
}

FString FOstrelProgressRecords::BuildDeathBody(const FString& AccountId, const FString& EventId, int64 LifeId)
{
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("account_id"), AccountId);
	Body->SetStringField(TEXT("event_id"), EventId);
	Body->SetNumberField(TEXT("life_id"), static_cast<double>(LifeId));
	return SerializePretty(Body);
}

bool FOstrelProgressRecords::ReadProfileResponse(bool bConnectedWithResponse, int32 ResponseCode, const FString& Content,
	const FString& PlayerName, const TFunction<bool(const FString& AssetPath)>& IsItemAvailable, FOstrelProfileReply& OutReply,
	FString& OutFailure)
{
	// Both outputs are reset first, so a reused reply carries nothing over from an earlier call.
	OutReply = FOstrelProfileReply();
	OutFailure.Empty();
	if (!bConnectedWithResponse)
	{
		UE_LOG(LogTemp, Warning, TEXT("LoginDB profile unavailable for %s"), *PlayerName);
		OutFailure = TEXT("Server progress could not be loaded. Please reconnect later.");
		return false;
	}
	if (ResponseCode < 200 || ResponseCode > 299)
	{
		UE_LOG(LogTemp, Warning, TEXT("LoginDB profile returned HTTP %d for %s"), ResponseCode, *PlayerName);
		OutFailure = TEXT("Server progress could not be loaded.");
		return false;
	}
	TSharedPtr<FJsonObject> Reply;
	// Parsing success and a non-null object are both required, since the code below dereferences
	// Reply.
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Content), Reply) || !Reply.IsValid())
	{
		UE_LOG(LogTemp, Warning, TEXT("LoginDB profile response invalid for %s"), *PlayerName);
		OutFailure = TEXT("Server progress was invalid.");
		return false;
	}

	// Must stay ahead of the checks below: a reply refused for its inventory still delivers its
	// identity.
	OutReply.ProfileId = ReadIdentityString(*Reply, TEXT("profile_id"), TEXT("id"));
	OutReply.SaveSlotId = ReadIdentityString(*Reply, TEXT("save_slot_id"), TEXT("save_slot"));
	OutReply.LevelId = ReadIdentityString(*Reply, TEXT("last_level_id"), TEXT("level_id"));
	OutReply.bIdentityRead = true;

	const TArray<TSharedPtr<FJsonValue>>* Inventory = nullptr;
	if (!ReadProgressNumbers(*Reply, OutReply, Inventory))
	{
		OutFailure = TEXT("Server inventory could not be loaded.");
		return false;
	}
	// One bad entry refuses the whole reply. Entries before it are already in Items, so the list
	// is complete only when the method returns true.
	for (const TSharedPtr<FJsonValue>& Entry : *Inventory)
	{
		FOstrelProfileItem Item;
		if (const TCHAR* Refusal = ReadInventoryEntry(Entry, IsItemAvailable, Item))
		{
			OutFailure = Refusal;
			return false;
		}
		OutReply.Items.Add(Item);
	}

	const TSharedPtr<FJsonValue> Checkpoint = Reply->TryGetField(TEXT("checkpoint"));
	// A missing or null checkpoint is accepted and leaves bHasCheckpoint false; a value of any
	// other kind must be an object that FromJson accepts, or the reply is refused.
	if (Checkpoint.IsValid() && Checkpoint->Type != EJson::Null)
	{
		const TSharedPtr<FJsonObject>* CheckpointObject = nullptr;
		if (!Checkpoint->TryGetObject(CheckpointObject) || !FOstrelStanceCheckpoint::FromJson(*CheckpointObject, OutReply.Checkpoint))
		{
			OutFailure = TEXT("Server checkpoint is invalid.");
			return false;
		}
		// Set only after a successful read, because a failed one may leave Checkpoint partly
		// filled.
		OutReply.bHasCheckpoint = true;
	}
	return true;
}

bool FOstrelProgressRecords::IsWellFormedGameAssetPath(const FString& AssetPath)
{
	const FString Root = TEXT("/Game/");
	if (AssetPath.Len() > MaxAssetPathLength || !AssetPath.StartsWith(Root, ESearchCase::IgnoreCase))
	{
		return false;
	}
	TArray<FString> Segments;
	// Cut by length, not by text, because the root may be in another letter case.
	const FString Relative = AssetPath.RightChop(Root.Len());
	// Kept empty segments reveal "//" and a trailing "/".
	Relative.ParseIntoArray(Segments, TEXT("/"), false);
	// Last() below needs at least one segment.
	if (Segments.IsEmpty())
	{
		return false;
	}
	// Covers the folders, meaning all segments but the last. No dot is allowed in them, so ".."
	// fails here, as does the empty segment that "//" produces.
	for (int32 Index = 0; Index + 1 < Segments.Num(); ++Index)
	{
		if (!IsAssetName(Segments[Index]))
		{
			return false;
		}
	}
	const FString& LastSegment = Segments.Last();
	FString PackageName;
	FString ObjectName;
	// "DA_Item.DA_Item" splits into two valid names. "A.B.C" splits at the first dot, and "B.C"
	// then fails for its dot; "DA_Item." fails for its empty object name. Without a dot the whole
	// segment is the package name.
	if (!LastSegment.Split(TEXT("."), &PackageName, &ObjectName))
	{
		return IsAssetName(LastSegment);
	}
	return IsAssetName(PackageName) && IsAssetName(ObjectName);
}
