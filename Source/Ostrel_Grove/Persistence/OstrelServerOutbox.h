#pragma once

#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Json/JsonObject.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

// One POST the outbox asks its sender to make: "Content-Type: application/json", the server key header, a
// RequestTimeoutSeconds time-out, and exactly Body as content (the operation, account and claim members stay here).
struct FOstrelOutboxPost
{
	FString OperationId;
	// Relative to the account database's address: "death", or the configured save path.
	FString RelativePath;
	FString Body;
	bool bIsDeath = false;
};

enum class EOstrelOutboxResult : uint8
{
	// Not confirmed; posted again RetryDelaySeconds later.
	Retrying,
	// 200 (for a death also a valid new "life_id"); the durable copy is gone.
	Accepted,
	// 409; the durable copy is gone. For a death the player's progress was reset by the service.
	Conflict,
	// Confirmed, but the durable copy could not be removed: the store is blocked and the operation stays pending.
	RemovalFailed,
};

struct FOstrelOutboxCompletion
{
	EOstrelOutboxResult Result = EOstrelOutboxResult::Retrying;
	bool bIsDeath = false;
	// The player's new life, for an accepted death.
	int64 NewLifeId = 0;
};

// The dedicated server's persistence outbox: every "save" and "death" is made durable on disk before it is posted
// to the account database, and its durable copy is removed only once the service has confirmed it (200, or 409 for
// an operation it already has). A crash at any point leaves the operation on disk, and the start-up recovery posts it
// again, so the service may see one body more than once but never loses one.
//
// Records are ServerPersistence/<GUID>.json under the saved folder: {"operation", "account", "body"} in that order,
// UTF-8 without byte-order mark, written to <GUID>.json.pending, flushed to the device and renamed over the record.
// A loot pickup's save is not written here: its claim record is the durable copy and its acknowledgement file marks
// it confirmed.
//
// The class does no networking and reads no clock. The owner (the game mode) gives it a sender that starts one
// request and later reports the reply through HandleServerOperationResponse, and drives it with Tick(Seconds) from one
// clock, which sends the retries that are due. Everything runs on the game thread.
class FOstrelServerOutbox
{
public:
	// Starts the request for a post; false when it cannot be started (the outbox then treats it as a failed connection).
	using FSendFunction = TFunction<bool(const FOstrelOutboxPost& Post)>;

	static constexpr double RequestTimeoutSeconds = 10.0;
	static constexpr double RetryDelaySeconds = 2.0;

	explicit FOstrelServerOutbox(const FString& InSavedDir);

	void SetSender(FSendFunction InSender) { Sender = std::move(InSender); }
	// The configured LoginDatabaseSavePath, "save" by default.
	void SetSavePath(const FString& InSavePath) { SavePath = InSavePath; }

	// <saved folder>/ServerPersistence/<OperationId>.json
	FString MakeServerOperationPath(const FString& OperationId) const;
	// <saved folder>/ServerState/LootClaims, where the recovery looks for unconfirmed pickup saves.
	FString GetLootClaimDirectory() const;

	// Makes one operation durable and starts its post. OperationId must be a GUID, Operation "save" or "death" and
	// AccountId not empty, so that every record written can be recovered. False when the record could not be made
	// durable; the store is then blocked for the life of the outbox.
	// A player's saves are posted one at a time: a save made while another operation of the account is in flight
	// waits for its reply, and a later save replaces the body of the one still waiting or failed (its record keeps its
	// id and its retry time), so a burst of changes costs the account service two posts, not one each, and every
	// change is on disk at once.
	bool CommitServerOperation(const FString& OperationId, const FString& Operation, const FString& AccountId, const FString& Body);
	// The commit step of a transactional loot pickup: the claim and the taker's save become durable as one claim record,
	// then the save is posted. Refused while the store is blocked; a refused claim is logged.
	bool CommitLootClaimSave(const FString& ClaimDirectory, const FString& ClaimKey, const FString& AccountId, const FString& Body);
	// Posts one pending operation unless it is unknown or already in flight (at most one post per operation at a time),
	// or it is a save waiting for another post of its account.
	void SendServerOperation(const FString& OperationId);
	// The reply to a post. bConnectedWithResponse is false when there was no connection or no response.
	FOstrelOutboxCompletion HandleServerOperationResponse(const FString& OperationId, bool bIsDeath, bool bConnectedWithResponse,
		int32 ResponseCode, const FString& Content);
	// Start-up pass, before any commit: hands unconfirmed pickup saves back to the table, finishes interrupted commits,
	// loads every record and posts everything pending.
	void RecoverServerPersistence();
	// Sends the retries whose delay has passed; retries are timed from the seconds of the latest Tick.
	void Tick(double NowSeconds);

	// Set by a failed write, rename, removal or recovery; nothing clears it. While set, profile loads and loot pickups
	// are refused, because the server could not promise to keep what they would change.
	bool IsPersistenceBlocked() const { return bPersistenceBlocked; }
	void BlockPersistence() { bPersistenceBlocked = true; }
	// A player whose progress is still on its way to the service must not load an older profile.
	bool HasPendingOperationForAccount(const FString& AccountId) const;

	const TMap<FString, TSharedPtr<FJsonObject>>& GetPendingOperations() const { return PendingServerOperations; }
	bool IsInFlight(const FString& OperationId) const { return InFlightServerOperations.Contains(OperationId); }
	bool IsRetryScheduled(const FString& OperationId) const { return RetryDueSeconds.Contains(OperationId); }

private:
	FString GetPersistenceDirectory() const;
	// A record's durable copy is gone once this returns true.
	bool RemoveDurableCopy(const FString& OperationId);
	void FinishInterruptedCommits();
	void LoadJournal();
	FOstrelOutboxCompletion CompleteServerOperation(const FString& OperationId, bool bIsDeath, bool bConnectedWithResponse,
		int32 ResponseCode, const FString& Content);
	// A save of the account, not a pickup's, that no post carries now: a newer save may take its place.
	FString FindWaitingSave(const FString& AccountId) const;
	bool HasPostInFlightForAccount(const FString& AccountId) const;
	// Posts the saves of the account that were waiting for its post to be answered.
	void SendWaitingSaves(const FString& AccountId);

	FString SavedDir;
	FString SavePath = TEXT("save");
	FSendFunction Sender;
	// Keyed by operation id, ignoring ASCII case; in the order operations were made pending.
	TMap<FString, TSharedPtr<FJsonObject>> PendingServerOperations;
	TSet<FString> InFlightServerOperations;
	TMap<FString, double> RetryDueSeconds;
	// Confirmed, but their durable copy is still there: never posted again, and no newer save joins them.
	TSet<FString> UnremovableServerOperations;
	double CurrentSeconds = 0.0;
	bool bPersistenceBlocked = false;
};
