/*
 * Reads and writes whole files and converts between text and bytes. The four save functions end in
 * WriteBytes, which creates parent directories, fills a temporary file, and has the file manager
 * rename it onto the target; appends and non-regular targets go through WriteInPlace instead.
 * Loads run the other way: bytes are read first, then decoded by byte-order mark, then split into
 * lines where asked. The durable path depends on its order: file contents are flushed before the
 * rename, and directories after it.
 */
#include "Core/FileHelper.h"

#include "Core/FileManager.h"
#include "Core/Paths.h"

#include <cerrno>
#include <atomic>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A sibling name no other writer picks: "<Filename>.<32 hex digits>.tmp".
FString MakeTempSibling(const FString& Filename)
{
	// getrandom may deliver fewer bytes than asked, so Filled tracks progress and the loop asks
	// only for the remainder.
	uint8 Random[16] = {};
	size_t Filled = 0;
	while (Filled < sizeof(Random))
	{
		const ssize_t Got = getrandom(Random + Filled, sizeof(Random) - Filled, 0);
		if (Got < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			// No random source: the process id and a counter still keep concurrent writers apart.
			static std::atomic<uint64> Counter{0};
			// Two 64-bit values fill the 16 bytes exactly, overwriting whatever part getrandom had
			// already supplied. The increment is atomic, so threads of one process get different
			// numbers, and the process id separates processes.
			const uint64 Fallback[2] = {static_cast<uint64>(getpid()), ++Counter};
			std::memcpy(Random, Fallback, sizeof(Random));
			break;
		}
		Filled += static_cast<size_t>(Got);
	}
	FString Suffix;
	for (const uint8 Byte : Random)
	{
		// Padding to two digits keeps the suffix at 32 characters: byte 0x0A becomes "0A", not
		// "A".
		Suffix += FString::Printf(TEXT("%02X"), Byte);
	}
	return Filename + TEXT(".") + Suffix + TEXT(".tmp");
}

// write may accept only part of the data, so the loop advances until nothing is left: of 10 bytes
// with 4 accepted, Data moves by 4 and Size drops to 6. A false result can leave part of the data
// in the file.
bool WriteAll(int Descriptor, const uint8* Data, size_t Size)
{
	while (Size > 0)
	{
		const ssize_t Written = write(Descriptor, Data, Size);
		if (Written < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return false;
		}
		Data += Written;
		Size -= static_cast<size_t>(Written);
	}
	return true;
}

// Flushing a file does not flush the directory entry that names it, so creations and renames need
// this separate step. An empty Directory means the current one.
bool FsyncDirectory(const FString& Directory)
{
	const std::string Native = (Directory.IsEmpty() ? FString(TEXT(".")) : Directory).ToUtf8();
	const int Descriptor = open(Native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return false;
	}
	const bool bSynced = fsync(Descriptor) == 0;
	// close stands on the left of && so that the descriptor is released even when fsync failed.
	return close(Descriptor) == 0 && bSynced;
}

// Creates Directory with its parents. Returns the directories whose entries must reach the device for the new
// ones to survive a power cut: each created directory's parent, deepest first, plus Directory itself.
bool MakeParentDirectories(const FString& Directory, TArray<FString>& OutDirectoriesToSync)
{
	OutDirectoriesToSync.Reset();
	if (Directory.IsEmpty())
	{
		return true;
	}
	IFileManager& FileManager = IFileManager::Get();
	OutDirectoriesToSync.Add(Directory);
	// This walk must come before MakeDirectory, since afterwards nothing is missing. For "a/b/c"
	// where only "a" exists, the list becomes "a/b/c", "a/b", "a": the walk stops at "a", whose
	// entry for "b" is the highest one that is new.
	FString Missing = Directory;
	while (!Missing.IsEmpty() && !FileManager.DirectoryExists(*Missing))
	{
		const FString Parent = FPaths::GetPath(Missing);
		// A path that is its own parent would keep the loop running forever.
		if (Parent == Missing)
		{
			break;
		}
		OutDirectoriesToSync.Add(Parent.IsEmpty() ? FString(TEXT(".")) : Parent);
		Missing = Parent;
	}
	return FileManager.MakeDirectory(*Directory, true);
}

