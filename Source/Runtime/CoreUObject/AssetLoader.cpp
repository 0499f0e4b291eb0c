/*
 * Turns object paths into objects by finding them in memory or building them from JSON files under
 * the content folder. StaticLoadClass goes through StaticLoadObject, which hands paths without an
 * outer to FAssetLoader::LoadObject; that looks in memory, reads the package file if needed, and
 * looks again. Reading can re-enter the loader, since a blueprint's parent or an asset's class may
 * itself be a content path. The importers, the folder override and the set of packages being read
 * live in one shared state, which takes no lock.
 */
#include "CoreUObject/AssetLoader.h"

#include "Core/FileHelper.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/Set.h"
#include "CoreUObject/Blueprint.h"
#include "CoreUObject/JsonPropertyImport.h"
#include "CoreUObject/Package.h"
#include "CoreUObject/SoftObjectPath.h"
#include "CoreUObject/UObjectGlobals.h"

#include <nlohmann/json.hpp>

#include <vector>

using FJson = nlohmann::ordered_json;

namespace
{
struct FLoaderState
{
	FString ContentDirOverride;
	std::vector<std::pair<FAssetLoader::FAssetClassGetter, FAssetLoader::FImporter>> Importers;
	// Packages whose files are being read further up the call stack; LoadObject uses it to stop
	// circular references from recursing.
	TSet<FString> PackagesLoading;
};

FLoaderState& State()
{
	// Built on first use, so importers can register during static initialisation whatever order
	// the source files are initialised in.
	static FLoaderState Instance;
	return Instance;
}

// Refusing a leading dot rules out "." and ".." as well as hidden files, and the character list
// leaves out slashes, backslashes and colons. A dot later in the name is allowed.
bool IsSafeSegment(const FString& Segment)
{
	if (Segment.IsEmpty() || Segment[0] == TCHAR('.'))
	{
		return false;
	}
	for (int32 Index = 0; Index < Segment.Len(); ++Index)
	{
		const TCHAR C = Segment[Index];
		if (!(FChar::IsAlnum(C) || C == TCHAR('_') || C == TCHAR('-') || C == TCHAR('.') || C == TCHAR(' ')))
		{
			return false;
		}
	}
	return true;
}

// A missing key and a value of another type both give an empty string, which the callers then
// report as an unknown class.
FString JsonString(const FJson& Json, const char* Key)
{
	const auto Found = Json.find(Key);
	return Found != Json.end() && Found->is_string() ? FString::FromUtf8(Found->get<std::string>()) : FString();
}

// Turns the section back into JSON text, since the property code takes strings. Empty means the
// section is absent or not an object.
FString JsonSection(const FJson& Json, const char* Key)
{
	const auto Found = Json.find(Key);
	return Found != Json.end() && Found->is_object() ? FString::FromUtf8(Found->dump()) : FString();
}

UClass* ResolveClass(const FString& Name)
{
	// A path outside /Script/ names a class made by content, so it may load another package first.
	// Everything else is looked up by name without reading files.
	if (Name.StartsWith(TEXT("/")) && !Name.StartsWith(TEXT("/Script/")))
	{
		return StaticLoadClass(UObject::StaticClass(), nullptr, *Name);
	}
	return FindClassByName(Name);
}

// Picks the importer registered for the class nearest to Class, so one for a derived class beats
// one for its base whatever the order of registration. The result points into the Importers vector
// and is valid only until the next registration.
const FAssetLoader::FImporter* FindImporter(const UClass* Class)
{
	const FAssetLoader::FImporter* Best = nullptr;
	const UClass* BestClass = nullptr;
	for (const auto& [GetImporterClass, Importer] : State().Importers)
	{
		const UClass* ImporterClass = GetImporterClass();
		if (ImporterClass && Class->IsChildOf(ImporterClass) && (!BestClass || ImporterClass->IsChildOf(BestClass)))
		{
			Best = &Importer;
			BestClass = ImporterClass;
		}
	}
	return Best;
}

bool LoadBlueprint(UPackage* Package, const FString& AssetName, const FJson& Json, const FString& Filename)
{
	const FString ParentName = JsonString(Json, "ParentClass");
	UClass* Parent = ResolveClass(ParentName);
	if (!Parent)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: parent class %s is not known"), *Filename, *ParentName);
		return false;
	}
	// The class takes the asset name plus "_C" and the blueprint the plain name, so
	// "/Game/A/Door.Door_C" finds the class and "/Game/A/Door.Door" the blueprint.
	UBlueprintGeneratedClass* Generated =
		NewObject<UBlueprintGeneratedClass>(Package, FName(AssetName + TEXT("_C")), RF_Public | RF_Standalone | RF_WasLoaded);
	Generated->InitializeFromParent(Parent, JsonSection(Json, "Properties"), JsonSection(Json, "Subobjects"), Filename);
	UBlueprint* Blueprint = NewObject<UBlueprint>(Package, FName(AssetName), RF_Public | RF_Standalone | RF_WasLoaded);
	Blueprint->GeneratedClass = Generated;
	Blueprint->ParentClass = Parent;
	// Made now so that errors in the defaults show at load.
	Generated->GetDefaultObject();
	return true;
}

