/*
 * Works out the project's folders and handles paths as text. The folder getters build on each
 * other: saved files hang below the user folder, which defaults to the project folder, and
 * command-line overrides are looked up on each call. The text helpers rest on
 * ConvertRelativePathToFull, which normalises slashes, adds a base and collapses "." and ".."
 * parts. Most of them never touch the disk; the project search and the existence checks do.
 */
#include "Core/Paths.h"

#include "Core/CommandLine.h"
#include "Core/FileManager.h"
#include "Core/Parse.h"
#include "Core/PlatformProcess.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
FString WorkingDirectory()
{
	std::vector<char> Buffer(4096);
	while (!getcwd(Buffer.data(), Buffer.size()))
	{
		// ERANGE means the buffer was too small, so it doubles from 4096 bytes. Any other error,
		// or a buffer already above 1 MiB, falls back to the root.
		if (errno != ERANGE || Buffer.size() > (1u << 20))
		{
			return FString(TEXT("/"));
		}
		Buffer.resize(Buffer.size() * 2);
	}
	return FString::FromUtf8(Buffer.data());
}

bool IsDirectory(const FString& Path)
{
	struct stat Info{};
	return stat(Path.ToUtf8().c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

// The nearest folder at or above Start holding both Config/ and Content/; empty when there is none.
FString FindProjectRootFrom(FString Start)
{
	FString Candidate = FPaths::ConvertRelativePathToFull(Start);
	FPaths::NormalizeDirectoryName(Candidate);
	while (!Candidate.IsEmpty())
	{
		// Candidate has no trailing slash except when it is the root itself, which must not become
		// "//".
		const FString Prefix = Candidate == TEXT("/") ? Candidate : Candidate + TEXT("/");
		if (IsDirectory(Prefix + TEXT("Config")) && IsDirectory(Prefix + TEXT("Content")))
		{
			return Prefix;
		}
		// GetPath returns "/" for "/", so without this stop the loop would never end.
		if (Candidate == TEXT("/"))
		{
			break;
		}
		Candidate = FPaths::GetPath(Candidate);
	}
	return FString();
}

// A folder override from the command line, made full and ending in "/"; empty when not given.
FString DirectoryOverride(const TCHAR* Match)
{
	FString Value;
	// Passing false keeps ',' and ')' as part of the folder name.
	if (!FParse::Value(FCommandLine::Get(), Match, Value, false) || Value.IsEmpty())
	{
		return FString();
	}
	return FPaths::Combine(FPaths::ConvertRelativePathToFull(Value), TEXT("/"));
}

// Splits a "/"-separated path into its parts, dropping empty ones.
TArray<FString> SplitParts(const FString& Path)
{
	TArray<FString> Parts;
	Path.ParseIntoArray(Parts, TEXT("/"), true);
	return Parts;
}
} // namespace

FString FPaths::ProjectDir()
{
	// Checked ahead of the cached search result, so an override wins even after the search has
	// run.
	const FString Override = DirectoryOverride(TEXT("-ProjectDir="));
	if (!Override.IsEmpty())
	{
		return Override;
	}
	// The folder layout does not change while the process runs, so the search runs once.
	static const FString Found = []
	{
		// The executable's folder is tried first, so the result does not depend on where the
		// process was started. If neither search finds a root, the working directory itself
		// serves.
		FString Root = FindProjectRootFrom(FPlatformProcess::BaseDir());
		if (Root.IsEmpty())
		{
			Root = FindProjectRootFrom(WorkingDirectory());
		}
		return Root.IsEmpty() ? FPaths::Combine(WorkingDirectory(), TEXT("/")) : Root;
	}();
	return Found;
}

FString FPaths::ProjectUserDir()
{
	const FString Override = DirectoryOverride(TEXT("-UserDir="));
	return Override.IsEmpty() ? ProjectDir() : Override;
}

FString FPaths::ProjectSavedDir()
{
	const FString Override = DirectoryOverride(TEXT("-SavedDir="));
	// "-UserDir=" moves the default Saved folder with it, while "-SavedDir=" replaces the Saved
	// folder alone.
	return Override.IsEmpty() ? ProjectUserDir() + TEXT("Saved/") : Override;
}

FString FPaths::ProjectLogDir()
{
	return ProjectSavedDir() + TEXT("Logs/");
}

FString FPaths::ProjectConfigDir()
{
	return ProjectDir() + TEXT("Config/");
}

FString FPaths::ProjectContentDir()
{
	return ProjectDir() + TEXT("Content/");
}

FString FPaths::GeneratedConfigDir()
{
	// Lies under Saved and so follows its overrides, unlike ProjectConfigDir, which depends on the
	// project folder only.
	return ProjectSavedDir() + TEXT("Config/");
}

FString FPaths::CombineParts(std::initializer_list<const TCHAR*> Parts)
{
	FString Result;
	for (const TCHAR* Part : Parts)
	{
		// Skipped parts add no separator either, so "a", "", "b" gives "a/b".
		if (!Part || !*Part)
		{
			continue;
		}
		if (!Result.IsEmpty())
		{
			const bool bEndsWithSlash = Result.EndsWith(TEXT("/"));
			const bool bStartsWithSlash = Part[0] == u'/';
			// Exactly one slash ends up at each joint: "/x" and "/" give "/x/", and so do "/x/"
			// and "/".
			if (bEndsWithSlash && bStartsWithSlash)
			{
				++Part;
			}
			else if (!bEndsWithSlash && !bStartsWithSlash)
			{
				Result += u'/';
			}
		}
		Result += Part;
	}
	return Result;
}

bool FPaths::IsRelative(const FString& InPath)
{
	// An empty path counts as relative, so it resolves to the base folder. Backslashes are tested
	// too, since callers may pass a path that is not normalised yet.
	return InPath.IsEmpty() || (InPath[0] != u'/' && InPath[0] != u'\\');
}

void FPaths::NormalizeFilename(FString& InPath)
{
	InPath.ReplaceInline(TEXT("\\"), TEXT("/"));
}

void FPaths::NormalizeDirectoryName(FString& InPath)
{
	NormalizeFilename(InPath);
	// The length test keeps the root "/" from being cut to nothing.
	while (InPath.Len() > 1 && InPath.EndsWith(TEXT("/")))
	{
		InPath = InPath.LeftChop(1);
	}
}

bool FPaths::CollapseRelativeDirectories(FString& InPath)
{
	// Both flags are read up front because splitting drops the empty parts that show them. For
	// example, "/a/./b/../c/" keeps the parts a and c and is rebuilt as "/a/c/".
	const bool bAbsolute = InPath.StartsWith(TEXT("/"));
	const bool bTrailingSlash = InPath.EndsWith(TEXT("/"));
	TArray<FString> Kept;
	for (const FString& Part : SplitParts(InPath))
	{
		if (Part.Equals(TEXT(".")))
		{
			continue;
		}
		if (Part.Equals(TEXT("..")))
		{
			if (Kept.IsEmpty())
			{
				// Leaves InPath untouched. A relative path such as "../a" ends here as well,
				// having no earlier part to remove.
				return false;
			}
			Kept.Pop();
			continue;
		}
		Kept.Add(Part);
	}
	FString Result = bAbsolute ? FString(TEXT("/")) : FString();
	Result += FString::Join(Kept, TEXT("/"));
	// With no parts left, a slash would turn "/" into "//", or a relative "a/../" into the root.
	if (bTrailingSlash && !Kept.IsEmpty())
	{
		Result += u'/';
	}
	InPath = Result;
	return true;
}

FString FPaths::ConvertRelativePathToFull(const FString& InPath)
{
	return ConvertRelativePathToFull(WorkingDirectory(), InPath);
}

FString FPaths::ConvertRelativePathToFull(const FString& BasePath, const FString& InPath)
{
	FString Full = InPath;
	NormalizeFilename(Full);
	if (IsRelative(Full))
	{
		FString Base = BasePath;
		NormalizeFilename(Base);
		// The base may itself be relative and is then taken from the working directory, so the
		// result is always absolute.
		if (IsRelative(Base))
		{
			Base = Combine(WorkingDirectory(), Base);
		}
		Full = Combine(Base, Full);
	}
	// A path that climbs above the root is returned uncollapsed; IsUnderDirectory then refuses it.
	CollapseRelativeDirectories(Full);
	return Full;
}

bool FPaths::MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo)
{
	FString Target = ConvertRelativePathToFull(InPath);
	FString From = ConvertRelativePathToFull(FString(InRelativeTo ? InRelativeTo : TEXT("")));
	// Without a trailing slash InRelativeTo is taken as a file, and its last part is dropped to
	// get the folder.
	if (!FString(InRelativeTo ? InRelativeTo : TEXT("")).EndsWith(TEXT("/")))
	{
		From = GetPath(From);
	}
	const bool bTrailingSlash = Target.EndsWith(TEXT("/"));
	const TArray<FString> TargetParts = SplitParts(Target);
	const TArray<FString> FromParts = SplitParts(From);
	// For "/a/b/c.txt" relative to "/a/d/" one part is shared. The remaining "d" becomes "..",
	// then "b" and "c.txt" follow, giving "../b/c.txt".
	int32 Common = 0;
	while (Common < TargetParts.Num() && Common < FromParts.Num() && TargetParts[Common].Equals(FromParts[Common]))
	{
		++Common;
	}
	TArray<FString> Parts;
	for (int32 Index = Common; Index < FromParts.Num(); ++Index)
	{
		Parts.Add(FString(TEXT("..")));
	}
	for (int32 Index = Common; Index < TargetParts.Num(); ++Index)
	{
		Parts.Add(TargetParts[Index]);
	}
	InPath = FString::Join(Parts, TEXT("/"));
	// A target equal to the starting folder gives an empty path, which must not become "/".
	if (bTrailingSlash && !InPath.IsEmpty())
	{
		InPath += u'/';
	}
	return true;
}

