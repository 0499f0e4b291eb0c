/*
 * Keeps accounts, sessions, progress and deaths in one SQLite database inside the data folder. The
 * public methods that touch it take Mutex, and those that must check and write as one step also
 * open a transaction; helpers ending in Locked expect the caller to hold Mutex. An account's
 * progress is a life number, a revision within that life and a JSON record. SaveProgress moves the
 * revision forward, and RecordDeath starts the next life at revision 0. Both compare the request
 * with the stored state first, so late or repeated requests cannot undo newer progress.
 */
#include "AccountStore.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace AccountService
{
namespace
{
// Stored in the database as user_version. CREATE TABLE IF NOT EXISTS leaves existing tables as
// they are, so a changed column needs a migration step as well as a higher number.
constexpr int SchemaVersion = 1;

// These words are stored in the sessions table and compared in its queries; changing one would
// orphan the sessions already stored under it.
const char* KindName(ESessionKind Kind)
{
	return Kind == ESessionKind::SignIn ? "sign-in" : "server";
}

std::string NewAccountId()
{
	std::vector<uint8_t> Bytes = RandomBytes(16);
	// Marks the random bytes as a version 4 UUID: the high half of byte 6 becomes 4 and the top
	// two bits of byte 8 become 10. So 0xB7 turns into 0x47 in byte 6, and 0xFF into 0xBF in byte
	// 8.
	Bytes[6] = static_cast<uint8_t>((Bytes[6] & 0x0F) | 0x40);
	Bytes[8] = static_cast<uint8_t>((Bytes[8] & 0x3F) | 0x80);
	std::string Id;
	char Hex[3];
	for (size_t Index = 0; Index < Bytes.size(); ++Index)
	{
		// Dashes before bytes 4, 6, 8 and 10 give the usual groups of 8, 4, 4, 4 and 12 digits.
		if (Index == 4 || Index == 6 || Index == 8 || Index == 10)
		{
			Id += '-';
		}
		std::snprintf(Hex, sizeof(Hex), "%02x", Bytes[Index]);
		Id += Hex;
	}
	return Id;
}

// Names end up in JSON replies and HTML pages, which both need well-formed UTF-8.
bool IsValidUtf8(std::string_view Text)
{
	size_t Index = 0;
	while (Index < Text.size())
	{
		const unsigned char Lead = static_cast<unsigned char>(Text[Index]);
		// The leading bits give the sequence length: 0xE2 shifted right by 4 is 0xE, so three
		// bytes. A continuation byte in the lead position gives 0 and is refused.
		const size_t Length = Lead < 0x80 ? 1 : (Lead >> 5) == 0x6 ? 2 : (Lead >> 4) == 0xE ? 3 : (Lead >> 3) == 0x1E ? 4 : 0;
		// Also refuses a sequence cut off by the end of the text, the leads 0xC0 and 0xC1, which
		// could only encode ASCII in two bytes, and leads above 0xF4, which lie past the last code
		// point.
		if (Length == 0 || Index + Length > Text.size() || (Length == 2 && Lead < 0xC2) || (Length == 4 && Lead > 0xF4))
		{
			return false;
		}
		// The mask keeps the lead's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
		// For E2 82 AC the value grows from 0x2 to 0x82 and then to 0x20AC, the euro sign.
		uint32_t CodePoint = Length == 1 ? Lead : Lead & (0x3F >> (Length - 1));
		for (size_t Offset = 1; Offset < Length; ++Offset)
		{
			const unsigned char Next = static_cast<unsigned char>(Text[Index + Offset]);
			if ((Next & 0xC0) != 0x80)
			{
				return false;
			}
			CodePoint = (CodePoint << 6) | (Next & 0x3F);
		}
		// A longer form than the character needs is not well-formed, nor are the surrogates D800
		// to DFFF, which belong to UTF-16.
		const bool bOverlong = (Length == 3 && CodePoint < 0x800) || (Length == 4 && CodePoint < 0x10000);
		if (bOverlong || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) || CodePoint > 0x10FFFF)
		{
			return false;
		}
		Index += Length;
	}
	return true;
}

// Runs in the constructor's initializer, before the database is opened, because SQLite does not
// create missing folders. The permissions are set only on a folder made here; an existing one
// keeps its own.
std::filesystem::path PrepareDataDir(const std::filesystem::path& DataDir)
{
	std::error_code Error;
	if (!std::filesystem::exists(DataDir, Error))
	{
		std::filesystem::create_directories(DataDir, Error);
		if (Error)
		{
			throw FStoreError("Could not create the data folder " + DataDir.string() + ": " + Error.message());
		}
		// Password hashes live here: nobody but the service's user needs to read them.
		std::filesystem::permissions(DataDir, std::filesystem::perms::owner_all, Error);
	}
	if (!std::filesystem::is_directory(DataDir, Error))
	{
		throw FStoreError("The data folder " + DataDir.string() + " is not a folder.");
	}
	return FAccountStore::DatabasePath(DataDir);
}
} // namespace