// Writes straight into the file, for appends and for targets that are not plain files (links, devices, pipes).
bool WriteInPlace(const FString& Filename, const TArray<uint8>& Bytes, uint32 WriteFlags, bool bDurable)
{
	const std::string Native = Filename.ToUtf8();
	struct stat Info{};
	// stat follows links, so the mode tested is that of the file a link points to. The bit is
	// tested explicitly because open ignores it for a privileged process.
	if (stat(Native.c_str(), &Info) == 0 && (Info.st_mode & S_IWUSR) == 0 && (WriteFlags & FILEWRITE_EvenIfReadOnly) == 0)
	{
		return false;
	}
	// O_APPEND makes the kernel place each write at the current end of the file. O_TRUNC drops the
	// old contents on opening, so on this path a failed write does not bring them back.
	const int Mode = (WriteFlags & FILEWRITE_Append) ? O_APPEND : O_TRUNC;
	const int Descriptor = open(Native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | Mode, 0666);
	if (Descriptor < 0)
	{
		return false;
	}
	bool bOk = WriteAll(Descriptor, Bytes.GetData(), static_cast<size_t>(Bytes.Num()));
	bOk = bOk && (!bDurable || fsync(Descriptor) == 0);
	return close(Descriptor) == 0 && bOk;
}

// Stops at the first directory that fails; an empty list succeeds without flushing anything.
bool SyncDirectories(const TArray<FString>& Directories)
{
	for (const FString& Directory : Directories)
	{
		if (!FsyncDirectory(Directory))
		{
			return false;
		}
	}
	return true;
}

// Common end of all the save functions. Checks that can refuse the target come before the
// temporary file is created, so those early returns have nothing to clean up. Parent directories
// made on the way stay in place if a later step fails.
bool WriteBytes(const TArray<uint8>& Bytes, const TCHAR* FilenamePtr, uint32 WriteFlags, bool bDurable, const TCHAR* TempFilenamePtr)
{
	if (!FilenamePtr || !*FilenamePtr)
	{
		return false;
	}
	FString Filename(FilenamePtr);
	FPaths::NormalizeFilename(Filename);
	const FString Directory = FPaths::GetPath(Filename);
	TArray<FString> DirectoriesToSync;
	if (!MakeParentDirectories(Directory, DirectoriesToSync))
	{
		return false;
	}
	if (WriteFlags & FILEWRITE_Append)
	{
		return WriteInPlace(Filename, Bytes, WriteFlags, bDurable) && (!bDurable || SyncDirectories(DirectoriesToSync));
	}

	const std::string NativeTarget = Filename.ToUtf8();
	struct stat TargetInfo{};
	// lstat reports a link as a link, which the in-place branch below relies on; stat would
	// describe the file behind it.
	const bool bTargetExists = lstat(NativeTarget.c_str(), &TargetInfo) == 0;
	if (bTargetExists && S_ISDIR(TargetInfo.st_mode))
	{
		return false;
	}
	// An early refusal that saves writing the data. A target that appears after this point is
	// still refused by the rename, which receives bReplace as false.
	if (bTargetExists && (WriteFlags & FILEWRITE_NoReplaceExisting))
	{
		return false;
	}
	if (bTargetExists && S_ISREG(TargetInfo.st_mode) && (TargetInfo.st_mode & S_IWUSR) == 0 && (WriteFlags & FILEWRITE_EvenIfReadOnly) == 0)
	{
		return false;
	}
	// Links, devices and pipes are written through in place; swapping a new file in would replace the link itself.
	if (bTargetExists && !S_ISREG(TargetInfo.st_mode))
	{
		return WriteInPlace(Filename, Bytes, WriteFlags, bDurable) && (!bDurable || SyncDirectories(DirectoriesToSync));
	}

	const bool bOwnTemp = !TempFilenamePtr || !*TempFilenamePtr;
	FString TempFilename = bOwnTemp ? MakeTempSibling(Filename) : FString(TempFilenamePtr);
	FPaths::NormalizeFilename(TempFilename);
	// Writing the temporary file over the target would lose the very file the rename should protect.
	if (TempFilename.Equals(Filename))
	{
		return false;
	}
	const std::string NativeTemp = TempFilename.ToUtf8();
	// With a generated name, O_EXCL turns a collision into a failure instead of sharing another
	// writer's file. A name supplied by the caller may be left over from an earlier run, so it is
	// reused and truncated.
	const int Descriptor = open(NativeTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (bOwnTemp ? O_EXCL : 0), 0666);
	if (Descriptor < 0)
	{
		return false;
	}
	// The rename puts a new file in place of the old one, so the old permissions must be copied
	// over first. The mask removes the file type: 0100640 gives 0640. A read-only mode does not
	// hinder the writes below, because access was settled when the descriptor was opened.
	bool bOk = !bTargetExists || fchmod(Descriptor, TargetInfo.st_mode & 07777) == 0;
	bOk = bOk && WriteAll(Descriptor, Bytes.GetData(), static_cast<size_t>(Bytes.Num()));
	// The flush must precede the rename; otherwise a power cut could leave the new name pointing
	// at incomplete data.
	bOk = bOk && (!bDurable || fsync(Descriptor) == 0);
	bOk = (close(Descriptor) == 0) && bOk;
	const bool bReplace = (WriteFlags & FILEWRITE_NoReplaceExisting) == 0;
	// The read-only rule was applied above, hence true for that argument. The last true asks for a
	// single attempt without warnings.
	bOk = bOk && IFileManager::Get().Move(*Filename, *TempFilename, bReplace, true, false, true);
	if (!bOk)
	{
		unlink(NativeTemp.c_str());
		return false;
	}
	if (bDurable)
	{
		// The rename has already taken place here, so a false result from the flushes below does
		// not undo it. A temporary file from another directory also changed that directory, which
		// is flushed separately.
		const FString TempDirectory = FPaths::GetPath(TempFilename);
		if (!TempDirectory.Equals(Directory) && !FsyncDirectory(TempDirectory))
		{
			return false;
		}
		// The list is empty when Filename has no directory part; the entry then lies in the
		// current directory.
		return SyncDirectories(DirectoriesToSync.IsEmpty() ? TArray<FString>{FString(TEXT("."))} : DirectoriesToSync);
	}
	return true;
}
} // namespace

