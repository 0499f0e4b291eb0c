/*
 * Wraps SQLite connections, statements and transactions in scoped objects and turns SQLite errors
 * into FStoreError. A statement is prepared from a database, bound, then stepped, and its columns
 * are read while Step returns true. Statements borrow the connection's raw handle, so they must be
 * destroyed before the FSqliteDatabase that made them.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace AccountService
{
namespace
{
[[noreturn]] void Fail(sqlite3* Database, std::string_view What)
{
	throw FStoreError(std::string(What) + ": " + (Database ? sqlite3_errmsg(Database) : "out of memory"));
}
} // namespace

FSqliteStatement::FSqliteStatement(sqlite3* InDatabase, std::string_view Sql)
	: Database(InDatabase)
{
	// The length is passed explicitly, so Sql needs no terminator. On an error SQLite leaves
	// Statement null, so the throwing constructor leaks nothing.
	if (sqlite3_prepare_v2(Database, Sql.data(), static_cast<int>(Sql.size()), &Statement, nullptr) != SQLITE_OK)
	{
		Fail(Database, "Could not prepare a storage statement");
	}
}

FSqliteStatement::~FSqliteStatement()
{
	sqlite3_finalize(Statement);
}

FSqliteStatement& FSqliteStatement::Bind(int Index, std::string_view Text)
{
	// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so Text may be a temporary. Parameter
	// indexes start at 1.
	if (sqlite3_bind_text(Statement, Index, Text.data(), static_cast<int>(Text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
	{
		Fail(Database, "Could not bind a storage value");
	}
	return *this;
}

FSqliteStatement& FSqliteStatement::Bind(int Index, int64_t Value)
{
	if (sqlite3_bind_int64(Statement, Index, Value) != SQLITE_OK)
	{
		Fail(Database, "Could not bind a storage value");
	}
	return *this;
}

FSqliteStatement& FSqliteStatement::BindBlob(int Index, std::string_view Bytes)
{
	if (sqlite3_bind_blob(Statement, Index, Bytes.data(), static_cast<int>(Bytes.size()), SQLITE_TRANSIENT) != SQLITE_OK)
	{
		Fail(Database, "Could not bind a storage value");
	}
	return *this;
}

bool FSqliteStatement::Step()
{
	const int Result = sqlite3_step(Statement);
	if (Result == SQLITE_ROW)
	{
		return true;
	}
	if (Result == SQLITE_DONE)
	{
		return false;
	}
	Fail(Database, "Storage statement failed");
}

void FSqliteStatement::Run()
{
	while (Step())
	{
	}
}

int64_t FSqliteStatement::ColumnInt64(int Index) const
{
	// Column indexes start at 0, unlike the indexes given to Bind.
	return sqlite3_column_int64(Statement, Index);
}

std::string FSqliteStatement::ColumnText(int Index) const
{
	// The text is fetched first because sqlite3_column_bytes then reports the length of that UTF-8
	// form. A NULL column becomes an empty string.
	const unsigned char* Text = sqlite3_column_text(Statement, Index);
	return Text ? std::string(reinterpret_cast<const char*>(Text), static_cast<size_t>(sqlite3_column_bytes(Statement, Index)))
				: std::string();
}

FSqliteDatabase::FSqliteDatabase(const std::filesystem::path& File)
{
	// NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use it at
	// the same time.
	const int Flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
	if (sqlite3_open_v2(File.c_str(), &Database, Flags, nullptr) != SQLITE_OK)
	{
		// The message is copied before the close because its text belongs to the handle. SQLite
		// can return a handle even when opening fails, and the destructor does not run after a
		// throwing constructor, so it is closed here.
		const std::string Message = std::string("Could not open ") + File.string() + ": "
			+ (Database ? sqlite3_errmsg(Database) : "out of memory");
		sqlite3_close(Database);
		Database = nullptr;
		throw FStoreError(Message);
	}
	sqlite3_busy_timeout(Database, 5000);
}

FSqliteDatabase::~FSqliteDatabase()
{
	sqlite3_close(Database);
}

void FSqliteDatabase::Execute(std::string_view Sql)
{
	// sqlite3_exec needs terminated text, which a string_view does not promise.
	const std::string Text(Sql);
	char* Error = nullptr;
	if (sqlite3_exec(Database, Text.c_str(), nullptr, nullptr, &Error) != SQLITE_OK)
	{
		const std::string Message = std::string("Storage statement failed: ") + (Error ? Error : "unknown error");
		sqlite3_free(Error);
		throw FStoreError(Message);
	}
}

FSqliteStatement FSqliteDatabase::Prepare(std::string_view Sql)
{
	return FSqliteStatement(Database, Sql);
}

int FSqliteDatabase::Changes() const
{
	return sqlite3_changes(Database);
}

FSqliteTransaction::FSqliteTransaction(FSqliteDatabase& InDatabase)
	: Database(InDatabase)
{
	// IMMEDIATE takes the write lock now, not at the first write. If this throws, the destructor
	// does not run and no rollback is tried.
	Database.Execute("BEGIN IMMEDIATE");
}

FSqliteTransaction::~FSqliteTransaction()
{
	if (!bDone)
	{
		// An exception leaving a destructor would end the program, so it is caught here.
		try
		{
			Database.Execute("ROLLBACK");
		}
		catch (const FStoreError&)
		{
			// A failed rollback leaves SQLite to roll back the journal on the next open; nothing more to do here.
		}
	}
}

void FSqliteTransaction::Commit()
{
	Database.Execute("COMMIT");
	// Set only after COMMIT succeeds; if it throws, the destructor still rolls back.
	bDone = true;
}
} // namespace AccountService
