#pragma once

#include "ProgressRecord.h"
#include "SqliteDatabase.h"
#include "TokenCrypto.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace AccountService
{
struct FAccount
{
	std::string AccountId;
	std::string Username;
	std::string DisplayName;
};

enum class ESessionKind
{
	SignIn, // the player's sign-in, sent by the game client as a Bearer token
	Server, // the session a game server gets by redeeming a join credential
};

enum class ECreateAccountResult
{
	Created,
	InvalidUsername,
	InvalidDisplayName,
	UsernameTaken,
};

enum class ESaveOutcome
{
	Saved,
	Stale, // an older revision, or a life that has already ended: the game drops it as settled
	UnknownAccount,
};

struct FSaveResult
{
	ESaveOutcome Outcome = ESaveOutcome::UnknownAccount;
	int64_t StoredRevision = 0;
	std::string Reason;
};

enum class EDeathOutcome
{
	NewLife,
	Conflict,
	UnknownAccount,
};

struct FDeathResult
{
	EDeathOutcome Outcome = EDeathOutcome::UnknownAccount;
	int64_t NewLifeId = 0;
	std::string Reason;
};

// 3 to 32 of A-Z, a-z, 0-9, '.', '_', '-'; compared without regard to case.
bool IsValidUsername(std::string_view Username);
// 1 to 32 bytes without control characters or surrounding blanks.
bool IsValidDisplayName(std::string_view DisplayName);

// Accounts, sessions and progress in SQLite under the data folder, so all of it survives a restart.
// Sessions are kept only as digests of their tokens. Every call is safe from any thread; a failure of the
// database throws FStoreError.
class FAccountStore
{
public:
	explicit FAccountStore(const std::filesystem::path& DataDir);

	ECreateAccountResult CreateAccount(const std::string& Username, const std::string& DisplayName,
		const std::string& PasswordHash, int64_t NowMs, FAccount& OutAccount);
	// Creates the account, or resets the password and display name of an existing one of that name.
	ECreateAccountResult CreateOrResetAccount(const std::string& Username, const std::string& DisplayName,
		const std::string& PasswordHash, int64_t NowMs, FAccount& OutAccount);

	std::optional<FAccount> FindAccountByUsername(const std::string& Username, std::string& OutPasswordHash);
	std::optional<FAccount> FindAccountById(const std::string& AccountId);

	// With KeepNewest above 0, the account's sessions of the kind beyond the newest KeepNewest (this one among them)
	// are revoked with it.
	void StoreSession(const FTokenDigest& Digest, ESessionKind Kind, const std::string& AccountId, int64_t ExpiresAtMs, int KeepNewest = 0);
	std::optional<FAccount> FindSession(const FTokenDigest& Digest, ESessionKind Kind, int64_t NowMs);
	bool RevokeSession(const FTokenDigest& Digest);
	int RevokeAccountSessions(const std::string& AccountId);
	void PurgeExpiredSessions(int64_t NowMs);

	FProgress LoadProgress(const std::string& AccountId);
	// Keeps the newest revision of the current life; equal revisions are the game's retries and are accepted.
	FSaveResult SaveProgress(const FSaveRequest& Save, int64_t NowMs);
	// Ends the current life and starts the next one from a fresh record; a repeated event gets the same answer.
	FDeathResult RecordDeath(const FDeathRequest& Death, int64_t NowMs);

	static std::filesystem::path DatabasePath(const std::filesystem::path& DataDir);

private:
	void CreateSchema();
	std::optional<FAccount> FindAccountByIdLocked(const std::string& AccountId);
	std::optional<FProgress> LoadProgressLocked(const std::string& AccountId);
	void WriteProgressLocked(const std::string& AccountId, const FProgress& Progress, int64_t NowMs);

	std::mutex Mutex;
	FSqliteDatabase Database;
};
} // namespace AccountService
