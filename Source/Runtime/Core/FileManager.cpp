/*
 * Implements the file manager interface on Linux system calls, through one shared object without
 * state of its own. Paths pass through ToNative before reaching the kernel, and most queries rest
 * on a fresh stat. Move tries a rename first and falls back to Copy and Delete when source and
 * target lie on different file systems. Copy in turn uses FFileHelper, whose writer calls Move
 * again for its temporary file; that file sits beside the target, so the inner rename stays within
 * one directory.
 */
#include "Core/FileManager.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformProcess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFileManager, Log, All);

namespace
{
// Ten attempts have nine pauses between them, so a move that keeps meeting transient errors gives
// up after about 4.5 seconds.
constexpr int32 MoveAttempts = 10;
constexpr float MoveRetryDelaySeconds = 0.5f;

// Paths arrive with either separator; on disk "/" is the only one.
std::string ToNative(const TCHAR* Path)
{
	// Null becomes the empty string, which the callers test for and treat as having no path.
	if (!Path)
	{
		return std::string();
	}
	FString Normalized(Path);
	FPaths::NormalizeFilename(Normalized);
	return Normalized.ToUtf8();
}

// Takes the number as an argument because errno may change with any later library call; read errno
// straight after the call that failed.
FString ErrorText(int Error)
{
	return FString::FromUtf8(std::strerror(Error));
}

// Follows links: a link to a file counts as that file, and a link whose target is gone counts as
// missing.
bool StatPath(const std::string& Path, struct stat& OutInfo)
{
	return !Path.empty() && stat(Path.c_str(), &OutInfo) == 0;
}

// Looks at the owner's write bit alone, whoever runs the process: 0444 is read-only, and so is
// 0464 although the group may write.
bool IsOwnerReadOnly(const struct stat& Info)
{
	return (Info.st_mode & S_IWUSR) == 0;
}

// Errors that can clear by themselves; the rest (missing source, existing target, permissions) never will.
bool IsTransientError(int Error)
{
	// Move sleeps and tries again only for these values, so adding a permanent error here would
	// delay its report by the full retry time.
	switch (Error)
	{
	case EBUSY:
	case EAGAIN:
	case EINTR:
	case ETXTBSY:
	case EIO:
	case ENOSPC:
	case EDQUOT:
	case EMFILE:
	case ENFILE:
	case ENOMEM:
		return true;
	default:
		return false;
	}
}

// Renames without ever replacing Dest. The kernel decides atomically; where the file system refuses the flag, a hard
// link (which also refuses an existing name atomically) takes its place. Never a check followed by a rename.
int RenameNoReplace(const std::string& Src, const std::string& Dest)
{
	if (renameat2(AT_FDCWD, Src.c_str(), AT_FDCWD, Dest.c_str(), RENAME_NOREPLACE) == 0)
	{
		return 0;
	}
	// These three can mean that the kernel or file system lacks the flag. Any other error, such as
	// EEXIST, is the final answer and goes back to the caller as a number.
	if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
	{
		return errno;
	}
	// Until the unlink below, both names refer to the same file, so its contents are reachable at
	// every moment.
	if (link(Src.c_str(), Dest.c_str()) != 0)
	{
		return errno;
	}
	// Dest now exists and is ours; a source that cannot be removed is left behind rather than undoing the win.
	unlink(Src.c_str());
	return 0;
}

// The two flags are independent: a link to a directory sets both, which lets a listing show it as
// a directory while the recursive search stays out of it.
struct FDirectoryEntry
{
	FString Name;
	bool bDirectory = false;
	bool bSymbolicLink = false;
};

// The entries of Directory, sorted by name, without "." and "..".
TArray<FDirectoryEntry> ListDirectory(const FString& Directory)
{
	TArray<FDirectoryEntry> Entries;
	const std::string Native = ToNative(*(Directory.IsEmpty() ? FString(TEXT(".")) : Directory));
	DIR* Handle = opendir(Native.c_str());
	if (!Handle)
	{
		return Entries;
	}
	while (const dirent* Entry = readdir(Handle))
	{
		if (std::strcmp(Entry->d_name, ".") == 0 || std::strcmp(Entry->d_name, "..") == 0)
		{
			continue;
		}
		const std::string Full = Native + "/" + Entry->d_name;
		struct stat Info{};
		struct stat LinkInfo{};
		FDirectoryEntry& Item = Entries.AddDefaulted_GetRef();
		Item.Name = FString::FromUtf8(Entry->d_name);
		// stat follows the link and lstat does not. A link with a missing target fails the first
		// call, so it is listed among the files.
		Item.bDirectory = stat(Full.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
		Item.bSymbolicLink = lstat(Full.c_str(), &LinkInfo) == 0 && S_ISLNK(LinkInfo.st_mode);
	}
	closedir(Handle);
	// readdir returns entries in no fixed order; sorting makes search results repeatable.
	Entries.Sort([](const FDirectoryEntry& A, const FDirectoryEntry& B) { return A.Name.Compare(B.Name, ESearchCase::CaseSensitive) < 0; });
	return Entries;
}

// Callback for nftw. std::remove handles both files and empty directories, and a nonzero result
// ends the walk, so a failed tree deletion can leave part of the tree already removed.
int RemoveTreeEntry(const char* Path, const struct stat*, int, FTW*)
{
	return std::remove(Path) == 0 ? 0 : -1;
}

// Has no fields, so nothing is cached between calls and each answer reflects the disk at that
// moment.
class FFileManagerLinux final : public IFileManager
{
public:
	bool MakeDirectory(const TCHAR* Path, bool Tree) override
	{
		FString Directory(Path ? Path : TEXT(""));
		FPaths::NormalizeDirectoryName(Directory);
		if (Directory.IsEmpty())
		{
			return false;
		}
		if (DirectoryExists(*Directory))
		{
			return true;
		}
		// Parents are created from the top down by recursion: for "a/b/c", "a" is made first, then
		// "a/b". It ends at an existing directory or an empty parent. Without Tree, a missing
		// parent makes mkdir fail.
		if (Tree)
		{
			const FString Parent = FPaths::GetPath(Directory);
			if (!Parent.IsEmpty() && !MakeDirectory(*Parent, true))
			{
				return false;
			}
		}
		const std::string Native = ToNative(*Directory);
		// Another process creating it at the same moment is success too.
		return mkdir(Native.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(*Directory));
	}

	bool DeleteDirectory(const TCHAR* Path, bool RequireExists, bool Tree) override
	{
		FString Directory(Path ? Path : TEXT(""));
		FPaths::NormalizeDirectoryName(Directory);
		const std::string Native = ToNative(*Directory);
		struct stat Info{};
		// lstat keeps a link to a directory from passing as one, so the S_ISDIR test refuses it
		// and its target is left alone.
		if (Native.empty() || lstat(Native.c_str(), &Info) != 0)
		{
			return !RequireExists && !Native.empty() && errno == ENOENT;
		}
		if (!S_ISDIR(Info.st_mode))
		{
			return false;
		}
		if (Tree)
		{
			// FTW_DEPTH visits contents before their directory, which must be empty to be removed.
			// FTW_PHYS does not follow links, so only the links inside the tree are removed, not
			// what they point to.
			return nftw(Native.c_str(), RemoveTreeEntry, 32, FTW_DEPTH | FTW_PHYS) == 0;
		}
		return rmdir(Native.c_str()) == 0;
	}

	bool Delete(const TCHAR* Filename, bool RequireExists, bool EvenReadOnly, bool Quiet) override
	{
		const std::string Native = ToNative(Filename);
		struct stat Info{};
		if (Native.empty() || lstat(Native.c_str(), &Info) != 0)
		{
			// ENOTDIR means that a parent in the path is a plain file, so the target cannot exist
			// either.
			const bool bMissing = !Native.empty() && (errno == ENOENT || errno == ENOTDIR);
			if (bMissing && !RequireExists)
			{
				return true;
			}
			WarnUnless(Quiet, TEXT("Could not delete '%s': it does not exist."), Filename);
			return false;
		}
		if (S_ISDIR(Info.st_mode))
		{
			WarnUnless(Quiet, TEXT("Could not delete '%s': it is a directory."), Filename);
			return false;
		}
		// unlink checks the parent directory's permissions, not the file's mode, so the read-only
		// rule has to be enforced here. Links are exempt because their own mode bits carry no
		// protection.
		if (!S_ISLNK(Info.st_mode) && IsOwnerReadOnly(Info) && !EvenReadOnly)
		{
			WarnUnless(Quiet, TEXT("Could not delete '%s': it is read-only."), Filename);
			return false;
		}
		// ENOENT here means that someone else removed the file after the lstat, which suits a
		// caller that does not require it to exist.
		if (unlink(Native.c_str()) == 0 || (errno == ENOENT && !RequireExists))
		{
			return true;
		}
		const FString Reason = ErrorText(errno);
		WarnUnless(Quiet, TEXT("Could not delete '%s': %s"), Filename, *Reason);
		return false;
	}

	bool Move(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool Attributes, bool bDoNotRetryOrError) override
	{
		const std::string NativeSrc = ToNative(Src);
		const std::string NativeDest = ToNative(Dest);
		if (NativeSrc.empty() || NativeDest.empty())
		{
			return false;
		}
		struct stat DestInfo{};
		// rename does not look at the target's own write bit either, so this test is what protects
		// a read-only file. Without Replace it is not needed, as an existing target is refused
		// anyway.
		if (Replace && !EvenIfReadOnly && lstat(NativeDest.c_str(), &DestInfo) == 0 && !S_ISDIR(DestInfo.st_mode) &&
			!S_ISLNK(DestInfo.st_mode) && IsOwnerReadOnly(DestInfo))
		{
			WarnUnless(bDoNotRetryOrError, TEXT("Could not move '%s' to '%s': the target is read-only."), Src, Dest);
			return false;
		}
		const FString DestDirectory = FPaths::GetPath(FString(Dest));
		if (!DestDirectory.IsEmpty())
		{
			// The result is not checked, because a directory that is still missing makes the
			// rename fail and report the reason.
			MakeDirectory(*DestDirectory, true);
		}
		const int32 Attempts = bDoNotRetryOrError ? 1 : MoveAttempts;
		int Error = 0;
		for (int32 Attempt = 1; Attempt <= Attempts; ++Attempt)
		{
			Error = Replace ? (std::rename(NativeSrc.c_str(), NativeDest.c_str()) == 0 ? 0 : errno) : RenameNoReplace(NativeSrc, NativeDest);
			if (Error == 0)
			{
				return true;
			}
			// Retrying cannot help when the paths lie on different file systems, so the copy takes
			// over at once.
			if (Error == EXDEV)
			{
				return MoveAcrossFileSystems(Dest, Src, Replace, bDoNotRetryOrError);
			}
			if (!IsTransientError(Error) || Attempt == Attempts)
			{
				break;
			}
			FPlatformProcess::Sleep(MoveRetryDelaySeconds);
		}
		const FString Reason = ErrorText(Error);
		WarnUnless(bDoNotRetryOrError, TEXT("Could not move '%s' to '%s': %s"), Src, Dest, *Reason);
		return false;
	}

	uint32 Copy(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool EvenIfReadOnly, bool Attributes) override
	{
		struct stat SrcInfo{};
		if (!StatPath(ToNative(Src), SrcInfo) || !S_ISREG(SrcInfo.st_mode))
		{
			return COPY_Fail;
		}
		TArray<uint8> Bytes;
		if (!FFileHelper::LoadFileToArray(Bytes, Src))
		{
			return COPY_Fail;
		}
		// The caller's choices are passed on as write flags, so the writer applies the replace and
		// read-only rules to Dest.
		const uint32 Flags = (Replace ? FILEWRITE_None : FILEWRITE_NoReplaceExisting) | (EvenIfReadOnly ? FILEWRITE_EvenIfReadOnly : FILEWRITE_None);
		if (!FFileHelper::SaveArrayToFile(Bytes, Dest, this, Flags))
		{
			return COPY_Fail;
		}
		if (Attributes)
		{
			// Runs after the data is in place, and its failure does not change the result. The
			// mask keeps the permission bits and drops the file type.
			chmod(ToNative(Dest).c_str(), SrcInfo.st_mode & 07777);
		}
		return COPY_OK;
	}

	int64 FileSize(const TCHAR* Filename) override
	{
		struct stat Info{};
		return StatPath(ToNative(Filename), Info) && S_ISREG(Info.st_mode) ? static_cast<int64>(Info.st_size) : -1;
	}

	bool FileExists(const TCHAR* Filename) override
	{
		struct stat Info{};
		return StatPath(ToNative(Filename), Info) && S_ISREG(Info.st_mode);
	}

	bool DirectoryExists(const TCHAR* Directory) override
	{
		struct stat Info{};
		return StatPath(ToNative(Directory), Info) && S_ISDIR(Info.st_mode);
	}

	bool IsReadOnly(const TCHAR* Filename) override
	{
		struct stat Info{};
		return StatPath(ToNative(Filename), Info) && IsOwnerReadOnly(Info);
	}

	void FindFiles(TArray<FString>& FileNames, const TCHAR* Filename, bool Files, bool Directories) override
	{
		FString Wildcard(Filename ? Filename : TEXT(""));
		FPaths::NormalizeFilename(Wildcard);
		FString Pattern = FPaths::GetCleanFilename(Wildcard);
		if (Pattern.IsEmpty())
		{
			Pattern = TEXT("*");
		}
		for (const FDirectoryEntry& Entry : ListDirectory(FPaths::GetPath(Wildcard)))
		{
			if ((Entry.bDirectory ? Directories : Files) && Entry.Name.MatchesWildcard(Pattern))
			{
				FileNames.Add(Entry.Name);
			}
		}
	}

	void FindFiles(TArray<FString>& FoundFiles, const TCHAR* Directory, const TCHAR* FileExtension) override
	{
		FString Extension(FileExtension ? FileExtension : TEXT(""));
		// "txt" and ".txt" both lead to the pattern "*.txt"; an empty extension matches every
		// file.
		Extension.RemoveFromStart(TEXT("."));
		const FString Pattern = Extension.IsEmpty() ? FString(TEXT("*")) : FString(TEXT("*.")) + Extension;
		FindFiles(FoundFiles, *FPaths::Combine(Directory ? Directory : TEXT(""), Pattern), true, false);
	}

	void FindFilesRecursive(TArray<FString>& FileNames, const TCHAR* StartDirectory, const TCHAR* Filename, bool Files,
		bool Directories, bool bClearFileNames) override
	{
		if (bClearFileNames)
		{
			FileNames.Reset();
		}
		FString Start(StartDirectory ? StartDirectory : TEXT(""));
		FPaths::NormalizeDirectoryName(Start);
		const FString Pattern(Filename && *Filename ? Filename : TEXT("*"));
		CollectRecursive(FileNames, Start, Pattern, Files, Directories);
	}

	FDateTime GetTimeStamp(const TCHAR* Path) override
	{
		struct stat Info{};
		if (!StatPath(ToNative(Path), Info))
		{
			return FDateTime::MinValue();
		}
		// Nanoseconds become ticks of 100 ns: 500000000 ns gives 5000000 ticks, half a second.
		return FDateTime::FromUnixTimestamp(Info.st_mtim.tv_sec) + FTimespan(static_cast<int64>(Info.st_mtim.tv_nsec) / 100);
	}

	bool SetTimeStamp(const TCHAR* Path, const FDateTime& DateTime) override
	{
		const std::string Native = ToNative(Path);
		const int64 SinceEpoch = (DateTime - FDateTime::FromUnixTimestamp(0)).GetTicks();
		const int64 Seconds = DateTime.ToUnixTimestamp();
		// UTIME_OMIT leaves the access time as it is. The second entry splits the modification
		// time into whole seconds and the remainder in ticks, times 100 for nanoseconds: 2500000
		// ticks become 250000000 ns.
		const timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(Seconds), static_cast<long>((SinceEpoch - Seconds * ETimespan::TicksPerSecond) * 100)}};
		return !Native.empty() && utimensat(AT_FDCWD, Native.c_str(), Times, 0) == 0;
	}

private:
	// String arguments arrive as raw pointers, so the caller must keep the strings alive during
	// the call, as the local Reason variables do.
	template <typename... ArgTypes>
	static void WarnUnless(bool bQuiet, const TCHAR* Format, ArgTypes... Args)
	{
		if (!bQuiet)
		{
			UE_LOG(LogFileManager, Warning, Format, Args...);
		}
	}