bool LoadObjectAsset(UPackage* Package, const FString& AssetName, const FJson& Json, const FString& JsonText, const FString& Filename)
{
	const FString ClassName = JsonString(Json, "Class");
	UClass* Class = ResolveClass(ClassName);
	if (!Class)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: class %s is not known"), *Filename, *ClassName);
		return false;
	}
	if (Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: class %s is abstract"), *Filename, *ClassName);
		return false;
	}
	UObject* Asset = NewObject<UObject>(Package, Class, FName(AssetName), RF_Public | RF_Standalone | RF_WasLoaded);
	if (!Asset)
	{
		return false;
	}
	const FString Properties = JsonSection(Json, "Properties");
	if (!Properties.IsEmpty())
	{
		JsonPropertyImport::ApplyObjectJson(Asset, Properties, Filename);
	}
	if (const FAssetLoader::FImporter* Importer = FindImporter(Class))
	{
		if (!(*Importer)(Asset, JsonText, Filename))
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("%s: the %s data could not be read"), *Filename, *Class->GetName());
			// The object already exists under its final name. Moving it to the transient package
			// keeps the lookup in LoadObject from returning a half-read asset.
			Asset->MarkAsGarbage();
			Asset->Rename(nullptr, GetTransientPackage());
			return false;
		}
	}
	Asset->SetFlags(RF_LoadCompleted);
	Asset->PostLoad();
	return true;
}

bool LoadPackageFile(const FString& PackageName, const FString& AssetName, const FString& Filename)
{
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *Filename))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("Cannot read %s"), *Filename);
		return false;
	}
	// The last argument turns exceptions off, so malformed text comes back as a discarded value,
	// which is tested next.
	const FJson Json = FJson::parse(Text.ToUtf8(), nullptr, false);
	if (Json.is_discarded() || !Json.is_object())
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s is not a JSON object"), *Filename);
		return false;
	}
	UPackage* Package = CreatePackage(*PackageName);
	Package->LoadedFilename = Filename;
	// The presence of "ParentClass" alone makes the file a blueprint, even if it has a "Class"
	// entry too.
	if (Json.contains("ParentClass"))
	{
		return LoadBlueprint(Package, AssetName, Json, Filename);
	}
	return LoadObjectAsset(Package, AssetName, Json, Text, Filename);
}

// Null passes through without a warning, because the caller reports objects that were not found. A
// null Class accepts any object.
UObject* CheckClass(UObject* Found, const UClass* Class, const FString& Path, bool bWarn)
{
	if (Found && Class && !Found->IsA(Class))
	{
		if (bWarn)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to load '%s': it is a %s, not a %s"), *Path, *Found->GetClass()->GetName(),
				*Class->GetName());
		}
		return nullptr;
	}
	return Found;
}
} // namespace

void FAssetLoader::RegisterImporter(FAssetClassGetter GetAssetClass, FImporter Importer)
{
	if (GetAssetClass && Importer)
	{
		State().Importers.emplace_back(GetAssetClass, std::move(Importer));
	}
}

FString FAssetLoader::GetContentDir()
{
	const FString& Override = State().ContentDirOverride;
	return Override.IsEmpty() ? FPaths::ProjectContentDir() : Override;
}

void FAssetLoader::SetContentDirOverride(const FString& Directory)
{
	// GetContentFileForPackage appends the relative path directly, so a non-empty folder must end
	// in a slash. An empty string stays empty and removes the override.
	State().ContentDirOverride = Directory.IsEmpty() || Directory.EndsWith(TEXT("/")) ? Directory : Directory + TEXT("/");
}

