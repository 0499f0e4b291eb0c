/*
 * Keeps player operations both on disk and in a table, and takes them through commit, post, reply
 * and removal. A commit makes the operation durable, adds it to the table and calls
 * SendServerOperation, which marks the id as in flight and hands a post to the sender. The reply
 * comes back through HandleServerOperationResponse, which drops the operation, gives it a retry
 * time for Tick to act on, or blocks the store, and then releases saves of the same account that
 * were held back. The in-flight set, the retry times and the unremovable set share the table's ids
 * and together decide which save may be posted or overwritten. Start-up recovery refills the table
 * from claim records first and journal files second, then posts through the same path.
 */
#include "Ostrel_Grove/Persistence/OstrelServerOutbox.h"

#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Guid.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

namespace
{
// FinishInterruptedCommits cuts this suffix off by its length to get the record's name back, so
// "X.json.pending" becomes "X.json". Commit and recovery must use the same value, or an
// interrupted write is not found again.
const FString PendingSuffix = TEXT(".pending");

// Commit and recovery both ask this function, so a new kind of operation added here is accepted by
// both at once. SendServerOperation needs a matching change, because it posts whatever is not a
// death to the save path.
bool IsKnownOperation(const FString& Operation)
{
	return Operation == TEXT("save") || Operation == TEXT("death");
}

bool ParseJsonObject(const FString& Text, TSharedPtr<FJsonObject>& OutObject)
{
	return FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), OutObject) && OutObject.IsValid();
}

// What a record must be to be posted after a restart: a GUID name, a known operation, an account and a body.
bool ReadOperationRecord(const FString& RecordPath, TSharedPtr<FJsonObject>& OutRecord)
{
	// The parts are checked in one chain that stops at the first failure, and OutRecord is
	// assigned only at the end, so a refused file leaves the caller's pointer as it was. The body
	// must be present as a string but is not parsed here, so an empty body passes.
	FGuid Id;
	FString Text;
	TSharedPtr<FJsonObject> Record;
	FString Operation;
	FString Account;
	FString Body;
	if (!FGuid::Parse(FPaths::GetBaseFilename(RecordPath), Id) || !FFileHelper::LoadFileToString(Text, *RecordPath) ||
		!ParseJsonObject(Text, Record) || !Record->TryGetStringField(TEXT("operation"), Operation) || !IsKnownOperation(Operation) ||
		!Record->TryGetStringField(TEXT("account"), Account) || Account.IsEmpty() || !Record->TryGetStringField(TEXT("body"), Body))
	{
		return false;
	}
	OutRecord = Record;
	return true;
}

// Gives an empty string for a null record or one without an account. Callers can therefore pass
// the result of FindRef for an unknown id directly.
FString GetAccountOf(const TSharedPtr<FJsonObject>& Record)
{
	FString Account;
	if (Record.IsValid())
	{
		Record->TryGetStringField(TEXT("account"), Account);
	}
	return Account;
}

// A save that only its own record keeps: not a death, and not a pickup's save, which its claim record carries.
bool IsPlainSave(const TSharedPtr<FJsonObject>& Record)
{
	// Claim saves are told apart by the mere presence of "claim_key", which CommitLootClaimSave
	// and the claim recovery both set. Without that field a claim save could be picked as the
	// record a newer save overwrites, although it has no journal file.
	FString Operation;
	return Record.IsValid() && Record->TryGetStringField(TEXT("operation"), Operation) && Operation == TEXT("save") &&
		   !Record->HasField(TEXT("claim_key"));
}

// A death is accepted only with the player's next life, a whole number of at least 1.
bool ReadNewLifeId(const FString& Content, int64& OutLifeId)
{
	TSharedPtr<FJsonObject> Reply;
	// The value is read into a local first, so OutLifeId keeps its old value on failure. A reply
	// with "life_id" 0 is refused, and the completion then still shows 0 as its new life.
	int64 LifeId = 0;
	if (!ParseJsonObject(Content, Reply) || !Reply->TryGetNumberField(TEXT("life_id"), LifeId) || LifeId < 1)
	{
		return false;
	}
	OutLifeId = LifeId;
	return true;
}
} // namespace

FOstrelServerOutbox::FOstrelServerOutbox(const FString& InSavedDir) : SavedDir(InSavedDir)
{
}

FString FOstrelServerOutbox::GetPersistenceDirectory() const
{
	return FPaths::Combine(SavedDir, TEXT("ServerPersistence"));
}