	// Copies the file next to Dest, commits the copy with the same replace rule, then removes Src.
	bool MoveAcrossFileSystems(const TCHAR* Dest, const TCHAR* Src, bool Replace, bool bQuiet)
	{
		// Move has already applied the read-only rule, so it is waived here, and the permissions
		// are copied as a rename would keep them. Copy accepts only regular files, so a directory
		// cannot cross.
		if (Copy(Dest, Src, Replace, true, true) != COPY_OK)
		{
			WarnUnless(bQuiet, TEXT("Could not move '%s' to '%s' across file systems."), Src, Dest);
			return false;
		}
		// Src goes last, once Dest is written. If only this removal fails, the result is false and
		// both files exist.
		return Delete(Src, false, true, bQuiet);
	}

	// Adds the matches of one directory before descending, so entries appear ahead of those below
	// them. Pattern limits what is reported, not which directories are entered: "*.txt" still
	// finds files inside "Logs". Results carry the directory path, unlike those of FindFiles.
	void CollectRecursive(TArray<FString>& FileNames, const FString& Directory, const FString& Pattern, bool Files, bool Directories)
	{
		const TArray<FDirectoryEntry> Entries = ListDirectory(Directory);
		for (const FDirectoryEntry& Entry : Entries)
		{
			if ((Entry.bDirectory ? Directories : Files) && Entry.Name.MatchesWildcard(Pattern))
			{
				FileNames.Add(FPaths::Combine(Directory, Entry.Name));
			}
		}
		// Linked directories are listed but not entered, so a link cycle cannot loop.
		for (const FDirectoryEntry& Entry : Entries)
		{
			if (Entry.bDirectory && !Entry.bSymbolicLink)
			{
				CollectRecursive(FileNames, FPaths::Combine(Directory, Entry.Name), Pattern, Files, Directories);
			}
		}
	}
};
} // namespace

// The object is created on the first call, and the language guarantees that this happens once even
// when threads race for it.
IFileManager& IFileManager::Get()
{
	static FFileManagerLinux Instance;
	return Instance;
}
