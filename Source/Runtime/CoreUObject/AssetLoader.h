#pragma once

#include "Core/String.h"

#include <functional>

class UObject;
class UClass;

// Loads the stand-in content: "/Game/<Dir>/<Asset>.<Asset>" reads Content/<Dir>/<Asset>.json and
// "/Engine/<Dir>/<Asset>.<Asset>" reads Content/Engine/<Dir>/<Asset>.json (Content/README.md has the formats).
// An object asset names its class ("Class") and property values ("Properties"); a blueprint names its native parent
// ("ParentClass") and the defaults of its class default object and default subobjects. Missing, malformed and
// wrong-class assets give null and a warning, never a crash.
class FAssetLoader
{
public:
	// Extra reading for an asset class beyond its reflected properties (meshes, sounds...): called with the new asset
	// and the whole file text after the properties are set and before PostLoad; false reports the asset as broken.
	// The class is asked for only when content loads: importers register at start-up, and making a class then,
	// before every reflected type is registered, would leave its references to later classes unresolved.
	using FImporter = std::function<bool(UObject* Asset, const FString& JsonText, const FString& Filename)>;
	using FAssetClassGetter = UClass* (*)();
	static void RegisterImporter(FAssetClassGetter GetAssetClass, FImporter Importer);

	// The content file for a long package name ("/Game/Dir/Asset"), or empty for a name outside /Game and /Engine
	// or one that could leave the content folder.
	static FString GetContentFileForPackage(const FString& PackageName);
	// Where content files are read from: FPaths::ProjectContentDir() unless overridden (tests).
	static FString GetContentDir();
	static void SetContentDirOverride(const FString& Directory);

	// Finds or loads the object of ObjectPath and checks its class; see StaticLoadObject.
	static UObject* LoadObject(const UClass* Class, const FString& ObjectPath, bool bWarn);
};
