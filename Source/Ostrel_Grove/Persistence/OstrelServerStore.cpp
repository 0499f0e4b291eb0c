/*
 * Stores the world seed and the loot claims as small files whose final names are created once and
 * not replaced. Writes go through CommitWithoutReplace, so when two writers want the same name one
 * wins and the other is told that it is taken. A claim file holds either the bare claim key or a
 * JSON record that also carries the taker's save, and an ".ack" file beside it marks that save as
 * confirmed. ParseClaimRecord is the one gate for the JSON form, used before writing, when
 * checking a claim, when acknowledging it and at recovery. Recovery scans the claim directory and
 * hands back the saves that have no acknowledgement.
 */
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Guid.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Paths.h"
#include "Core/SecureHash.h"
#include "Core/Set.h"

namespace
{
// WriteFailed and NameTaken are kept apart because callers treat them differently: the world
// anchor accepts a taken name and reads the winner's file, while a claim must refuse it.
enum class ECommitOutcome : uint8
{
	Committed,
	WriteFailed,
	// The final name already existed, or came into existence while this writer was writing: another writer won.
	NameTaken,
};

// The content goes to "<FinalPath>.<GUID>.tmp", is flushed, and is renamed onto FinalPath only when that name is
// still free; the temporary file never outlives the call.
ECommitOutcome CommitWithoutReplace(const FString& FinalPath, const FString& Content)
{
	// A fresh GUID in the name gives each writer its own temporary file, so two writers racing for
	// one final name do not write into each other's content.
	const FString TempPath = FinalPath + TEXT(".") + FGuid::NewGuid().ToString(EGuidFormats::Digits) + TEXT(".tmp");
	if (FFileHelper::SaveStringToFileDurably(Content, *FinalPath, FFileHelper::EEncodingOptions::AutoDetect, *TempPath,
			FILEWRITE_NoReplaceExisting))
	{
		return ECommitOutcome::Committed;
	}
	IFileManager& FileManager = IFileManager::Get();
	FileManager.Delete(*TempPath, false, true, true);
	// After a failure, the presence of the final name decides the outcome. A disk error that
	// happens while another writer's file is already in place is therefore reported as NameTaken.
	return FileManager.FileExists(*FinalPath) ? ECommitOutcome::NameTaken : ECommitOutcome::WriteFailed;
}

bool ParseJsonObject(const FString& Text, TSharedPtr<FJsonObject>& OutObject)
{
	return FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), OutObject) && OutObject.IsValid();
}

FString SerializePretty(const TSharedRef<FJsonObject>& Object)
{
	FString Text;
	FJsonSerializer::Serialize(Object, TJsonWriterFactory<>::Create(&Text));
	return Text;
}

// The length limit also bounds keys read back from disk, because ParseClaimRecord uses the same
// check.
bool IsValidClaimKey(const FString& ClaimKey)
{
	return !ClaimKey.IsEmpty() && ClaimKey.Len() <= FOstrelServerStore::MaxClaimKeyLength;
}

bool IsNonEmptyString(const FJsonObject& Object, const TCHAR* Field, FString& OutValue)
{
	return Object.TryGetStringField(Field, OutValue) && !OutValue.IsEmpty();
}

// The save body inside a claim save record must belong to the record's account and carry a real revision, so that a
// recovered claim can only ever replay a well-formed save of its taker.
bool IsClaimSaveBody(const FString& BodyText, const FString& AccountId)
{
	// A body with "life_id" 0 and "revision" 1 passes, while revision 0 or another player's
	// "account_id" fails. The account is compared with the one in the surrounding record, so the
	// two cannot disagree.
	TSharedPtr<FJsonObject> Body;
	FString BodyAccount;
	int64 LifeId = 0;
	int64 Revision = 0;
	return ParseJsonObject(BodyText, Body) && Body->TryGetStringField(TEXT("account_id"), BodyAccount) &&
		   BodyAccount == AccountId && Body->TryGetNumberField(TEXT("life_id"), LifeId) && LifeId >= 0 &&
		   Body->TryGetNumberField(TEXT("revision"), Revision) && Revision >= 1;
}