FString FAssetLoader::GetContentFileForPackage(const FString& PackageName)
{
	FString Relative;
	if (PackageName.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive))
	{
		// 6 is the length of "/Game/", so "/Game/Maps/Town" gives "Maps/Town". The engine branch
		// cuts 8 characters and puts the folder name back.
		Relative = PackageName.Mid(6);
	}
	else if (PackageName.StartsWith(TEXT("/Engine/"), ESearchCase::CaseSensitive))
	{
		Relative = TEXT("Engine/") + PackageName.Mid(8);
	}
	else
	{
		return FString();
	}
	TArray<FString> Segments;
	// Empty segments are kept so that IsSafeSegment can refuse them: a doubled or trailing slash
	// makes the whole name invalid.
	Relative.ParseIntoArray(Segments, TEXT("/"), false);
	for (const FString& Segment : Segments)
	{
		if (!IsSafeSegment(Segment))
		{
			return FString();
		}
	}
	return GetContentDir() + Relative + TEXT(".json");
}

UObject* FAssetLoader::LoadObject(const UClass* Class, const FString& ObjectPath, bool bWarn)
{
	const FString Path = StripObjectClassPrefix(ObjectPath);
	if (Path.IsEmpty() || Path.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	FString Full = Path;
	if (!Full.Contains(TEXT(".")))
	{
		int32 Slash = INDEX_NONE;
		// A bare package path means the asset named after the package: "/Game/Maps/Town" becomes
		// "/Game/Maps/Town.Town".
		Full += TEXT(".") + (Full.FindLastChar(TCHAR('/'), Slash) ? Full.Mid(Slash + 1) : Full);
	}
	// An object already in memory is returned as it is, so later changes to its file are not
	// picked up here.
	if (UObject* Found = StaticFindObject(nullptr, nullptr, *Full))
	{
		return CheckClass(Found, Class, Full, bWarn);
	}
	const FSoftObjectPath Parsed(Full);
	const FString PackageName = Parsed.GetLongPackageName();
	const FString Filename = GetContentFileForPackage(PackageName);
	if (Filename.IsEmpty() || !FPaths::FileExists(Filename))
	{
		if (bWarn)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to load '%s': %s"), *Full,
				Filename.IsEmpty() ? TEXT("not a content path") : *(FString(TEXT("no file ")) + Filename));
		}
		return nullptr;
	}
	FLoaderState& Loader = State();
	// A nested request for a package already being read skips the file and goes on to the lookup
	// below, which succeeds only if the object has been created by then.
	if (!Loader.PackagesLoading.Contains(PackageName))
	{
		Loader.PackagesLoading.Add(PackageName);
		int32 Slash = INDEX_NONE;
		const FString AssetName = PackageName.FindLastChar(TCHAR('/'), Slash) ? PackageName.Mid(Slash + 1) : PackageName;
		// The result is not needed, since the lookup that follows decides. A package can load well
		// and still not hold the object asked for.
		LoadPackageFile(PackageName, AssetName, Filename);
		Loader.PackagesLoading.Remove(PackageName);
	}
	UObject* Found = StaticFindObject(nullptr, nullptr, *Full);
	if (!Found && bWarn)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to load '%s': %s holds no such object"), *Full, *Filename);
	}
	return CheckClass(Found, Class, Full, bWarn);
}

UObject* StaticLoadObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	if (!Name || !*Name)
	{
		return nullptr;
	}
	const bool bWarn = (LoadFlags & (LOAD_Quiet | LOAD_NoWarn)) == 0;
	// With an outer given, only objects in memory are searched and no file is read.
	if (InOuter)
	{
		UObject* Found = StaticFindObject(Class, InOuter, Name);
		if (!Found && bWarn)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to find '%s' in %s"), Name, *InOuter->GetPathName());
		}
		return Found;
	}
	return FAssetLoader::LoadObject(Class, FString(Name), bWarn);
}

UClass* StaticLoadClass(const UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags)
{
	const bool bWarn = (LoadFlags & (LOAD_Quiet | LOAD_NoWarn)) == 0;
	// Loads as a plain UObject because the path may name either a blueprint or a class; asking for
	// UClass here would refuse the blueprint before it could be swapped for its generated class.
	UObject* Loaded = StaticLoadObject(UObject::StaticClass(), InOuter, Name, Filename, LoadFlags);
	if (UBlueprint* Blueprint = Cast<UBlueprint>(Loaded))
	{
		Loaded = Blueprint->GeneratedClass.Get();
	}
	UClass* Class = Cast<UClass>(Loaded);
	if (Loaded && !Class)
	{
		if (bWarn)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to load class '%s': it is a %s"), Name, *Loaded->GetClass()->GetName());
		}
		return nullptr;
	}
	// A null BaseClass accepts any class. A null Class skips this check and is returned as null.
	if (Class && BaseClass && !Class->IsChildOf(BaseClass))
	{
		if (bWarn)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("Failed to load class '%s': it is not a %s"), Name, *BaseClass->GetName());
		}
		return nullptr;
	}
	return Class;
}