bool IsValidUsername(std::string_view Username)
{
	return Username.size() >= 3 && Username.size() <= 32
		&& std::all_of(Username.begin(), Username.end(), [](char C) {
			   // The cast matters: isalnum is undefined for negative values, which bytes past 0x7F
			   // become where char is signed.
			   return std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '_' || C == '-';
		   });
}

bool IsValidDisplayName(std::string_view DisplayName)
{
	// The limit is in bytes, not characters: ten three-byte characters take 30 and fit, eleven
	// take 33 and do not. The empty check comes first because front and back need at least one
	// character.
	if (DisplayName.empty() || DisplayName.size() > 32 || DisplayName.front() == ' ' || DisplayName.back() == ' '
		|| !IsValidUtf8(DisplayName))
	{
		return false;
	}
	return std::none_of(DisplayName.begin(), DisplayName.end(), [](char C) {
		const unsigned char Byte = static_cast<unsigned char>(C);
		return Byte < 0x20 || Byte == 0x7F;
	});
}

std::filesystem::path FAccountStore::DatabasePath(const std::filesystem::path& DataDir)
{
	return DataDir / "accounts.sqlite3";
}

FAccountStore::FAccountStore(const std::filesystem::path& DataDir)
	: Database(PrepareDataDir(DataDir))
{
	std::error_code Error;
	// Done before WAL mode is switched on, as SQLite gives its side files the permissions of the
	// database file.
	std::filesystem::permissions(DatabasePath(DataDir), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, Error);
	// A confirmed save must survive a power cut: the game deletes its own copy once this service answers 200.
	Database.Execute("PRAGMA journal_mode=WAL");
	// In WAL mode this syncs the log at each commit; the NORMAL setting could lose the latest
	// commits in a power cut.
	Database.Execute("PRAGMA synchronous=FULL");
	// SQLite leaves foreign keys off unless each connection asks for them, and ignores the request
	// inside a transaction, so this comes before CreateSchema.
	Database.Execute("PRAGMA foreign_keys=ON");
	CreateSchema();
}

void FAccountStore::CreateSchema()
{
	int64_t Found = 0;
	{
		FSqliteStatement Version = Database.Prepare("PRAGMA user_version");
		// A new database reports 0, which passes the check below and gets the tables.
		Found = Version.Step() ? Version.ColumnInt64(0) : 0;
	}
	if (Found > SchemaVersion)
	{
		throw FStoreError("The data folder was written by a newer AccountService (schema " + std::to_string(Found) + ").");
	}
	// The tables and the version number are committed together, so an interrupted first start does
	// not leave a version without its tables.
	FSqliteTransaction Transaction(Database);
	// NOCASE on username applies to the UNIQUE rule and to the lookups by name: "Ada" and "ada"
	// are the same account.
	Database.Execute(R"sql(
		CREATE TABLE IF NOT EXISTS accounts (
			account_id TEXT PRIMARY KEY,
			username TEXT NOT NULL UNIQUE COLLATE NOCASE,
			display_name TEXT NOT NULL,
			password_hash TEXT NOT NULL,
			created_at_ms INTEGER NOT NULL);
		CREATE TABLE IF NOT EXISTS sessions (
			token_digest BLOB PRIMARY KEY,
			kind TEXT NOT NULL,
			account_id TEXT NOT NULL REFERENCES accounts(account_id) ON DELETE CASCADE,
			expires_at_ms INTEGER NOT NULL);
		CREATE INDEX IF NOT EXISTS sessions_by_account ON sessions(account_id);
		CREATE INDEX IF NOT EXISTS sessions_by_expiry ON sessions(expires_at_ms);
		CREATE TABLE IF NOT EXISTS progress (
			account_id TEXT PRIMARY KEY REFERENCES accounts(account_id) ON DELETE CASCADE,
			life_id INTEGER NOT NULL,
			revision INTEGER NOT NULL,
			record TEXT NOT NULL,
			updated_at_ms INTEGER NOT NULL);
		CREATE TABLE IF NOT EXISTS deaths (
			event_id TEXT PRIMARY KEY,
			account_id TEXT NOT NULL REFERENCES accounts(account_id) ON DELETE CASCADE,
			ended_life_id INTEGER NOT NULL,
			new_life_id INTEGER NOT NULL,
			recorded_at_ms INTEGER NOT NULL);
	)sql");
	Database.Execute("PRAGMA user_version=" + std::to_string(SchemaVersion));
	Transaction.Commit();
}