// Result is assigned only after the whole file has been read, so on failure the caller's array
// keeps its old contents.
bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename)
{
	if (!Filename || !*Filename)
	{
		return false;
	}
	FString Normalized(Filename);
	FPaths::NormalizeFilename(Normalized);
	const std::string Native = Normalized.ToUtf8();
	const int Descriptor = open(Native.c_str(), O_RDONLY | O_CLOEXEC);
	if (Descriptor < 0)
	{
		return false;
	}
	struct stat Info{};
	if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode))
	{
		close(Descriptor);
		return false;
	}
	TArray<uint8> Bytes;
	// The size is only a hint for the allocation; the loop reads until end of file, so a file that
	// grows or shrinks meanwhile is still handled.
	Bytes.Reserve(static_cast<int32>(Info.st_size < INT32_MAX ? Info.st_size : 0));
	uint8 Chunk[65536];
	for (;;)
	{
		const ssize_t Got = read(Descriptor, Chunk, sizeof(Chunk));
		if (Got < 0 && errno == EINTR)
		{
			continue;
		}
		// Arrays count in int32, so larger files cannot be held.
		if (Got < 0 || static_cast<int64>(Bytes.Num()) + Got > INT32_MAX)
		{
			close(Descriptor);
			return false;
		}
		if (Got == 0)
		{
			break;
		}
		Bytes.Append(Chunk, static_cast<int32>(Got));
	}
	close(Descriptor);
	Result = std::move(Bytes);
	return true;
}

// A null buffer or a size of zero or less gives an empty string.
void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
	if (!Buffer || Size <= 0)
	{
		Result.Reset();
		return;
	}
	if (Size >= 2 && ((Buffer[0] == 0xFF && Buffer[1] == 0xFE) || (Buffer[0] == 0xFE && Buffer[1] == 0xFF)))
	{
		const bool bLittleEndian = Buffer[0] == 0xFF;
		// A trailing odd byte cannot form a character and is dropped.
		const int32 UnitCount = (Size - 2) / 2;
		std::u16string Units(static_cast<size_t>(UnitCount), u'\0');
		for (int32 Index = 0; Index < UnitCount; ++Index)
		{
			const uint8 First = Buffer[2 + Index * 2];
			const uint8 Second = Buffer[3 + Index * 2];
			// The bytes FF FE 41 00 give 0x41 | (0x00 << 8), the letter A; FE FF 00 41 gives the
			// same through the other branch.
			Units[static_cast<size_t>(Index)] = static_cast<TCHAR>(bLittleEndian ? (First | (Second << 8)) : ((First << 8) | Second));
		}
		Result = FString(std::move(Units));
		return;
	}
	const bool bUtf8Bom = Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF;
	const int32 Offset = bUtf8Bom ? 3 : 0;
	Result = FString::FromUtf8(std::string_view(reinterpret_cast<const char*>(Buffer) + Offset, static_cast<size_t>(Size - Offset)));
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename)
{
	TArray<uint8> Bytes;
	if (!LoadFileToArray(Bytes, Filename))
	{
		return false;
	}
	BufferToString(Result, Bytes.GetData(), Bytes.Num());
	return true;
}