bool FPaths::IsUnderDirectory(const FString& InPath, const FString& InDirectory)
{
	FString Path = ConvertRelativePathToFull(InPath);
	FString Directory = ConvertRelativePathToFull(InDirectory);
	// Either one still climbing above the root cannot be placed.
	if (!CollapseRelativeDirectories(Path) || !CollapseRelativeDirectories(Directory))
	{
		return false;
	}
	NormalizeDirectoryName(Path);
	NormalizeDirectoryName(Directory);
	// The root needs its own case: it is the one directory name that still ends in a slash, so the
	// test below would look for a second slash after it.
	if (Directory == TEXT("/"))
	{
		return true;
	}
	// The character after the prefix must be a slash, so "/game/Saved2" is not under
	// "/game/Saved". A directory counts as being under itself.
	return Path.StartsWith(Directory, ESearchCase::CaseSensitive) && (Path.Len() == Directory.Len() || Path[Directory.Len()] == u'/');
}

FString FPaths::GetCleanFilename(const FString& InPath)
{
	int32 SlashIndex = INDEX_NONE;
	int32 BackslashIndex = INDEX_NONE;
	InPath.FindLastChar(u'/', SlashIndex);
	InPath.FindLastChar(u'\\', BackslashIndex);
	// The later separator wins, so mixed paths work; INDEX_NONE is below any real position.
	const int32 Separator = SlashIndex > BackslashIndex ? SlashIndex : BackslashIndex;
	return Separator == INDEX_NONE ? InPath : InPath.Mid(Separator + 1);
}