ECreateAccountResult FAccountStore::CreateAccount(const std::string& Username, const std::string& DisplayName,
	const std::string& PasswordHash, int64_t NowMs, FAccount& OutAccount)
{
	if (!IsValidUsername(Username))
	{
		return ECreateAccountResult::InvalidUsername;
	}
	if (!IsValidDisplayName(DisplayName))
	{
		return ECreateAccountResult::InvalidDisplayName;
	}
	std::lock_guard Lock(Mutex);
	FSqliteTransaction Transaction(Database);
	{
		// The lookup and the insert share one lock and one transaction, so two threads asking for
		// the same name get one Created and one UsernameTaken instead of a constraint error.
		FSqliteStatement Existing = Database.Prepare("SELECT 1 FROM accounts WHERE username = ?1");
		Existing.Bind(1, Username);
		if (Existing.Step())
		{
			return ECreateAccountResult::UsernameTaken;
		}
	}
	OutAccount = FAccount{NewAccountId(), Username, DisplayName};
	Database.Prepare("INSERT INTO accounts (account_id, username, display_name, password_hash, created_at_ms) VALUES (?1, ?2, ?3, ?4, ?5)")
		.Bind(1, OutAccount.AccountId)
		.Bind(2, Username)
		.Bind(3, DisplayName)
		.Bind(4, PasswordHash)
		.Bind(5, NowMs)
		.Run();
	Transaction.Commit();
	return ECreateAccountResult::Created;
}

ECreateAccountResult FAccountStore::CreateOrResetAccount(const std::string& Username, const std::string& DisplayName,
	const std::string& PasswordHash, int64_t NowMs, FAccount& OutAccount)
{
	// CreateAccount takes Mutex itself, so it is called before the lock below. UsernameTaken comes
	// after both name checks, so the display name written below is already known to be valid.
	const ECreateAccountResult Result = CreateAccount(Username, DisplayName, PasswordHash, NowMs, OutAccount);
	if (Result != ECreateAccountResult::UsernameTaken)
	{
		return Result;
	}
	std::lock_guard Lock(Mutex);
	FSqliteTransaction Transaction(Database);
	Database.Prepare("UPDATE accounts SET display_name = ?1, password_hash = ?2 WHERE username = ?3")
		.Bind(1, DisplayName)
		.Bind(2, PasswordHash)
		.Bind(3, Username)
		.Run();
	{
		// Read back because the id is the existing account's and the stored username may differ in
		// case from the one given. The id stays, so the account keeps its progress.
		FSqliteStatement Query = Database.Prepare("SELECT account_id, username, display_name FROM accounts WHERE username = ?1");
		Query.Bind(1, Username);
		if (!Query.Step())
		{
			throw FStoreError("The account " + Username + " vanished while its password was reset.");
		}
		OutAccount = FAccount{Query.ColumnText(0), Query.ColumnText(1), Query.ColumnText(2)};
	}
	Transaction.Commit();
	return ECreateAccountResult::Created;
}

// OutPasswordHash is written only when the account is found.
std::optional<FAccount> FAccountStore::FindAccountByUsername(const std::string& Username, std::string& OutPasswordHash)
{
	std::lock_guard Lock(Mutex);
	FSqliteStatement Query = Database.Prepare("SELECT account_id, username, display_name, password_hash FROM accounts WHERE username = ?1");
	Query.Bind(1, Username);
	if (!Query.Step())
	{
		return std::nullopt;
	}
	OutPasswordHash = Query.ColumnText(3);
	return FAccount{Query.ColumnText(0), Query.ColumnText(1), Query.ColumnText(2)};
}

std::optional<FAccount> FAccountStore::FindAccountById(const std::string& AccountId)
{
	std::lock_guard Lock(Mutex);
	return FindAccountByIdLocked(AccountId);
}

// The caller holds Mutex. SaveProgress and RecordDeath use it inside their own transactions, where
// FindAccountById would try to lock again.
std::optional<FAccount> FAccountStore::FindAccountByIdLocked(const std::string& AccountId)
{
	FSqliteStatement Query = Database.Prepare("SELECT account_id, username, display_name FROM accounts WHERE account_id = ?1");
	Query.Bind(1, AccountId);
	if (!Query.Step())
	{
		return std::nullopt;
	}
	return FAccount{Query.ColumnText(0), Query.ColumnText(1), Query.ColumnText(2)};
}

