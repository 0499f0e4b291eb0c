#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

#include <initializer_list>

// Project folders and path text helpers. Directory results end with "/", as the engine's do.
//
// Folders, each read again from the command line on every call so tests can move them with FCommandLine::Set:
// - ProjectDir(): -ProjectDir=, else the nearest folder holding both Config/ and Content/, searched upwards from the
//   executable's folder and then from the working directory; the working directory when neither finds one.
// - ProjectUserDir(): -UserDir=, else ProjectDir().
// - ProjectSavedDir(): -SavedDir=, else ProjectUserDir()/Saved/.
// - The per-user application data folder is FPlatformProcess::UserSettingsDir().
// Relative overrides are taken from the working directory.
class FPaths
{
public:
	static FString ProjectDir();
	static FString ProjectUserDir();
	static FString ProjectSavedDir();
	static FString ProjectLogDir();
	static FString ProjectConfigDir();
	static FString ProjectContentDir();
	// Where the saved, per-user copies of the ini files live (Saved/Config/).
	static FString GeneratedConfigDir();

	// Joins the parts with single "/" separators; empty parts are skipped. Combine(Dir, TEXT("/")) gives Dir ending in
	// exactly one "/".
	template <typename... PathTypes>
	static FString Combine(const PathTypes&... InPaths)
	{
		return CombineParts({ToTChar(InPaths)...});
	}

	static bool IsRelative(const FString& InPath);
	// Backslashes become slashes.
	static void NormalizeFilename(FString& InPath);
	// As NormalizeFilename, and drops a trailing "/" (except the root "/").
	static void NormalizeDirectoryName(FString& InPath);
	// Removes "." parts and "name/.." pairs. False, with InPath unchanged, when ".." would climb above the start of
	// the path (e.g. "../a" or "/.."); callers that build paths from outside input must treat that as an error.
	static bool CollapseRelativeDirectories(FString& InPath);
	// Absolute, normalised and collapsed; a relative path is taken from the working directory (or BasePath).
	static FString ConvertRelativePathToFull(const FString& InPath);
	static FString ConvertRelativePathToFull(const FString& BasePath, const FString& InPath);
	// Rewrites InPath relative to InRelativeTo; InRelativeTo names a directory when it ends in "/", otherwise a file
	// whose directory is used.
	static bool MakePathRelativeTo(FString& InPath, const TCHAR* InRelativeTo);
	// True when InPath is InDirectory or lies inside it, after both are made full (letter case matters, as on Linux).
	static bool IsUnderDirectory(const FString& InPath, const FString& InDirectory);

	// Name parts: the extension is what follows the last "." of the file name ("a.json.pending" -> "pending").
	static FString GetExtension(const FString& InPath, bool bIncludeDot = false);
	static FString GetCleanFilename(const FString& InPath);
	static FString GetBaseFilename(const FString& InPath, bool bRemovePath = true);
	// The directory part without its trailing "/" ("a/b/c.txt" -> "a/b"; "c.txt" -> ""; "/c.txt" -> "/").
	static FString GetPath(const FString& InPath);
	// Replaces the extension, or adds one when there is none; InNewExtension may start with ".".
	static FString SetExtension(const FString& InPath, const FString& InNewExtension);
	// Replaces the extension only when the file has one.
	static FString ChangeExtension(const FString& InPath, const FString& InNewExtension);

	static bool FileExists(const FString& InPath);
	static bool DirectoryExists(const FString& InPath);

private:
	static const TCHAR* ToTChar(const FString& Path) { return *Path; }
	static const TCHAR* ToTChar(const TCHAR* Path) { return Path; }
	static FString CombineParts(std::initializer_list<const TCHAR*> Parts);
};