FString FOstrelServerOutbox::MakeServerOperationPath(const FString& OperationId) const
{
	return FPaths::Combine(GetPersistenceDirectory(), OperationId + TEXT(".json"));
}

FString FOstrelServerOutbox::GetLootClaimDirectory() const
{
	return FOstrelServerStore::GetLootClaimDirectory(SavedDir);
}

bool FOstrelServerOutbox::CommitServerOperation(const FString& OperationId, const FString& Operation, const FString& AccountId,
	const FString& Body)
{
	// A record the recovery would refuse would block the store at the next start instead of being posted.
	FGuid ParsedId;
	// This check comes before anything touches the disk or the table, and it asks for the same
	// GUID, operation and account that ReadOperationRecord asks for at start-up.
	if (!FGuid::Parse(OperationId, ParsedId) || !IsKnownOperation(Operation) || AccountId.IsEmpty())
	{
		bPersistenceBlocked = true;
		UE_LOG(LogTemp, Error, TEXT("Persistence operation refused: '%s' is not a recoverable %s record; new logins blocked"),
			*OperationId, *Operation);
		return false;
	}
	const TSharedRef<FJsonObject> Record = MakeShared<FJsonObject>();
	Record->SetStringField(TEXT("operation"), Operation);
	Record->SetStringField(TEXT("account"), AccountId);
	Record->SetStringField(TEXT("body"), Body);
	FString Text;
	FJsonSerializer::Serialize(Record, TJsonWriterFactory<>::Create(&Text));

	// A newer save of the player replaces the one still waiting, in its own record.
	FString RecordId = OperationId;
	// Deaths keep their own id and are never merged. For a save, the waiting id becomes the
	// record's name, so the new body overwrites the old file and the old table entry, and the
	// OperationId passed in is not used further.
	if (Operation == TEXT("save"))
	{
		const FString WaitingId = FindWaitingSave(AccountId);
		RecordId = WaitingId.IsEmpty() ? OperationId : WaitingId;
	}

	IFileManager::Get().MakeDirectory(*GetPersistenceDirectory(), true);
	const FString RecordPath = MakeServerOperationPath(RecordId);
	const FString PendingPath = RecordPath + PendingSuffix;
	// The table is touched only after this write succeeds. On failure the operation is neither
	// pending nor posted, and the caller learns of it from the false result.
	if (!FFileHelper::SaveStringToFileDurably(Text, *RecordPath, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM, *PendingPath))
	{
		bPersistenceBlocked = true;
		UE_LOG(LogTemp, Error, TEXT("Persistence journal cannot be written: %s; new logins blocked"), *RecordPath);
		return false;
	}
	PendingServerOperations.Add(RecordId, Record);
	// A save that replaced one waiting for its retry goes out at that retry.
	if (!RetryDueSeconds.Contains(RecordId))
	{
		SendServerOperation(RecordId);
	}
	return true;
}

bool FOstrelServerOutbox::CommitLootClaimSave(const FString& ClaimDirectory, const FString& ClaimKey, const FString& AccountId,
	const FString& Body)
{
	// Checked before the claim is consumed, because a written claim marks the loot as taken and
	// nothing here undoes it.
	if (bPersistenceBlocked)
	{
		return false;
	}
	const FString OperationId = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	FString Error;
	// The claim file written here holds key, id, account and body together, so loot and save
	// become durable in one rename. A refusal leaves the table unchanged and does not block the
	// store, since the loot may simply have been taken already.
	if (!FOstrelServerStore::ConsumeLootClaim(ClaimDirectory, ClaimKey, OperationId, AccountId, Body, Error))
	{
		UE_LOG(LogTemp, Error, TEXT("Pickup snapshot commit refused: %s"), *Error);
		return false;
	}
	// These fields mirror what MigrateLegacyClaims rebuilds after a restart. RemoveDurableCopy
	// needs the key and the directory to find the claim again when the reply arrives.
	const TSharedRef<FJsonObject> Operation = MakeShared<FJsonObject>();
	Operation->SetStringField(TEXT("operation"), TEXT("save"));
	Operation->SetStringField(TEXT("account"), AccountId);
	Operation->SetStringField(TEXT("body"), Body);
	Operation->SetStringField(TEXT("claim_key"), ClaimKey);
	Operation->SetStringField(TEXT("claim_directory"), ClaimDirectory);
	PendingServerOperations.Add(OperationId, Operation);
	SendServerOperation(OperationId);
	return true;
}