FString FPaths::GetExtension(const FString& InPath, bool bIncludeDot)
{
	const FString Filename = GetCleanFilename(InPath);
	int32 DotIndex = INDEX_NONE;
	// Searching the file name alone keeps a dot in a folder, as in "/a.b/file", from being taken
	// for an extension. Only the last dot counts: "x.tar.gz" gives "gz".
	if (!Filename.FindLastChar(u'.', DotIndex))
	{
		return FString();
	}
	return Filename.Mid(bIncludeDot ? DotIndex : DotIndex + 1);
}

FString FPaths::GetBaseFilename(const FString& InPath, bool bRemovePath)
{
	const FString Filename = GetCleanFilename(InPath);
	int32 DotIndex = INDEX_NONE;
	const FString Base = Filename.FindLastChar(u'.', DotIndex) ? Filename.Left(DotIndex) : Filename;
	if (bRemovePath)
	{
		return Base;
	}
	// Puts the folder back: for "/a/b.txt" the first 8 - 5 = 3 characters, "/a/", are followed by
	// "b".
	return InPath.Left(InPath.Len() - Filename.Len()) + Base;
}

FString FPaths::GetPath(const FString& InPath)
{
	int32 SlashIndex = INDEX_NONE;
	int32 BackslashIndex = INDEX_NONE;
	InPath.FindLastChar(u'/', SlashIndex);
	InPath.FindLastChar(u'\\', BackslashIndex);
	const int32 Separator = SlashIndex > BackslashIndex ? SlashIndex : BackslashIndex;
	if (Separator == INDEX_NONE)
	{
		return FString();
	}
	// "/file" gives "/" and not an empty string; FindProjectRootFrom needs this to test the root
	// as well.
	return Separator == 0 ? InPath.Left(1) : InPath.Left(Separator);
}

FString FPaths::SetExtension(const FString& InPath, const FString& InNewExtension)
{
	const FString Filename = GetCleanFilename(InPath);
	int32 DotIndex = INDEX_NONE;
	// Cuts just before the last dot of the file name: "/a/b.txt" keeps 8 - 5 + 1 = 4 characters,
	// "/a/b". Without a dot the whole path is the stem.
	const FString Stem = Filename.FindLastChar(u'.', DotIndex) ? InPath.Left(InPath.Len() - Filename.Len() + DotIndex) : InPath;
	if (InNewExtension.IsEmpty())
	{
		return Stem;
	}
	return InNewExtension.StartsWith(TEXT(".")) ? Stem + InNewExtension : Stem + TEXT(".") + InNewExtension;
}

FString FPaths::ChangeExtension(const FString& InPath, const FString& InNewExtension)
{
	int32 DotIndex = INDEX_NONE;
	// Unlike SetExtension, this leaves a path without an extension as it is instead of adding one.
	return GetCleanFilename(InPath).FindLastChar(u'.', DotIndex) ? SetExtension(InPath, InNewExtension) : InPath;
}

bool FPaths::FileExists(const FString& InPath)
{
	// The path is handed over as given, without being made full first.
	return IFileManager::Get().FileExists(*InPath);
}

bool FPaths::DirectoryExists(const FString& InPath)
{
	return IFileManager::Get().DirectoryExists(*InPath);
}