// The suffix is added after ".claim", so the "*.claim" scan at recovery does not pick
// acknowledgements up as claims.
FString MakeAcknowledgementPath(const FString& ClaimFilePath)
{
	return ClaimFilePath + TEXT(".ack");
}
} // namespace

FString FOstrelServerStore::GetWorldAnchorPath(const FString& SavedDir)
{
	return FPaths::Combine(SavedDir, TEXT("ServerState"), TEXT("World.json"));
}

FString FOstrelServerStore::GetLootClaimDirectory(const FString& SavedDir)
{
	return FPaths::Combine(SavedDir, TEXT("ServerState"), TEXT("LootClaims"));
}

bool FOstrelServerStore::LoadOrCreateWorldAnchor(const FString& AnchorPath, int32 CandidateSeed, int32& OutSeed, FString& OutError)
{
	// CandidateSeed matters only when no anchor exists yet. With an anchor holding seed 42 and a
	// candidate of 7, OutSeed becomes 42; an anchor that exists but is invalid is an error and is
	// not overwritten.
	OutError.Empty();
	IFileManager& FileManager = IFileManager::Get();
	if (FileManager.FileExists(*AnchorPath))
	{
		return ReadWorldAnchor(AnchorPath, OutSeed, OutError);
	}
	if (!FileManager.MakeDirectory(*FPaths::GetPath(AnchorPath), true))
	{
		OutError = TEXT("World storage directory cannot be created.");
		return false;
	}
	const FString AnchorText = FString::Printf(TEXT("{\"version\":1,\"seed\":%d}\n"), CandidateSeed);
	// Losing the race is no failure: the winner's file is read below, so both processes run the same world.
	if (CommitWithoutReplace(AnchorPath, AnchorText) == ECommitOutcome::WriteFailed)
	{
		OutError = TEXT("World anchor cannot be written.");
		return false;
	}
	// The seed is taken from the file even after a successful write, so a first start and later
	// starts get it through the same checks.
	return ReadWorldAnchor(AnchorPath, OutSeed, OutError);
}

namespace
{
constexpr const TCHAR* InvalidAnchorMessage = TEXT("World anchor is invalid or uses an unsupported version.");
} // namespace

bool FOstrelServerStore::ReadWorldAnchor(const FString& AnchorPath, int32& OutSeed, FString& OutError)
{
	// The size is checked before loading, so an oversized file is refused without being read into
	// memory.
	if (IFileManager::Get().FileSize(*AnchorPath) > MaxWorldAnchorBytes)
	{
		OutError = InvalidAnchorMessage;
		return false;
	}
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *AnchorPath))
	{
		OutError = TEXT("World anchor cannot be read.");
		return false;
	}
	TSharedPtr<FJsonObject> Anchor;
	double Version = 0.0;
	int32 Seed = 0;
	// The version is read as a double, so 1.5 is refused and not rounded to 1. OutSeed is written
	// only after all checks, so a failure leaves the caller's value alone.
	if (!ParseJsonObject(Text, Anchor) || !Anchor->TryGetNumberField(TEXT("version"), Version) || Version != 1.0 ||
		!Anchor->TryGetNumberField(TEXT("seed"), Seed))
	{
		OutError = InvalidAnchorMessage;
		return false;
	}
	OutSeed = Seed;
	return true;
}

FString FOstrelServerStore::MakeLootClaimKey(int32 WorldSeed, const FString& LevelId, int32 GridX, int32 GridY, int32 SupplyIndex)
{
	// Seed 42, level "Cave", grid 3 and -1, supply 0 give "2:42:4:Cave:3:-1:0". The length before
	// the level id keeps keys distinct even if an id contains colons. The key decides the claim's
	// file name, so a change to this format makes existing claims unfindable and their loot
	// available again.
	return FString::Printf(TEXT("%d:%d:%d:%s:%d:%d:%d"), 2, WorldSeed, LevelId.Len(), *LevelId, GridX, GridY, SupplyIndex);
}