bool FFileHelper::LoadFileToStringArray(TArray<FString>& Result, const TCHAR* Filename)
{
	FString Text;
	if (!LoadFileToString(Text, Filename))
	{
		return false;
	}
	TArray<FString> Lines;
	FString Line;
	const std::u16string& Units = Text.GetStd();
	for (size_t Index = 0; Index < Units.size(); ++Index)
	{
		const TCHAR Unit = Units[Index];
		if (Unit != u'\n' && Unit != u'\r')
		{
			Line += Unit;
			continue;
		}
		// Skipping the second half of "\r\n" keeps the pair from counting as two line ends.
		// "a\r\n\r\nb" gives "a", "" and "b".
		if (Unit == u'\r' && Index + 1 < Units.size() && Units[Index + 1] == u'\n')
		{
			++Index;
		}
		Lines.Add(std::move(Line));
		// A moved-from string has no guaranteed contents, so the next line starts from a fresh
		// one.
		Line = FString();
	}
	if (!Line.IsEmpty())
	{
		Lines.Add(std::move(Line));
	}
	Result = std::move(Lines);
	return true;
}

TArray<uint8> FFileHelper::EncodeString(const FString& String, EEncodingOptions EncodingOptions)
{
	const std::u16string& Units = String.GetStd();
	if (EncodingOptions == EEncodingOptions::AutoDetect)
	{
		bool bAllAscii = true;
		for (const TCHAR Unit : Units)
		{
			// The limit is 128 because BufferToString reads unmarked bytes as UTF-8, where only
			// ASCII characters take the same single byte.
			bAllAscii = bAllAscii && Unit < 128;
		}
		EncodingOptions = bAllAscii ? EEncodingOptions::ForceAnsi : EEncodingOptions::ForceUnicode;
	}
	TArray<uint8> Bytes;
	switch (EncodingOptions)
	{
	case EEncodingOptions::ForceAnsi:
		Bytes.Reserve(static_cast<int32>(Units.size()));
		for (const TCHAR Unit : Units)
		{
			Bytes.Add(Unit < 256 ? static_cast<uint8>(Unit) : static_cast<uint8>('?'));
		}
		break;
	case EEncodingOptions::ForceUnicode:
		Bytes.Reserve(static_cast<int32>(Units.size() * 2 + 2));
		Bytes.Add(0xFF);
		Bytes.Add(0xFE);
		for (const TCHAR Unit : Units)
		{
			// Low byte first, matching the FF FE mark: U+20AC is stored as AC 20.
			Bytes.Add(static_cast<uint8>(Unit & 0xFF));
			Bytes.Add(static_cast<uint8>(Unit >> 8));
		}
		break;
	case EEncodingOptions::ForceUTF8:
	case EEncodingOptions::ForceUTF8WithoutBOM:
	{
		if (EncodingOptions == EEncodingOptions::ForceUTF8)
		{
			Bytes.Add(0xEF);
			Bytes.Add(0xBB);
			Bytes.Add(0xBF);
		}
		const std::string Utf8 = String.ToUtf8();
		Bytes.Append(reinterpret_cast<const uint8*>(Utf8.data()), static_cast<int32>(Utf8.size()));
		break;
	}
	// AutoDetect was replaced by a concrete encoding before the switch.
	case EEncodingOptions::AutoDetect:
		break;
	}
	return Bytes;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename, IFileManager* FileManager, uint32 WriteFlags)
{
	return WriteBytes(Array, Filename, WriteFlags, false, nullptr);
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions,
	IFileManager* FileManager, uint32 WriteFlags)
{
	return WriteBytes(EncodeString(String, EncodingOptions), Filename, WriteFlags, false, nullptr);
}

// Writers running at the same time must not share a TempFilename, since an existing one is
// truncated; passing null gives each call its own.
bool FFileHelper::SaveArrayToFileDurably(const TArray<uint8>& Array, const TCHAR* Filename, const TCHAR* TempFilename, uint32 WriteFlags)
{
	return WriteBytes(Array, Filename, WriteFlags, true, TempFilename);
}

bool FFileHelper::SaveStringToFileDurably(const FString& String, const TCHAR* Filename, EEncodingOptions EncodingOptions,
	const TCHAR* TempFilename, uint32 WriteFlags)
{
	return WriteBytes(EncodeString(String, EncodingOptions), Filename, WriteFlags, true, TempFilename);
}
