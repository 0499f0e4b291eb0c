#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace AccountService
{
class FStoreError : public std::runtime_error
{
public:
	using std::runtime_error::runtime_error;
};

// One prepared statement. Values are always bound, never pasted into the SQL text.
class FSqliteStatement
{
public:
	FSqliteStatement(sqlite3* Database, std::string_view Sql);
	~FSqliteStatement();
	FSqliteStatement(const FSqliteStatement&) = delete;
	FSqliteStatement& operator=(const FSqliteStatement&) = delete;

	FSqliteStatement& Bind(int Index, std::string_view Text);
	FSqliteStatement& Bind(int Index, int64_t Value);
	FSqliteStatement& BindBlob(int Index, std::string_view Bytes);

	// True while a row is available; false once the statement is done.
	bool Step();
	void Run();

	int64_t ColumnInt64(int Index) const;
	std::string ColumnText(int Index) const;

private:
	sqlite3* Database = nullptr;
	sqlite3_stmt* Statement = nullptr;
};

class FSqliteDatabase
{
public:
	explicit FSqliteDatabase(const std::filesystem::path& File);
	~FSqliteDatabase();
	FSqliteDatabase(const FSqliteDatabase&) = delete;
	FSqliteDatabase& operator=(const FSqliteDatabase&) = delete;

	void Execute(std::string_view Sql);
	FSqliteStatement Prepare(std::string_view Sql);
	int Changes() const;

private:
	sqlite3* Database = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when the scope is left without Commit.
class FSqliteTransaction
{
public:
	explicit FSqliteTransaction(FSqliteDatabase& InDatabase);
	~FSqliteTransaction();
	FSqliteTransaction(const FSqliteTransaction&) = delete;
	FSqliteTransaction& operator=(const FSqliteTransaction&) = delete;

	void Commit();

private:
	FSqliteDatabase& Database;
	bool bDone = false;
};
} // namespace AccountService