FString FOstrelServerStore::MakeClaimFilePath(const FString& ClaimDirectory, const FString& ClaimKey)
{
	// Hashing gives a name of fixed length without the key's colons, which Windows does not allow
	// in file names. The key cannot be recovered from the hash, so the file's content has to carry
	// it.
	return FPaths::Combine(ClaimDirectory, FSHA1::HashStringUtf8(ClaimKey).ToString() + TEXT(".claim"));
}

bool FOstrelServerStore::ValidateLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, bool& bOutClaimed, FString& OutError)
{
	// The result and bOutClaimed answer different questions. True with false means the loot is
	// free, true with true means it is consumed, and false means the state cannot be told, which
	// callers treat as a refusal.
	OutError.Empty();
	bOutClaimed = false;
	if (ClaimDirectory.IsEmpty() || !IsValidClaimKey(ClaimKey))
	{
		OutError = TEXT("Invalid loot claim identity or storage directory.");
		return false;
	}
	const FString ClaimPath = MakeClaimFilePath(ClaimDirectory, ClaimKey);
	if (!IFileManager::Get().FileExists(*ClaimPath))
	{
		return true;
	}
	FString Text;
	TSharedPtr<FJsonObject> Record;
	FString RecordKey;
	// Both forms of claim file are accepted: the bare key that WriteLootClaim writes and the JSON
	// record from ConsumeLootClaim. The stored key must equal the requested one, because the file
	// name alone shows only a hash.
	const bool bIdentifiesKey = FFileHelper::LoadFileToString(Text, *ClaimPath) &&
								(Text == ClaimKey || (ParseClaimRecord(Text, Record) &&
														 Record->TryGetStringField(TEXT("key"), RecordKey) && RecordKey == ClaimKey));
	if (!bIdentifiesKey)
	{
		OutError = TEXT("Loot claim is unreadable or its identity does not match.");
		return false;
	}
	bOutClaimed = true;
	return true;
}

bool FOstrelServerStore::WriteLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, FString& OutError)
{
	// Writes a claim that carries no save. Recovery checks such a file's identity but has nothing
	// to replay from it.
	bool bClaimed = false;
	if (!ValidateLootClaim(ClaimDirectory, ClaimKey, bClaimed, OutError))
	{
		return false;
	}
	if (bClaimed)
	{
		OutError = TEXT("Loot has already been consumed.");
		return false;
	}
	if (!IFileManager::Get().MakeDirectory(*ClaimDirectory, true))
	{
		OutError = TEXT("Loot claim directory cannot be created.");
		return false;
	}
	// The check above can be out of date by now, so the commit without replacement is what really
	// decides. A writer that loses in between gets NameTaken and must not hand out the loot.
	switch (CommitWithoutReplace(MakeClaimFilePath(ClaimDirectory, ClaimKey), ClaimKey))
	{
	case ECommitOutcome::Committed:
		return true;
	case ECommitOutcome::WriteFailed:
		OutError = TEXT("Loot claim cannot be written.");
		return false;
	case ECommitOutcome::NameTaken:
		break;
	}
	OutError = TEXT("Loot claim could not be committed or was consumed concurrently.");
	return false;
}

bool FOstrelServerStore::ConsumeLootClaim(const FString& ClaimDirectory, const FString& ClaimKey, const FString& TransactionId,
	const FString& AccountId, const FString& Body, FString& OutError)
{
	bool bClaimed = false;
	if (!ValidateLootClaim(ClaimDirectory, ClaimKey, bClaimed, OutError))
	{
		return false;
	}
	if (bClaimed)
	{
		OutError = TEXT("Loot has already been consumed.");
		return false;
	}
	// These five fields are exactly what ParseClaimRecord demands. Adding one here without
	// changing its count makes each new claim fail the check below.
	const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetNumberField(TEXT("version"), 1);
	Record->SetStringField(TEXT("key"), ClaimKey);
	Record->SetStringField(TEXT("id"), TransactionId);
	Record->SetStringField(TEXT("account"), AccountId);
	Record->SetStringField(TEXT("body"), Body);
	const FString RecordText = SerializePretty(Record);

	TSharedPtr<FJsonObject> Checked;
	// The finished text goes through the parser that recovery uses, so a bad transaction id,
	// account or body is refused before the loot is marked as taken. Written unchecked, such a
	// record would make the whole scan fail at the next start.
	if (!ParseClaimRecord(RecordText, Checked))
	{
		OutError = TEXT("Invalid claim save record.");
		return false;
	}
	return CommitClaimRecord(MakeClaimFilePath(ClaimDirectory, ClaimKey), RecordText, OutError);
}

