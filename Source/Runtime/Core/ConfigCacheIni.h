#pragma once

#include "Core/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Function.h"
#include "Core/Logging.h"
#include "Core/Map.h"
#include "Core/String.h"
#include "Core/Text.h"

#include <memory>
#include <string>
#include <unordered_map>

DECLARE_LOG_CATEGORY_EXTERN(LogConfig, Log, All);

// Ini text, as the engine reads it:
//   [Section]           sections; names and keys compare ignoring ASCII case
//   Key=Value           sets the key to this one value (everything after the first '=', trimmed)
//   +Key=Value          adds the value unless the key already has it (arrays keep their order)
//   .Key=Value          adds the value even when the key already has it
//   -Key=Value          removes that value from the key
//   !Key=ClearArray     removes every value of the key
//   ; or # at the start of a line: a comment
// A value in double quotes loses them, with \" \\ \n \r \t read as escapes. Lines that cannot be read (a section
// header without its closing bracket, a key without '=', binary garbage, a key outside any section) are skipped with
// a warning in LogConfig; the lines around them still load.

class FConfigValue
{
public:
	FConfigValue() = default;
	FConfigValue(const FString& InValue) : Value(InValue) {}

	const FString& GetValue() const { return Value; }
	const FString& GetSavedValue() const { return Value; }
	bool operator==(const FConfigValue& Other) const { return Value.Equals(Other.Value, ESearchCase::CaseSensitive); }

private:
	FString Value;
};

// The keys of one section in order of first appearance; a key may hold several values (an array). Every change
// costs about the same however large the section is, so reading a file is linear in its length.
class FConfigSection
{
public:
	using FEntry = TPair<FString, FConfigValue>;

	// The number of values.
	int32 Num() const { return NumValues; }
	bool IsEmpty() const { return NumValues == 0; }
	bool Contains(const FString& Key) const { return KeyIndex.Contains(Key); }

	// The key's first value.
	const FConfigValue* Find(const FString& Key) const;
	// Every value of the key, in order.
	void MultiFind(const FString& Key, TArray<FString>& OutValues) const;
	TArray<FString> GetValues(const FString& Key) const;
	// The distinct keys, in order of first appearance.
	TArray<FString> GetKeys() const;
	// Every value with its key: the keys in order of first appearance, each key's values in their order.
	TArray<FEntry> GetEntries() const;

	void Add(const FString& Key, const FString& Value);
	void AddUnique(const FString& Key, const FString& Value);
	// Makes Value the key's only value, in the place of its first one; true when that changed anything.
	bool Set(const FString& Key, const FString& Value);
	// Makes Values the key's values, in the key's place; true when that changed anything.
	bool SetValues(const FString& Key, const TArray<FString>& Values);
	// Returns how many values went.
	int32 Remove(const FString& Key);
	int32 RemoveValue(const FString& Key, const FString& Value);
	void Empty();

private:
	struct FKeyValues
	{
		FString Key;
		TArray<FConfigValue> Values;
		// How often each value (compared exactly) occurs, so an added unique value needs no scan of the others.
		std::unordered_map<std::u16string, int32> Counts;
	};

	const FKeyValues* FindKey(const FString& Key) const;
	FKeyValues& FindOrAddKey(const FString& Key);
	void AppendValue(FKeyValues& Entry, const FString& Value);
	void ReplaceValues(FKeyValues& Entry, const TArray<FString>& Values);
	// Forgets a key whose values are gone; its slot is reused once enough slots are empty.
	void DropKey(const FString& Key);

	// In order of first appearance; a dropped key leaves an empty slot (no key) until the list is compacted.
	TArray<FKeyValues> Keys;
	TMap<FString, int32> KeyIndex;
	int32 NumValues = 0;
	int32 DroppedKeys = 0;
};

// One configuration file ("branch") as the game sees it: the layers read in order (the project's Default<Name>.ini,
// then the saved per-user copy), combined. Writing it produces only what differs from the layers that are never
// written, so the saved copy holds the user's changes and nothing else.
class FConfigFile
{
public:
	// The short name of the branch ("Engine", "GameUserSettings"); empty for a loose file.
	FString Name;
	// Where Write puts the changes (the saved per-user copy); empty when the file is never written.
	FString SaveFilename;
	bool bDirty = false;

	const FConfigSection* FindSection(const FString& Section) const;
	FConfigSection* FindSection(const FString& Section);
	FConfigSection& FindOrAddSection(const FString& Section);
	TArray<FString> GetSectionNames() const;

	// Applies ini text on top of what is loaded. A base layer is also remembered as the reference that writing
	// compares against. SourceName names the text in warnings. Returns the number of lines that were skipped.
	int32 CombineFromBuffer(const FString& Contents, const FString& SourceName, bool bIsBaseLayer);
	// As CombineFromBuffer with the file's text; false when the file does not exist, cannot be read or holds more
	// than MaxFileBytes (then nothing of it is read, with one warning).
	bool CombineFromFile(const FString& Filename, bool bIsBaseLayer);
	static constexpr int64 MaxFileBytes = 1024 * 1024;

	// The ini text that, read over the base layers, gives the current content.
	FString WriteToString() const;
	// Writes WriteToString() to SaveFilename durably (a temporary file renamed over it) and clears bDirty. Does nothing
	// when not dirty. False when there is nowhere to write or the write failed (the file stays dirty).
	bool Write();