void FOstrelServerOutbox::SendServerOperation(const FString& OperationId)
{
	const TSharedPtr<FJsonObject>* Record = PendingServerOperations.Find(OperationId);
	// Tick, recovery and the release of waiting saves can all name the same id, so an id that has
	// been confirmed and removed, or is already on its way, is ignored here.
	if (!Record || InFlightServerOperations.Contains(OperationId))
	{
		return;
	}
	// Waits for the account's post in flight; its reply sends this one.
	if (IsPlainSave(*Record) && HasPostInFlightForAccount(GetAccountOf(*Record)))
	{
		RetryDueSeconds.Remove(OperationId);
		return;
	}
	// Posting now supersedes a retry that was still waiting for its time.
	RetryDueSeconds.Remove(OperationId);
	// Record points into the table, so path and body are copied into the post before the sender
	// runs and can change the table through a reply.
	FOstrelOutboxPost Post;
	Post.OperationId = OperationId;
	FString Operation;
	(*Record)->TryGetStringField(TEXT("operation"), Operation);
	Post.bIsDeath = Operation == TEXT("death");
	Post.RelativePath = Post.bIsDeath ? FString(TEXT("death")) : SavePath;
	(*Record)->TryGetStringField(TEXT("body"), Post.Body);

	// The id is marked before the sender is called, so a reply reported from inside the sender
	// finds the mark and clears it. Marking afterwards would leave the id in flight with no reply
	// to come.
	InFlightServerOperations.Add(OperationId);
	// With no sender set, or one that returns false, the post takes the same route as a lost
	// connection and is scheduled for a retry.
	if (!Sender || !Sender(Post))
	{
		HandleServerOperationResponse(OperationId, Post.bIsDeath, false, 0, FString());
	}
}

FOstrelOutboxCompletion FOstrelServerOutbox::HandleServerOperationResponse(const FString& OperationId, bool bIsDeath,
	bool bConnectedWithResponse, int32 ResponseCode, const FString& Content)
{
	// The account is read before the completion, which may remove the record it comes from. An
	// unknown id gives an empty account, for which SendWaitingSaves does nothing.
	const FString AccountId = GetAccountOf(PendingServerOperations.FindRef(OperationId));
	const FOstrelOutboxCompletion Completion = CompleteServerOperation(OperationId, bIsDeath, bConnectedWithResponse, ResponseCode, Content);
	// This runs after the completion has cleared the in-flight mark; earlier, the saves would
	// still see the account as busy. It also runs when the post failed, so a waiting save need not
	// sit out another operation's retry.
	SendWaitingSaves(AccountId);
	return Completion;
}

FOstrelOutboxCompletion FOstrelServerOutbox::CompleteServerOperation(const FString& OperationId, bool bIsDeath,
	bool bConnectedWithResponse, int32 ResponseCode, const FString& Content)
{
	FOstrelOutboxCompletion Completion;
	Completion.bIsDeath = bIsDeath;
	InFlightServerOperations.Remove(OperationId);

	// A death answered with 200 but without a usable "life_id" is not accepted. It falls into the
	// retry branch below and is posted again.
	const bool bAccepted =
		bConnectedWithResponse && ResponseCode == 200 && (!bIsDeath || ReadNewLifeId(Content, Completion.NewLifeId));
	// A death's 409 never counts as accepted: the service reset the player's progress instead.
	const bool bConflict = bConnectedWithResponse && ResponseCode == 409;
	if (!bAccepted && !bConflict)
	{
		// The delay counts from the latest Tick, not from the reply itself: with CurrentSeconds at
		// 10.0 the retry is due at 12.0. There is no limit on attempts, and a status such as 500
		// is retried just like a lost connection.
		RetryDueSeconds.Add(OperationId, CurrentSeconds + RetryDelaySeconds);
		Completion.Result = EOstrelOutboxResult::Retrying;
		return Completion;
	}
	if (!RemoveDurableCopy(OperationId))
	{
		// The id stays in the table, so HasPendingOperationForAccount keeps answering true for
		// this player. No retry time is set, and the set entry keeps FindWaitingSave and
		// SendWaitingSaves away from it.
		UnremovableServerOperations.Add(OperationId);
		bPersistenceBlocked = true;
		Completion.Result = EOstrelOutboxResult::RemovalFailed;
		return Completion;
	}
	PendingServerOperations.Remove(OperationId);
	Completion.Result = bAccepted ? EOstrelOutboxResult::Accepted : EOstrelOutboxResult::Conflict;
	return Completion;
}