// Shared by claim records and acknowledgements, so neither overwrites a file that is already
// there.
bool FOstrelServerStore::CommitClaimRecord(const FString& FinalPath, const FString& Content, FString& OutError)
{
	if (!IFileManager::Get().MakeDirectory(*FPaths::GetPath(FinalPath), true))
	{
		OutError = TEXT("Claim storage cannot be created.");
		return false;
	}
	switch (CommitWithoutReplace(FinalPath, Content))
	{
	case ECommitOutcome::Committed:
		return true;
	case ECommitOutcome::WriteFailed:
		OutError = TEXT("Claim record cannot be written.");
		return false;
	case ECommitOutcome::NameTaken:
		break;
	}
	OutError = TEXT("Claim record commit failed or another consumer won.");
	return false;
}

bool FOstrelServerStore::WriteClaimAcknowledgement(const FString& ClaimDirectory, const FString& ClaimKey,
	const FString& TransactionId, FString& OutError)
{
	OutError.Empty();
	const FString ClaimPath = MakeClaimFilePath(ClaimDirectory, ClaimKey);
	FString Text;
	TSharedPtr<FJsonObject> Record;
	FString RecordKey;
	FString RecordId;
	// The claim on disk must hold both this key and this transaction id. Otherwise a reply for one
	// save could mark a different save as confirmed, and recovery would no longer replay it.
	const bool bOwnRecord = !ClaimDirectory.IsEmpty() && IsValidClaimKey(ClaimKey) &&
							FFileHelper::LoadFileToString(Text, *ClaimPath) && ParseClaimRecord(Text, Record) &&
							Record->TryGetStringField(TEXT("key"), RecordKey) && RecordKey == ClaimKey &&
							Record->TryGetStringField(TEXT("id"), RecordId) && RecordId == TransactionId;
	if (!bOwnRecord)
	{
		OutError = TEXT("Claim acknowledgement identity is invalid.");
		return false;
	}
	const FString AckPath = MakeAcknowledgementPath(ClaimPath);
	// Acknowledging the same transaction twice succeeds without another write. An existing
	// acknowledgement with a different id is refused and left as it is.
	if (IFileManager::Get().FileExists(*AckPath))
	{
		FString Existing;
		return FFileHelper::LoadFileToString(Existing, *AckPath) && Existing == TransactionId;
	}
	// The file's whole content is the transaction id, which recovery compares with the id in the
	// claim.
	return CommitClaimRecord(AckPath, TransactionId, OutError);
}

bool FOstrelServerStore::ParseClaimRecord(const FString& Text, TSharedPtr<FJsonObject>& OutRecord)
{
	TSharedPtr<FJsonObject> Record;
	// The exact count refuses records with extra fields as well as incomplete ones.
	if (!ParseJsonObject(Text, Record) || Record->Values.Num() != 5)
	{
		return false;
	}
	double Version = 0.0;
	FString Key;
	FString Id;
	FString Account;
	FString Body;
	FGuid TransactionGuid;
	// The order matters: Account is filled before IsClaimSaveBody compares the body with it. The
	// GUID must parse and also be valid, which rules out the all-zero one.
	const bool bValid = Record->TryGetNumberField(TEXT("version"), Version) && Version == 1.0 &&
						Record->TryGetStringField(TEXT("key"), Key) && IsValidClaimKey(Key) &&
						Record->TryGetStringField(TEXT("id"), Id) && FGuid::Parse(Id, TransactionGuid) &&
						TransactionGuid.IsValid() && IsNonEmptyString(*Record, TEXT("account"), Account) &&
						IsNonEmptyString(*Record, TEXT("body"), Body) && IsClaimSaveBody(Body, Account);
	if (!bValid)
	{
		return false;
	}
	OutRecord = Record;
	return true;
}

