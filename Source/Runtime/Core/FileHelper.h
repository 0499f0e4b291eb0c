#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String.h"

class IFileManager;

// Write flags of the engine's whole-file writers.
enum EFileWrite : uint32
{
	FILEWRITE_None = 0x00,
	FILEWRITE_NoFail = 0x01,
	FILEWRITE_NoReplaceExisting = 0x02,
	FILEWRITE_EvenIfReadOnly = 0x04,
	FILEWRITE_Append = 0x08,
	FILEWRITE_AllowRead = 0x10,
	FILEWRITE_Silent = 0x20,
};

// Whole-file reads and writes. Every function returns false on failure and never throws.
//
// Writes create the missing parent directories. A whole-file write (not FILEWRITE_Append) goes to a temporary
// sibling that is renamed over the target, so a failed or interrupted write leaves the old file intact instead of a
// truncated one; FILEWRITE_NoReplaceExisting makes that rename refuse an existing target atomically.
// The plain writes close the file but do not flush it to the device; the *Durably forms do (see below).
// The FileManager parameter is accepted for the engine's signature; writes always go to the local file system.
struct FFileHelper
{
	enum class EEncodingOptions
	{
		// 8-bit when every character is ASCII (< 128), otherwise UTF-16LE with a byte-order mark.
		AutoDetect,
		// One byte per character; characters above 255 become '?'.
		ForceAnsi,
		// UTF-16LE with a byte-order mark.
		ForceUnicode,
		// UTF-8 with a byte-order mark.
		ForceUTF8,
		ForceUTF8WithoutBOM,
	};

	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename);
	// Detects a UTF-8, UTF-16LE or UTF-16BE byte-order mark; text without one is read as UTF-8.
	static bool LoadFileToString(FString& Result, const TCHAR* Filename);
	// One entry per line; "\n", "\r\n" and "\r" end lines, and a final line end adds no empty entry.
	static bool LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename);
	// Decodes file bytes the way LoadFileToString does.
	static void BufferToString(FString& Result, const uint8* Buffer, int32 Size);
	// Encodes text the way SaveStringToFile writes it.
	static TArray<uint8> EncodeString(const FString& String, EEncodingOptions EncodingOptions);

	static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager = nullptr,
		uint32 WriteFlags = FILEWRITE_None);
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
		EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect, IFileManager* FileManager = nullptr,
		uint32 WriteFlags = FILEWRITE_None);

	// Durable whole-file write for records that must survive a power cut once reported written: the bytes go to
	// TempFilename (default: a unique "<Filename>.<32 hex digits>.tmp" sibling), the temporary file is flushed to the
	// device, renamed over Filename and the directory is flushed too (as are directories this call had to create).
	// With FILEWRITE_NoReplaceExisting the rename refuses an existing Filename atomically, so of several writers
	// exactly one commits. On failure the temporary file is removed and an existing Filename is untouched.
	static bool SaveArrayToFileDurably(const TArray<uint8>& Array, const TCHAR* Filename, const TCHAR* TempFilename = nullptr,
		uint32 WriteFlags = FILEWRITE_None);
	static bool SaveStringToFileDurably(const FString& String, const TCHAR* Filename,
		EEncodingOptions EncodingOptions = EEncodingOptions::AutoDetect, const TCHAR* TempFilename = nullptr,
		uint32 WriteFlags = FILEWRITE_None);
};