bool FOstrelServerOutbox::RemoveDurableCopy(const FString& OperationId)
{
	const TSharedPtr<FJsonObject>* Record = PendingServerOperations.Find(OperationId);
	FString ClaimKey;
	// A claim file is kept after confirmation, because its existence is what marks the loot as
	// consumed. An acknowledgement beside it stops the next recovery from replaying the save.
	if (Record && (*Record)->TryGetStringField(TEXT("claim_key"), ClaimKey))
	{
		FString ClaimDirectory;
		(*Record)->TryGetStringField(TEXT("claim_directory"), ClaimDirectory);
		FString Error;
		if (!FOstrelServerStore::WriteClaimAcknowledgement(ClaimDirectory, ClaimKey, OperationId, Error))
		{
			UE_LOG(LogTemp, Error, TEXT("Confirmed pickup save %s cannot be acknowledged: %s; new logins blocked"), *OperationId, *Error);
			return false;
		}
		return true;
	}
	const FString RecordPath = MakeServerOperationPath(OperationId);
	if (!IFileManager::Get().Delete(*RecordPath, false, true, true))
	{
		UE_LOG(LogTemp, Error, TEXT("Confirmed persistence journal cannot be removed: %s; new logins blocked"), *RecordPath);
		return false;
	}
	return true;
}

void FOstrelServerOutbox::RecoverServerPersistence()
{
	TArray<TSharedPtr<FJsonObject>> ClaimOperations;
	FString Error;
	// A failure here ends the recovery before the journal is read, so nothing is loaded or posted
	// and the files stay for a later start. An invalid journal file is handled less strictly: it
	// blocks the store, but the valid records are still posted.
	if (!FOstrelServerStore::MigrateLegacyClaims(GetLootClaimDirectory(), ClaimOperations, Error))
	{
		bPersistenceBlocked = true;
		UE_LOG(LogTemp, Error, TEXT("Loot save recovery failed: %s; new logins blocked"), *Error);
		return;
	}
	for (const TSharedPtr<FJsonObject>& Operation : ClaimOperations)
	{
		PendingServerOperations.Add(Operation->GetStringField(TEXT("id")), Operation);
	}
	// Must run before LoadJournal, which looks only for names ending in ".json" and would miss a
	// commit still under its pending name.
	FinishInterruptedCommits();
	LoadJournal();

	// The keys are copied because sending can change the table. If an account has several plain
	// saves, the first goes out and the others wait for its reply.
	TArray<FString> OperationIds;
	PendingServerOperations.GetKeys(OperationIds);
	for (const FString& OperationId : OperationIds)
	{
		SendServerOperation(OperationId);
	}
}

void FOstrelServerOutbox::FinishInterruptedCommits()
{
	IFileManager& FileManager = IFileManager::Get();
	const FString Directory = GetPersistenceDirectory();
	TArray<FString> PendingFiles;
	FileManager.FindFiles(PendingFiles, *FPaths::Combine(Directory, TEXT("*.json.pending")), true, false);
	for (const FString& FileName : PendingFiles)
	{
		const FString PendingPath = FPaths::Combine(Directory, FileName);
		const FString RecordPath = PendingPath.LeftChop(PendingSuffix.Len());
		if (FileManager.FileExists(*RecordPath))
		{
			// The record itself was committed; this is a later write of the same id that never finished. Left behind,
			// it would be promoted and posted again once the record has been confirmed and removed.
			if (!FileManager.Delete(*PendingPath, false, true, true))
			{
				bPersistenceBlocked = true;
				UE_LOG(LogTemp, Error, TEXT("Superseded persistence journal cannot be removed: %s; new logins blocked"), *FileName);
			}
			continue;
		}
		// A commit reports success only after its rename, so a pending file that is not even a JSON object is the torn
		// write of an operation that was never counted as saved.
		FString Text;
		TSharedPtr<FJsonObject> Probe;
		// Only text that was read and does not parse is discarded. A file that cannot be read, or
		// that parses but lacks a field, goes on to the move, and LoadJournal then judges it under
		// its record name.
		if (FFileHelper::LoadFileToString(Text, *PendingPath) && !ParseJsonObject(Text, Probe))
		{
			UE_LOG(LogTemp, Warning, TEXT("Discarding incomplete persistence journal write: %s"), *FileName);
			FileManager.Delete(*PendingPath, false, true, true);
			continue;
		}
		if (!FileManager.Move(*RecordPath, *PendingPath, false))
		{
			bPersistenceBlocked = true;
			UE_LOG(LogTemp, Error, TEXT("Interrupted persistence journal cannot be recovered: %s; new logins blocked"), *FileName);
		}
	}
}