	// Blocks writing, for a saved copy that exists but could not be read: writing would replace the user's settings.
	void BlockWriting(const FString& Reason) { WriteBlockedReason = Reason; }

private:
	TMap<FString, FConfigSection> Sections;
	TMap<FString, FConfigSection> BaseSections;
	FString WriteBlockedReason;
};

enum class EConfigCacheType : uint8
{
	// Changes are written back to the saved per-user files.
	DiskBacked,
	// Never touches the disk: for private configurations (checks, tools) that must not reach the user's files.
	Temporary,
};

// The configuration cache: branches keyed by filename. The global one is GConfig; G<Branch>Ini name its branches.
// Used on the game thread.
class FConfigCacheIni
{
public:
	explicit FConfigCacheIni(EConfigCacheType InType = EConfigCacheType::DiskBacked);
	// Writes pending changes of a disk-backed cache.
	~FConfigCacheIni();
	FConfigCacheIni(const FConfigCacheIni&) = delete;
	FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

	// Builds the global configuration from the project's Config/ folder and the saved folder (so call it after the
	// command line is set): every branch (Engine, Game, Input, GameUserSettings, Scalability) is read from
	// Default<Branch>.ini and then from the saved per-user copy, G<Branch>Ini are set, and the console variables of
	// the engine branch's [SystemSettings], [/Script/Engine.RendererSettings] and [ConsoleVariables] sections are
	// applied. A previous global configuration is flushed and replaced. Calling it again reloads everything.
	static void InitializeConfigSystem();
	// Flushes and deletes the global configuration.
	static void ShutdownConfigSystem();
	// Applies the console variable sections of the engine branch, each with its priority.
	static void LoadConsoleVariablesFromINI();

	// The saved per-user copy of a branch: <Saved>/Config/Linux/<BaseIniName>.ini.
	static FString GetDestIniFilename(const TCHAR* BaseIniName);
	// Reads the layers of a branch into ConfigFile (without adding it to a cache).
	static void LoadLocalIniFile(FConfigFile& ConfigFile, const TCHAR* BaseIniName);
	// Reads a branch into this cache, replacing what it held; OutFinalIniFilename receives the branch's filename.
	void LoadGlobalIniFile(FString& OutFinalIniFilename, const TCHAR* BaseIniName);

	EConfigCacheType GetType() const { return Type; }

	// A branch by its filename or its short name ("GameUserSettings"). Find also loads, on first use, an ini file
	// that exists on disk under that filename (disk-backed caches only).
	FConfigFile* FindConfigFile(const FString& Filename);
	const FConfigFile* FindConfigFile(const FString& Filename) const;
	FConfigFile* Find(const FString& Filename);
	// Puts a copy of NewConfigFile under Filename, replacing any branch there.
	void SetFile(const FString& Filename, const FConfigFile* NewConfigFile);
	void RemoveFile(const FString& Filename);
	TArray<FString> GetFilenames() const;

	// The getters are false, leaving the output unchanged, when the key is missing or its value is not of the type
	// asked for (a warning names it); a key with several values gives its first.
	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	// Plain text, or the text inside an INVTEXT("..."), NSLOCTEXT("ns", "key", "...") or LOCTEXT("key", "...") value.
	bool GetText(const TCHAR* Section, const TCHAR* Key, FText& Value, const FString& Filename);
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
	// True/Yes/On and False/No/Off (any case), or a number (non-zero is true).
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
	// Every value of the key in order; returns how many.
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Values, const FString& Filename);
	// The section as "Key=Value" lines, one per value; false when the section does not exist.
	bool GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename);
	bool GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames);
	bool DoesSectionExist(const TCHAR* Section, const FString& Filename);

	FString GetStringOrDefault(const TCHAR* Section, const TCHAR* Key, const FString& DefaultValue, const FString& Filename);
	int32 GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 DefaultValue, const FString& Filename);
	float GetFloatOrDefault(const TCHAR* Section, const TCHAR* Key, float DefaultValue, const FString& Filename);
	bool GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool DefaultValue, const FString& Filename);

	// The setters change the cache only (Flush writes); a filename with no branch is refused with a warning.
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetText(const TCHAR* Section, const TCHAR* Key, const FText& Value, const FString& Filename);
	void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
	// Floats and doubles are written with the fewest digits that read back as the same number.
	void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
	void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
	// Written as "True" or "False".
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
	void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Values, const FString& Filename);
	bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	// Removes every key of the section (the section itself stays).
	bool EmptySection(const TCHAR* Section, const FString& Filename);

	// Writes the changed branches (or only Filename's) to their saved per-user copies; a temporary cache writes
	// nothing. With bRemoveFromCache the written branches are dropped from the cache afterwards.
	void Flush(bool bRemoveFromCache, const FString& Filename = FString());

private:
	const FConfigValue* FindValue(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	// Runs Change on the section (created when missing) and marks the branch dirty when Change reports a change.
	// Refused, with a warning, when the branch is missing or the names cannot be stored in ini text.
	bool ModifySection(const TCHAR* Section, const TCHAR* Key, const FString& Filename, TFunctionRef<bool(FConfigSection&)> Change);

	EConfigCacheType Type;
	TMap<FString, std::unique_ptr<FConfigFile>> Files;
};

extern FConfigCacheIni* GConfig;
extern FString GEngineIni;
extern FString GGameIni;
extern FString GInputIni;
extern FString GGameUserSettingsIni;
extern FString GScalabilityIni;
// Named so callers can ask for it; there is no editor, so the global configuration holds no branch under it.
extern FString GEditorSettingsIni;