void FAccountStore::StoreSession(const FTokenDigest& Digest, ESessionKind Kind, const std::string& AccountId, int64_t ExpiresAtMs,
	int KeepNewest)
{
	std::lock_guard Lock(Mutex);
	FSqliteTransaction Transaction(Database);
	Database.Prepare("INSERT INTO sessions (token_digest, kind, account_id, expires_at_ms) VALUES (?1, ?2, ?3, ?4)")
		.BindBlob(1, Digest)
		.Bind(2, std::string_view(KindName(Kind)))
		.Bind(3, AccountId)
		.Bind(4, ExpiresAtMs)
		.Run();
	// The new session is already in the table and counts towards the limit. With KeepNewest 2 and
	// three sessions of this kind, OFFSET passes over the two that end last and the third is
	// deleted. SQLite accepts OFFSET only after a LIMIT, and -1 means no limit. Zero or less keeps
	// them all.
	if (KeepNewest > 0)
	{
		// Sessions of one kind share a lifetime, so the oldest is the one that ends first (then the first stored).
		Database
			.Prepare("DELETE FROM sessions WHERE rowid IN (SELECT rowid FROM sessions WHERE account_id = ?1 AND kind = ?2 "
					 "ORDER BY expires_at_ms DESC, rowid DESC LIMIT -1 OFFSET ?3)")
			.Bind(1, AccountId)
			.Bind(2, std::string_view(KindName(Kind)))
			.Bind(3, static_cast<int64_t>(KeepNewest))
			.Run();
	}
	Transaction.Commit();
}

std::optional<FAccount> FAccountStore::FindSession(const FTokenDigest& Digest, ESessionKind Kind, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	FAccount Account;
	int64_t ExpiresAtMs = 0;
	{
		// The kind has to match too, so a server token does not pass as a sign-in. The scope
		// finishes this read before the delete below.
		FSqliteStatement Query = Database.Prepare(
			"SELECT a.account_id, a.username, a.display_name, s.expires_at_ms FROM sessions s JOIN accounts a ON a.account_id = s.account_id "
			"WHERE s.token_digest = ?1 AND s.kind = ?2");
		Query.BindBlob(1, Digest).Bind(2, std::string_view(KindName(Kind)));
		if (!Query.Step())
		{
			return std::nullopt;
		}
		Account = FAccount{Query.ColumnText(0), Query.ColumnText(1), Query.ColumnText(2)};
		ExpiresAtMs = Query.ColumnInt64(3);
	}
	// A session that ends exactly now is over, the same rule PurgeExpiredSessions applies, and its
	// row is removed on the way out.
	if (ExpiresAtMs <= NowMs)
	{
		Database.Prepare("DELETE FROM sessions WHERE token_digest = ?1").BindBlob(1, Digest).Run();
		return std::nullopt;
	}
	return Account;
}

bool FAccountStore::RevokeSession(const FTokenDigest& Digest)
{
	std::lock_guard Lock(Mutex);
	Database.Prepare("DELETE FROM sessions WHERE token_digest = ?1").BindBlob(1, Digest).Run();
	// Read under the same lock as the delete, since the count belongs to the connection's latest
	// change. False means no such session was stored.
	return Database.Changes() > 0;
}

int FAccountStore::RevokeAccountSessions(const std::string& AccountId)
{
	std::lock_guard Lock(Mutex);
	Database.Prepare("DELETE FROM sessions WHERE account_id = ?1").Bind(1, AccountId).Run();
	return Database.Changes();
}

void FAccountStore::PurgeExpiredSessions(int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	Database.Prepare("DELETE FROM sessions WHERE expires_at_ms <= ?1").Bind(1, NowMs).Run();
}

FProgress FAccountStore::LoadProgress(const std::string& AccountId)
{
	std::lock_guard Lock(Mutex);
	// An account without a row is in life 1 at revision 0, and reading it stores nothing.
	// SaveProgress and RecordDeath use the same default, and the three must stay equal or a first
	// save would be refused.
	return LoadProgressLocked(AccountId).value_or(FProgress{1, 0, FreshLifeRecord()});
}

std::optional<FProgress> FAccountStore::LoadProgressLocked(const std::string& AccountId)
{
	FSqliteStatement Query = Database.Prepare("SELECT life_id, revision, record FROM progress WHERE account_id = ?1");
	Query.Bind(1, AccountId);
	if (!Query.Step())
	{
		return std::nullopt;
	}
	FProgress Progress{Query.ColumnInt64(0), Query.ColumnInt64(1), FJson()};
	std::optional<FJson> Record = ParseJsonObject(Query.ColumnText(2));
	if (!Record)
	{
		// Thrown rather than treated as missing, because the default life would then let a save
		// overwrite the stored record.
		throw FStoreError("The stored progress of account " + AccountId + " is not readable.");
	}
	Progress.Record = std::move(*Record);
	return Progress;
}

