#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/DateTime.h"
#include "Core/String.h"

// Result of IFileManager::Copy, with the engine's values.
enum ECopyResult : uint32
{
	COPY_OK = 0,
	COPY_Fail = 1,
	COPY_Canceled = 2,
};

// The file system as the game sees it: paths with "/" separators, failures reported as false (never thrown).
// "Read-only" means the owner write bit is clear, so the rules hold the same when the server runs as root.
class IFileManager
{
public:
	static IFileManager& Get();
	virtual ~IFileManager() = default;

	// An existing directory counts as success. Without Tree the parent must already exist.
	virtual bool MakeDirectory(const TCHAR* Path, bool Tree = false) = 0;
	// Tree removes the contents too (symbolic links are removed, never followed). A missing directory succeeds unless
	// RequireExists.
	virtual bool DeleteDirectory(const TCHAR* Path, bool RequireExists = false, bool Tree = false) = 0;
	// A missing file succeeds unless RequireExists; a read-only file is deleted only with EvenReadOnly. Quiet
	// suppresses the warning logged on failure.
	virtual bool Delete(const TCHAR* Filename, bool RequireExists = false, bool EvenReadOnly = false, bool Quiet = false) = 0;
	// Renames Src to Dest, creating Dest's directory tree. With Replace an existing Dest is replaced atomically (a
	// read-only Dest only with EvenIfReadOnly). Without Replace the rename refuses an existing Dest atomically, so of
	// several movers racing onto one name exactly one wins. Errors that can clear by themselves (busy, interrupted,
	// out of space) are retried up to 10 times, 0.5 s apart, unless bDoNotRetryOrError. Across file systems the
	// content is copied next to Dest first, then committed by the same rename rules.
	virtual bool Move(const TCHAR* Dest, const TCHAR* Src, bool Replace = true, bool EvenIfReadOnly = false,
		bool Attributes = false, bool bDoNotRetryOrError = false) = 0;
	// Copies through a temporary file beside Dest, so Dest is either absent, the old file or the whole copy.
	virtual uint32 Copy(const TCHAR* Dest, const TCHAR* Src, bool Replace = true, bool EvenIfReadOnly = false,
		bool Attributes = false) = 0;

	// Size in bytes; -1 when the file is missing or is a directory.
	virtual int64 FileSize(const TCHAR* Filename) = 0;
	virtual bool FileExists(const TCHAR* Filename) = 0;
	virtual bool DirectoryExists(const TCHAR* Directory) = 0;
	virtual bool IsReadOnly(const TCHAR* Filename) = 0;

	// Appends to FileNames the names (without directory) of the entries matching a wildcard path such as
	// "Dir/*.json" ('*' and '?', letter case ignored, as the engine matches). Results are sorted by name so every
	// run and machine sees the same order. Does not empty FileNames, as in the engine.
	virtual void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool Files, bool Directories) = 0;
	// The engine's other form: files in Directory ending in FileExtension ("json" or ".json"; null or empty for all).
	virtual void FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension = nullptr) = 0;
	// Full paths (StartDirectory joined with the relative path) of every match below StartDirectory.
	virtual void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename, bool Files,
		bool Directories, bool bClearFileNames = true) = 0;

	// Modification time in UTC; FDateTime::MinValue() when the path does not exist.
	virtual FDateTime GetTimeStamp(const TCHAR* Path) = 0;
	virtual bool SetTimeStamp(const TCHAR* Path, const FDateTime& DateTime) = 0;
};