bool FOstrelServerStore::MigrateLegacyClaims(const FString& ClaimDirectory, TArray<TSharedPtr<FJsonObject>>& OutOperations,
	FString& OutError)
{
	// Both outputs are cleared first, so results of an earlier call cannot mix with this scan. A
	// scan that finds no claims succeeds with an empty list.
	OutOperations.Empty();
	OutError.Empty();
	if (ClaimDirectory.IsEmpty())
	{
		OutError = TEXT("Invalid loot claim identity or storage directory.");
		return false;
	}
	IFileManager& FileManager = IFileManager::Get();
	TArray<FString> ClaimFiles;
	FileManager.FindFiles(ClaimFiles, *FPaths::Combine(ClaimDirectory, TEXT("*.claim")), true, false);

	// Ends the scan with nothing handed out, so a half-checked directory is never half replayed.
	auto Fail = [&OutOperations, &OutError](const TCHAR* Reason)
	{
		OutOperations.Empty();
		OutError = Reason;
		return false;
	};

	// The outbox uses these ids as table keys, so two claims with the same id would collapse into
	// one operation and one player's save would be lost.
	TSet<FString> SeenTransactionIds;
	for (const FString& FileName : ClaimFiles)
	{
		const FString ClaimPath = FPaths::Combine(ClaimDirectory, FileName);
		FString Text;
		if (!FFileHelper::LoadFileToString(Text, *ClaimPath))
		{
			return Fail(TEXT("Claim save cannot be read."));
		}
		// The first character separates the two forms; keys from MakeLootClaimKey start with a
		// digit, not a brace.
		if (!Text.StartsWith(TEXT("{")))
		{
			// Hashing the text must lead back to this file's own name. A cut or altered key gives
			// another hash and stops the scan.
			if (MakeClaimFilePath(ClaimDirectory, Text) != ClaimPath)
			{
				return Fail(TEXT("Legacy claim identity is invalid."));
			}
			continue;
		}

		TSharedPtr<FJsonObject> Record;
		FString Key;
		// The path check catches a well-formed record stored under the wrong name, which
		// ValidateLootClaim would not find when asked for its key.
		if (!ParseClaimRecord(Text, Record) || !Record->TryGetStringField(TEXT("key"), Key) ||
			MakeClaimFilePath(ClaimDirectory, Key) != ClaimPath)
		{
			return Fail(TEXT("Claim save is invalid."));
		}
		const FString Id = Record->GetStringField(TEXT("id"));
		bool bSeen = false;
		// Ids are recorded before the acknowledgement is looked at, so a duplicate is noticed even
		// when one of the two claims is already confirmed.
		SeenTransactionIds.Add(Id, &bSeen);
		if (bSeen)
		{
			return Fail(TEXT("Duplicate claim transaction identity."));
		}
		const FString AckPath = MakeAcknowledgementPath(ClaimPath);
		if (FileManager.FileExists(*AckPath))
		{
			FString Acknowledged;
			// An acknowledgement that is unreadable or names another id fails the scan, since it
			// leaves open whether the save was confirmed.
			if (!FFileHelper::LoadFileToString(Acknowledged, *AckPath) || Acknowledged != Id)
			{
				return Fail(TEXT("Claim acknowledgement is invalid."));
			}
			continue;
		}

		// The operation has the shape CommitLootClaimSave builds, plus "id", which the outbox
		// reads as its table key. With the claim fields present, a later confirmation writes the
		// acknowledgement and does not look for a journal file.
		const TSharedRef<FJsonObject> Operation = MakeShared<FJsonObject>();
		Operation->SetStringField(TEXT("id"), Id);
		Operation->SetStringField(TEXT("operation"), TEXT("save"));
		Operation->SetStringField(TEXT("account"), Record->GetStringField(TEXT("account")));
		Operation->SetStringField(TEXT("body"), Record->GetStringField(TEXT("body")));
		Operation->SetStringField(TEXT("claim_key"), Key);
		Operation->SetStringField(TEXT("claim_directory"), ClaimDirectory);
		OutOperations.Add(Operation);
	}
	return true;
}