// Replaces the account's one row or adds it, without comparing life or revision; callers do that
// first, holding Mutex. The dump is compact and replaces malformed UTF-8 instead of throwing.
void FAccountStore::WriteProgressLocked(const std::string& AccountId, const FProgress& Progress, int64_t NowMs)
{
	Database
		.Prepare("INSERT INTO progress (account_id, life_id, revision, record, updated_at_ms) VALUES (?1, ?2, ?3, ?4, ?5) "
				 "ON CONFLICT(account_id) DO UPDATE SET life_id = excluded.life_id, revision = excluded.revision, "
				 "record = excluded.record, updated_at_ms = excluded.updated_at_ms")
		.Bind(1, AccountId)
		.Bind(2, Progress.LifeId)
		.Bind(3, Progress.Revision)
		.Bind(4, Progress.Record.dump(-1, ' ', false, FJson::error_handler_t::replace))
		.Bind(5, NowMs)
		.Run();
}

FSaveResult FAccountStore::SaveProgress(const FSaveRequest& Save, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	FSqliteTransaction Transaction(Database);
	if (!FindAccountByIdLocked(Save.AccountId))
	{
		return {ESaveOutcome::UnknownAccount, 0, "Unknown account."};
	}
	const FProgress Current = LoadProgressLocked(Save.AccountId).value_or(FProgress{1, 0, FreshLifeRecord()});
	if (Save.LifeId != Current.LifeId)
	{
		return {ESaveOutcome::Stale, Current.Revision, "That life is not the account's current life."};
	}
	// An equal revision is accepted, so a save sent again succeeds. With 5 stored, 4 is stale and
	// answered with 5, while 5, 6 or 9 are written.
	if (Save.Revision < Current.Revision)
	{
		return {ESaveOutcome::Stale, Current.Revision, "A newer revision is already stored."};
	}
	WriteProgressLocked(Save.AccountId, FProgress{Save.LifeId, Save.Revision, Save.Record}, NowMs);
	Transaction.Commit();
	return {ESaveOutcome::Saved, Save.Revision, std::string()};
}

FDeathResult FAccountStore::RecordDeath(const FDeathRequest& Death, int64_t NowMs)
{
	std::lock_guard Lock(Mutex);
	FSqliteTransaction Transaction(Database);
	if (!FindAccountByIdLocked(Death.AccountId))
	{
		return {EDeathOutcome::UnknownAccount, 0, "Unknown account."};
	}
	{
		// Has to come before the life check. A death in life 3 moves the account to life 4; the
		// same event posted again still names life 3 and would be a conflict below, but here it
		// gets its first answer, 4.
		FSqliteStatement Earlier = Database.Prepare("SELECT account_id, new_life_id FROM deaths WHERE event_id = ?1");
		Earlier.Bind(1, Death.EventId);
		if (Earlier.Step())
		{
			// The game posts a death again when it crashed before forgetting it; the answer must not change.
			if (Earlier.ColumnText(0) != Death.AccountId)
			{
				return {EDeathOutcome::Conflict, 0, "That death event belongs to another account."};
			}
			return {EDeathOutcome::NewLife, Earlier.ColumnInt64(1), std::string()};
		}
	}
	const FProgress Current = LoadProgressLocked(Death.AccountId).value_or(FProgress{1, 0, FreshLifeRecord()});
	if (Death.LifeId != Current.LifeId)
	{
		return {EDeathOutcome::Conflict, 0, "That life is not the account's current life."};
	}
	// The revision starts again at 0, so the new life's first saves are accepted. Late saves from
	// the ended life fail on their life number, however high their revision is.
	const FProgress NextLife{Current.LifeId + 1, 0, FreshLifeRecord()};
	WriteProgressLocked(Death.AccountId, NextLife, NowMs);
	Database.Prepare("INSERT INTO deaths (event_id, account_id, ended_life_id, new_life_id, recorded_at_ms) VALUES (?1, ?2, ?3, ?4, ?5)")
		.Bind(1, Death.EventId)
		.Bind(2, Death.AccountId)
		.Bind(3, Death.LifeId)
		.Bind(4, NextLife.LifeId)
		.Bind(5, NowMs)
		.Run();
	// The new life and the death event are committed together; with just the first stored, a
	// repeated post would find no event and be refused.
	Transaction.Commit();
	return {EDeathOutcome::NewLife, NextLife.LifeId, std::string()};
}
} // namespace AccountService