void FOstrelServerOutbox::LoadJournal()
{
	const FString Directory = GetPersistenceDirectory();
	TArray<FString> RecordFiles;
	IFileManager::Get().FindFiles(RecordFiles, *FPaths::Combine(Directory, TEXT("*.json")), true, false);
	for (const FString& FileName : RecordFiles)
	{
		TSharedPtr<FJsonObject> Record;
		if (!ReadOperationRecord(FPaths::Combine(Directory, FileName), Record))
		{
			bPersistenceBlocked = true;
			UE_LOG(LogTemp, Error, TEXT("Invalid persistence journal: %s; new logins blocked"), *FileName);
			continue;
		}
		// The file name without ".json" is the id, so MakeServerOperationPath later leads back to
		// this same file when the confirmed record is removed.
		PendingServerOperations.Add(FPaths::GetBaseFilename(FileName), Record);
	}
}

void FOstrelServerOutbox::Tick(double NowSeconds)
{
	CurrentSeconds = NowSeconds;
	// Due ids are collected first, because sending adds and removes entries of the map being
	// walked.
	TArray<FString> DueIds;
	for (const auto& Pair : RetryDueSeconds)
	{
		if (Pair.Value <= NowSeconds)
		{
			DueIds.Add(Pair.Key);
		}
	}
	for (const FString& OperationId : DueIds)
	{
		// SendServerOperation returns early for an unknown or in-flight id without touching the
		// retry time, so the entry is removed here; otherwise it would come up as due on each
		// Tick.
		RetryDueSeconds.Remove(OperationId);
		SendServerOperation(OperationId);
	}
}

bool FOstrelServerOutbox::HasPendingOperationForAccount(const FString& AccountId) const
{
	for (const auto& Pair : PendingServerOperations)
	{
		FString Account;
		if (Pair.Value.IsValid() && Pair.Value->TryGetStringField(TEXT("account"), Account) && Account == AccountId)
		{
			return true;
		}
	}
	return false;
}

FString FOstrelServerOutbox::FindWaitingSave(const FString& AccountId) const
{
	for (const auto& Pair : PendingServerOperations)
	{
		// An in-flight save cannot be replaced, since its reply would then remove a record whose
		// newer body was not posted. An unremovable one is left out because it is not sent again,
		// and a save stored under its id would stay there.
		if (IsPlainSave(Pair.Value) && GetAccountOf(Pair.Value) == AccountId && !InFlightServerOperations.Contains(Pair.Key) &&
			!UnremovableServerOperations.Contains(Pair.Key))
		{
			return Pair.Key;
		}
	}
	return FString();
}

bool FOstrelServerOutbox::HasPostInFlightForAccount(const FString& AccountId) const
{
	for (const FString& InFlightId : InFlightServerOperations)
	{
		// Any kind of operation counts here, so a plain save also waits behind a death or a pickup
		// save of the same account.
		if (GetAccountOf(PendingServerOperations.FindRef(InFlightId)) == AccountId)
		{
			return true;
		}
	}
	return false;
}

void FOstrelServerOutbox::SendWaitingSaves(const FString& AccountId)
{
	if (AccountId.IsEmpty())
	{
		return;
	}
	// Collected before sending, since a send that fails at once comes back into this function
	// through the response handler. That nesting ends because each failed save then has a retry
	// time and is skipped.
	TArray<FString> Waiting;
	for (const auto& Pair : PendingServerOperations)
	{
		if (IsPlainSave(Pair.Value) && GetAccountOf(Pair.Value) == AccountId && !InFlightServerOperations.Contains(Pair.Key) &&
			!RetryDueSeconds.Contains(Pair.Key) && !UnremovableServerOperations.Contains(Pair.Key))
		{
			Waiting.Add(Pair.Key);
		}
	}
	for (const FString& OperationId : Waiting)
	{
		SendServerOperation(OperationId);
	}
}
