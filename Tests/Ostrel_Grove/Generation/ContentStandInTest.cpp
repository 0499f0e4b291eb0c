// The stand-in content in Content/: every asset that shipped content or the game names by path exists with the class
// it is used as, and the stand-ins keep the sizes, parameters and sounds the game builds with.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"

#include "Core/Logging.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/CompiledInRegistry.h"
#include "CoreUObject/ContainerProperties.h"
#include "CoreUObject/FieldIterator.h"
#include "CoreUObject/ObjectProperties.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/StructProperty.h"
#include "Engine/Assets/AnimSequence.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/World/MapDescription.h"
#include "Engine/Assets/Material.h"
#include "Engine/Assets/NiagaraSystem.h"
#include "Engine/Assets/SkeletalMesh.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Assets/StaticMesh.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
using FJson = nlohmann::json;

// Classes that content is written for before the game module has them; their assets load once the class exists.
const char* const ClassesAheadOfTheGame[] = {"/Script/Ostrel_Grove.OstrelItem", "/Script/Ostrel_Grove.OstrelStalker"};

// True only while a listed class cannot be found by name. Once the class exists the answer turns
// false by itself, and its content files are then loaded and checked like the others. The lookup
// needs the classes to be built, which SetUp does first.
bool IsAheadOfTheGame(const std::string& ClassPath)
{
	for (const char* Ahead : ClassesAheadOfTheGame)
	{
		if (ClassPath == Ahead)
		{
			return !FindClassByName(FString(ClassPath.c_str()));
		}
	}
	return false;
}

// Paths of native classes, such as /Script/Engine.World, match neither prefix and so do not count
// as content.
bool IsContentPath(const FString& Path)
{
	return Path.StartsWith(TEXT("/Game/"), ESearchCase::CaseSensitive) || Path.StartsWith(TEXT("/Engine/"), ESearchCase::CaseSensitive);
}

// Used both to list the files and as the loader's directory, so the files listed and the assets
// loaded come from the same tree.
std::filesystem::path ContentRoot()
{
	return std::filesystem::path(OSTREL_PROJECT_DIR) / "Content";
}

// One content file: its object path and the class it declares.
struct FContentFile
{
	std::filesystem::path File;
	FString ObjectPath;
	// Stays empty when the file does not parse as an object or its class entry is missing or not a
	// string. EveryContentFileLoadsWithoutComplaint fails on an empty value.
	std::string DeclaredClass;
	bool bBlueprint = false;
	bool bMap = false;
	// The raw text is kept so that paths can be searched for as written, including those that
	// loading did not keep.
	std::string Text;
};

// Lists the .json files below the content root without loading an asset. The order follows the
// directory iterator, which promises none, so callers must not depend on it.
std::vector<FContentFile> ListContentFiles()
{
	std::vector<FContentFile> Files;
	const std::filesystem::path Root = ContentRoot();
	for (const auto& Entry : std::filesystem::recursive_directory_iterator(Root))
	{
		if (!Entry.is_regular_file() || Entry.path().extension() != ".json")
		{
			continue;
		}
		FContentFile File;
		File.File = Entry.path();
		std::ifstream Stream(Entry.path());
		File.Text.assign(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
		// Exceptions are switched off, so malformed JSON gives a value that is not an object. The
		// file is still listed, with an empty class, and a test can report it by name.
		const FJson Json = FJson::parse(File.Text, nullptr, false);
		if (Json.is_object())
		{
			// The presence of ParentClass is what marks a blueprint; other assets name their class
			// under Class.
			File.bBlueprint = Json.contains("ParentClass");
			const char* ClassKey = File.bBlueprint ? "ParentClass" : "Class";
			// The key must be checked before it is read, because indexing a const JSON object with
			// a missing key is undefined, and get throws when the value is not a string.
			File.DeclaredClass = Json.contains(ClassKey) && Json[ClassKey].is_string() ? Json[ClassKey].get<std::string>() : "";
			File.bMap = File.DeclaredClass == "/Script/Engine.World";
		}
		std::string Relative = std::filesystem::relative(Entry.path(), Root).replace_extension().generic_string();
		const std::string Name = Entry.path().stem().string();
		// Ostrel/Themes/DA_Lobby.json becomes /Game/Ostrel/Themes/DA_Lobby.DA_Lobby, while
		// Engine/BasicShapes/Cube.json keeps its own root as /Engine/BasicShapes/Cube.Cube. A
		// blueprint gets _C at the end, as in /Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C,
		// because the path must name the generated class.
		const std::string Package = Relative.rfind("Engine/", 0) == 0 ? "/" + Relative : "/Game/" + Relative;
		File.ObjectPath = FString((Package + "." + Name + (File.bBlueprint ? "_C" : "")).c_str());
		Files.push_back(File);
	}
	return Files;
}

// A reference from a loaded asset to a content path, with the class its property holds.
struct FReference
{
	FString Path;
	// For a class reference this is the base the named class must derive from, otherwise the class
	// of the object itself. Null when the property's class is not in the game, a case the tests
	// handle separately.
	const UClass* Class = nullptr;
	bool bClassReference = false;
	// Name of the property that directly holds the value; for an array element that is the inner
	// property. The material and sound tests select references by this name.
	FString PropertyName;
	// Trail from the asset to the value, such as DA_Lobby.WallMaterial, with [2] added for an
	// array element. It is used in failure messages only.
	FString Where;
};

// Declared ahead because the two collectors call each other: a struct leads to its values, and a
// value may be a struct again.
void CollectValue(const FProperty* Property, void* Value, const FString& Where, TArray<FReference>& Out);

// Container must point at an instance laid out as Struct describes, since the field offsets are
// applied to it directly.
void CollectStruct(const UStruct* Struct, void* Container, const FString& Where, TArray<FReference>& Out)
{
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		// ArrayDim is 1 for an ordinary property and larger for a fixed-size C array, whose
		// elements all get the same trail without an index.
		for (int32 Index = 0; Index < It->ArrayDim; ++Index)
		{
			CollectValue(*It, It->ContainerPtrToValuePtr<void>(Container, Index), Where + TEXT(".") + It->GetName(), Out);
		}
	}
}

// Adds the references held by one value and descends into structs, arrays, sets and maps. Kinds
// without a branch, such as numbers and strings, add nothing. The order of the casts matters: the
// soft class property is a special soft object property, and soft values hold an FSoftObjectPtr
// that must not be read as a plain object pointer.
void CollectValue(const FProperty* Property, void* Value, const FString& Where, TArray<FReference>& Out)
{
	const FString Leaf = Property->GetName();
	if (const FSoftClassProperty* SoftClass = dynamic_cast<const FSoftClassProperty*>(Property))
	{
		const FSoftObjectPath& Path = static_cast<FSoftObjectPtr*>(Value)->ToSoftObjectPath();
		// An unset soft reference is allowed and skipped. A set one is recorded by its path
		// without loading it, so a path that names nothing still reaches the test that loads it.
		if (!Path.IsNull())
		{
			Out.Add({Path.ToString(), SoftClass->MetaClass, true, Leaf, Where});
		}
	}
	else if (const FSoftObjectProperty* Soft = dynamic_cast<const FSoftObjectProperty*>(Property))
	{
		const FSoftObjectPath& Path = static_cast<FSoftObjectPtr*>(Value)->ToSoftObjectPath();
		if (!Path.IsNull())
		{
			Out.Add({Path.ToString(), Soft->PropertyClass, false, Leaf, Where});
		}
	}
	else if (const FObjectPropertyBase* Hard = dynamic_cast<const FObjectPropertyBase*>(Property))
	{
		// Only top-level assets: subobjects and native classes are no content.
		const UObject* Object = Hard->GetObjectPropertyValue(Value);
		// A null pointer leaves no entry. If content wrote a path there and loading it failed,
		// EveryPathWrittenInContentIsHeldAndLoads can still find the path in the file's text.
		if (Object && Object->GetOuter() == Object->GetOutermost() && IsContentPath(Object->GetPathName()))
		{
			const FClassProperty* ClassProperty = dynamic_cast<const FClassProperty*>(Property);
			// PropertyClass of a class property only says that the value is a class. MetaClass
			// says which base it must have, so that is the one to record.
			Out.Add({Object->GetPathName(), ClassProperty ? ClassProperty->MetaClass : Hard->PropertyClass, ClassProperty != nullptr, Leaf, Where});
		}
	}
	else if (const FStructProperty* StructProperty = dynamic_cast<const FStructProperty*>(Property))
	{
		// The trail already ends with this property's name, and CollectStruct adds the names of
		// the fields inside.
		CollectStruct(StructProperty->Struct, Value, Where, Out);
	}
	else if (const FArrayProperty* Array = dynamic_cast<const FArrayProperty*>(Property))
	{
		for (int32 Index = 0; Index < Array->Num(Value); ++Index)
		{
			CollectValue(Array->Inner, Array->GetOps()->GetElement(Value, Index), Where + FString::Printf(TEXT("[%d]"), Index), Out);
		}
	}
	else if (const FSetProperty* Set = dynamic_cast<const FSetProperty*>(Property))
	{
		TArray<void*> Keys;
		// GetEntries fills a list of keys and a list of values; a set has only keys, so the second
		// list is not read.
		TArray<void*> Unused;
		Set->GetOps()->GetEntries(Value, Keys, Unused);
		for (void* Key : Keys)
		{
			CollectValue(Set->ElementProp, Key, Where + TEXT("[]"), Out);
		}
	}
	else if (const FMapProperty* Map = dynamic_cast<const FMapProperty*>(Property))
	{
		TArray<void*> Keys;
		TArray<void*> Values;
		Map->GetOps()->GetEntries(Value, Keys, Values);
		// Keys and values are matched by index, and both sides are searched because either can
		// hold a reference.
		for (int32 Index = 0; Index < Keys.Num(); ++Index)
		{
			CollectValue(Map->KeyProp, Keys[Index], Where + TEXT(".Key"), Out);
			CollectValue(Map->ValueProp, Values[Index], Where + TEXT(".Value"), Out);
		}
	}
}

// The references of an asset; for a blueprint class those of its defaults and their default subobjects.
TArray<FReference> CollectReferences(UObject* Asset)
{
	TArray<FReference> Out;
	if (UClass* Class = Cast<UClass>(Asset))
	{
		UObject* Defaults = Class->GetDefaultObject();
		// A blueprint's settings live in its default object, so the class supplies the layout and
		// the default object the values. Walking the UClass object itself would miss them.
		CollectStruct(Class, Defaults, Class->GetName(), Out);
		TArray<UObject*> Subobjects;
		// Components are visited one by one because CollectValue skips pointers to subobjects;
		// without this loop, a mesh or sound set on a component would go unnoticed.
		Defaults->GetDefaultSubobjects(Subobjects);
		for (UObject* Subobject : Subobjects)
		{
			CollectStruct(Subobject->GetClass(), Subobject, Class->GetName() + TEXT(".") + Subobject->GetName(), Out);
		}
	}
	else
	{
		CollectStruct(Asset->GetClass(), Asset, Asset->GetName(), Out);
	}
	return Out;
}

// Returns null when loading fails. The base class is UObject, so success says nothing about the
// type; callers that need a certain class cast the result.
UObject* LoadContentFile(const FContentFile& File)
{
	if (File.bBlueprint)
	{
		// For a blueprint the result is the generated class itself, which CollectReferences
		// recognises by its cast to UClass.
		return StaticLoadClass(UObject::StaticClass(), nullptr, *File.ObjectPath);
	}
	return StaticLoadObject(UObject::StaticClass(), nullptr, *File.ObjectPath);
}

FString Utf8(const std::filesystem::path& Path)
{
	return FString(Path.string().c_str());
}

// Points the static asset loader at the project's content for the length of a test. That setting
// is shared by the whole process, so TearDown has to reset it, or later tests would load from this
// directory too.
class ContentStandInTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Must come before the first load, since object paths are resolved against this directory.
		FAssetLoader::SetContentDirOverride(Utf8(ContentRoot()));
		// Content names classes by path, which finds only built classes: build them all, as the engine does at start-up.
		OstrelReflection::ConstructAllCompiledInTypes();
	}

	void TearDown() override { FAssetLoader::SetContentDirOverride(FString()); }

	// Returns null for an asset that is missing or of another class, so callers test the result or
	// hand it to a helper that accepts null.
	template <typename T>
	static T* Load(const TCHAR* Path)
	{
		return LoadObject<T>(nullptr, Path);
	}

	// Every reference of every loadable content asset.
	static TArray<FReference> AllReferences()
	{
		// Duplicates are kept: an asset used by two properties appears twice, because each
		// property may expect a different class. Counts taken from this list are therefore numbers
		// of references, not of assets.
		TArray<FReference> References;
		for (const FContentFile& File : ListContentFiles())
		{
			// Maps are read through FMapDescription instead, and assets whose class does not exist
			// yet cannot be loaded.
			if (File.bMap || IsAheadOfTheGame(File.DeclaredClass))
			{
				continue;
			}
			// A file that fails to load is passed over here; EveryContentFileLoadsWithoutComplaint
			// is the test that reports it.
			if (UObject* Asset = LoadContentFile(File))
			{
				References.Append(CollectReferences(Asset));
			}
		}
		return References;
	}

	// Tells whether the parameter exists and discards its value. A null material counts as lacking
	// it, so a failed load shows up as a failed expectation rather than a crash.
	static bool HasScalar(const UMaterialInterface* Material, const TCHAR* Name)
	{
		float Value = 0.0f;
		return Material && Material->GetScalarParameterValue(FMaterialParameterInfo(Name), Value);
	}

	static bool HasVector(const UMaterialInterface* Material, const TCHAR* Name)
	{
		FLinearColor Value;
		return Material && Material->GetVectorParameterValue(FMaterialParameterInfo(Name), Value);
	}
};
} // namespace

TEST_F(ContentStandInTest, EveryContentFileLoadsWithoutComplaint)
{
	// Must exist before the first load, because the check at the end reads the log lines written
	// while the assets load.
	FLogCapture Capture;
	const std::vector<FContentFile> Files = ListContentFiles();
	// With no files the loops below would pass without checking anything.
	ASSERT_FALSE(Files.empty());
	for (const FContentFile& File : Files)
	{
		SCOPED_TRACE(File.File.string());
		ASSERT_FALSE(File.DeclaredClass.empty()) << "a content file names its class";
		if (File.bMap)
		{
			FMapDescription Map;
			FString Error;
			EXPECT_TRUE(FMapDescription::Load(File.ObjectPath, Map, Error)) << Error.ToUtf8();
			for (const FMapDescription::FActorEntry& Actor : Map.Actors)
			{
				// As the map loads them: a content path (a blueprint class) is loaded, a native class found by name.
				const UClass* Class = Actor.ClassPath.StartsWith(TEXT("/")) ? StaticLoadClass(AActor::StaticClass(), nullptr, *Actor.ClassPath)
																		   : FindClassByName(Actor.ClassPath);
				EXPECT_NE(Class, nullptr) << Actor.ClassPath.ToUtf8();
			}
			const FJson Settings = FJson::parse(Map.WorldSettingsJson.ToUtf8(), nullptr, false);
			// A map need not name a game mode; when it does, the class must derive from
			// AGameModeBase.
			if (Settings.is_object() && Settings.contains("DefaultGameMode"))
			{
				const FString Mode(Settings["DefaultGameMode"].get<std::string>().c_str());
				EXPECT_NE(StaticLoadClass(AGameModeBase::StaticClass(), nullptr, *Mode), nullptr) << Mode.ToUtf8();
			}
		}
		else if (!IsAheadOfTheGame(File.DeclaredClass))
		{
			EXPECT_NE(LoadContentFile(File), nullptr) << File.ObjectPath.ToUtf8();
		}
	}
	for (const FCapturedLogLine& Line : Capture.GetLines())
	{
		// More severe levels have lower numbers, so greater than Warning lets ordinary messages
		// through and fails on warnings and errors.
		EXPECT_GT(Line.Verbosity, ELogVerbosity::Warning) << Line.Message.ToUtf8();
	}
}

// Found through reflection, so a new property of a theme, a struct inside it or a blueprint's subobject is covered
// as soon as content fills it.
TEST_F(ContentStandInTest, EveryReferencedAssetLoadsAsTheClassItsPropertyHolds)
{
	const TArray<FReference> References = AllReferences();
	// Guards against a collector that finds little or nothing, which would let the loop below pass
	// with nothing to check.
	ASSERT_GT(References.Num(), 100);
	for (const FReference& Reference : References)
	{
		SCOPED_TRACE((Reference.Where + TEXT(" = ") + Reference.Path).ToUtf8());
		if (!Reference.Class)
		{
			// The property's class is not in the game yet: the stand-in must still be there, written for that class.
			const FString File = FAssetLoader::GetContentFileForPackage(FSoftObjectPath(Reference.Path).GetLongPackageName());
			ASSERT_FALSE(File.IsEmpty());
			std::ifstream Stream(File.ToUtf8());
			ASSERT_TRUE(Stream.good()) << "no stand-in file";
			const FJson Json = FJson::parse(Stream, nullptr, false);
			ASSERT_TRUE(Json.is_object());
			// Class is read first and ParentClass serves as the fallback for a blueprint. A file
			// with neither gives an empty name, which is not on the list, so the expectation
			// fails.
			EXPECT_TRUE(IsAheadOfTheGame(Json.value("Class", Json.value("ParentClass", std::string()))));
			continue;
		}
		if (Reference.bClassReference)
		{
			// The base class is enforced by the load itself. IsA would be the wrong question here,
			// because the loaded object is a UClass and not an instance of the class it describes.
			UClass* Loaded = StaticLoadClass(Reference.Class, nullptr, *Reference.Path);
			EXPECT_NE(Loaded, nullptr);
		}
		else
		{
			UObject* Loaded = StaticLoadObject(Reference.Class, nullptr, *Reference.Path);
			// Stops the test at the first missing asset, since the next line reads through the
			// pointer.
			ASSERT_NE(Loaded, nullptr);
			EXPECT_TRUE(Loaded->IsA(Reference.Class));
		}
	}
}

// A path in a content file that no loaded property holds was dropped on the way in; every one must name an asset.
TEST_F(ContentStandInTest, EveryPathWrittenInContentIsHeldAndLoads)
{
	// Holds the exact text of the held paths. A hard reference is recorded as package, dot and
	// object name, so content has to write its paths in that full form to match.
	std::set<std::string> Held;
	for (const FReference& Reference : AllReferences())
	{
		Held.insert(Reference.Path.ToUtf8());
	}
	// Matches a whole quoted string that starts with /Game/ or /Engine/; the first group is the
	// path without its quotes. Native class names under /Script/ are not matched.
	const std::regex ContentPath("\"(/(Game|Engine)/[^\"]+)\"");
	for (const FContentFile& File : ListContentFiles())
	{
		if (File.bMap || IsAheadOfTheGame(File.DeclaredClass))
		{
			continue;
		}
		for (std::sregex_iterator It(File.Text.begin(), File.Text.end(), ContentPath), End; It != End; ++It)
		{
			const std::string Path = (*It)[1].str();
			SCOPED_TRACE(File.File.string() + ": " + Path);
			// Only the holding is checked here. That a held path also loads is checked by
			// EveryReferencedAssetLoadsAsTheClassItsPropertyHolds, which goes through the same
			// references.
			EXPECT_TRUE(Held.count(Path) == 1) << "no property holds it";
		}
	}
}

namespace
{
// What the game and its automation checks load by path, as the class they load it as. A null class is a map.
struct FNamedAsset
{
	const TCHAR* Path;
	// A function rather than a class pointer, because the table is a global filled before SetUp
	// builds the classes. The class is looked up when the test runs.
	const UClass* (*Class)();
	// True when the path names a class that must derive from Class, false when it names an object
	// of that class.
	bool bClass;
};

// Gives the StaticClass functions of different types one signature, so that their addresses fit in
// the same table.
template <typename T>
const UClass* ClassOf()
{
	return T::StaticClass();
}

const FNamedAsset NamedAssets[] = {
	{TEXT("/Engine/BasicShapes/Cube.Cube"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Engine/BasicShapes/Plane.Plane"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Engine/EngineMaterials/WorldGridMaterial.WorldGridMaterial"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"), &ClassOf<AOstrelPlayer>, true},
	{TEXT("/Game/Blueprints/BP_OstrelGameMode.BP_OstrelGameMode_C"), &ClassOf<AOstrelGameMode>, true},
	{TEXT("/Game/Characters/Mannequins/Meshes/SKM_Manny_Simple.SKM_Manny_Simple"), &ClassOf<USkeletalMesh>, false},
	{TEXT("/Game/Development/LayoutAtmosphereV17/SM_PoolroomsLadder.SM_PoolroomsLadder"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Game/LevelPrototyping/Meshes/SM_Plane.SM_Plane"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Game/Materials/Level37/M_Poolrooms_ClearWater.M_Poolrooms_ClearWater"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Models/Level0/Plug-US.Plug-US"), &ClassOf<UStaticMesh>, false},
	{TEXT("/Game/Ostrel/DA_LevelRegistry.DA_LevelRegistry"), &ClassOf<UOstrelLevelRegistry>, false},
	{TEXT("/Game/Ostrel/Materials/M_Level0_CeilingHandoffV2.M_Level0_CeilingHandoffV2"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/Materials/M_Level0_DistantWallHeightFreshV3.M_Level0_DistantWallHeightFreshV3"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/Materials/M_LevelDistancePaletteV19.M_LevelDistancePaletteV19"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/Templates/DA_Template_ConnectedMaze.DA_Template_ConnectedMaze"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Templates/DA_Template_DeadEndMaze.DA_Template_DeadEndMaze"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Templates/DA_Template_LinearChase.DA_Template_LinearChase"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Templates/DA_Template_Poolrooms.DA_Template_Poolrooms"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"), &ClassOf<UOstrelLevelTheme>, false},
	{TEXT("/Game/Ostrel/UI/Hub/M_HubAmber.M_HubAmber"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/UI/Hub/M_HubAsphalt.M_HubAsphalt"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/UI/Hub/M_HubConcrete.M_HubConcrete"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/UI/Hub/M_HubMetal.M_HubMetal"), &ClassOf<UMaterialInterface>, false},
	{TEXT("/Game/Ostrel/UI/Hub/MenuCrossroads.MenuCrossroads"), &ClassOf<USoundBase>, false},
	{TEXT("/Game/Ostrel/UI/Hub/A_WorkerInspect.A_WorkerInspect"), &ClassOf<UAnimSequence>, false},
	{TEXT("/Game/Ostrel/UI/Hub/Actions/A_InspectKey.A_InspectKey"), &ClassOf<UAnimSequence>, false},
	{TEXT("/Game/Ostrel/UI/Hub/Actions/A_CheckSupplies.A_CheckSupplies"), &ClassOf<UAnimSequence>, false},
	{TEXT("/Game/_Game/Maps/Lvl_0_Lobby"), nullptr, false},
	{TEXT("/Game/_Game/Maps/MainMenu"), nullptr, false},
};
} // namespace

// Covers paths that code names itself and that may not occur in any content property. The final
// lookup passes LOAD_NoWarn because finding nothing is the expected result there.
TEST_F(ContentStandInTest, EveryAssetTheGameNamesLoadsAsItsClass)
{
	for (const FNamedAsset& Named : NamedAssets)
	{
		SCOPED_TRACE(FString(Named.Path).ToUtf8());
		if (!Named.Class)
		{
			FMapDescription Map;
			FString Error;
			EXPECT_TRUE(FMapDescription::Load(Named.Path, Map, Error)) << Error.ToUtf8();
			// A description can load and still be empty, so the actors are checked as well.
			EXPECT_FALSE(Map.Actors.IsEmpty()) << "somewhere to start";
			continue;
		}
		const UClass* Class = Named.Class();
		if (Named.bClass)
		{
			EXPECT_NE(StaticLoadClass(Class, nullptr, Named.Path), nullptr);
		}
		else
		{
			const UObject* Loaded = StaticLoadObject(Class, nullptr, Named.Path);
			ASSERT_NE(Loaded, nullptr);
			EXPECT_TRUE(Loaded->IsA(Class));
		}
	}
	// One check relies on a soft path that names nothing.
	EXPECT_EQ(StaticLoadObject(UObject::StaticClass(), nullptr,
				  TEXT("/Game/Ostrel/Tests/TemplateChooserMissingFixture.TemplateChooserMissingFixture"), nullptr, LOAD_NoWarn),
		nullptr);
}

TEST_F(ContentStandInTest, MeshesHaveTheSizesAndPivotsTheGameBuildsWith)
{
	struct FMeshCase
	{
		const TCHAR* Path;
		// Min and Max are the corners of the bounding box in centimetres, measured from the pivot.
		// They fix the size and the pivot together: placed at X 200, a box from -50 to 50 covers
		// 150 to 250, while one from 0 to 100 covers 200 to 300.
		FVector Min;
		FVector Max;
	};
	const FMeshCase Cases[] = {
		{TEXT("/Engine/BasicShapes/Cube.Cube"), FVector(-50, -50, -50), FVector(50, 50, 50)},
		// The same 100 cm cube with its pivot at a corner.
		{TEXT("/Game/LevelPrototyping/Meshes/SM_Cube.SM_Cube"), FVector(0, 0, 0), FVector(100, 100, 100)},
		{TEXT("/Engine/BasicShapes/Plane.Plane"), FVector(-50, -50, 0), FVector(50, 50, 0)},
		// The water plane is scaled by its bounds, so it must be flat with a real X and Y size.
		{TEXT("/Game/LevelPrototyping/Meshes/SM_Plane.SM_Plane"), FVector(-50, -50, 0), FVector(50, 50, 0)},
		// A socket plate whose back is its pivot and that faces +Y.
		{TEXT("/Game/Models/Level0/Plug-US.Plug-US"), FVector(-3.5, 0, -5.7), FVector(3.5, 1.2, 5.7)},
		// An open ladder standing on its pivot.
		{TEXT("/Game/Development/LayoutAtmosphereV17/SM_PoolroomsLadder.SM_PoolroomsLadder"), FVector(-30, -3, 0), FVector(30, 43, 180)},
		{TEXT("/Game/Ostrel/Meshes/Level94/SM_CastleGateway.SM_CastleGateway"), FVector(-150, -600, 0), FVector(150, 600, 1200)},
	};
	for (const FMeshCase& Case : Cases)
	{
		SCOPED_TRACE(FString(Case.Path).ToUtf8());
		const UStaticMesh* Mesh = Load<UStaticMesh>(Case.Path);
		ASSERT_NE(Mesh, nullptr);
		const FBox Box = Mesh->GetBoundingBox();
		// The small tolerance absorbs rounding in sizes such as 5.7, which have no exact binary
		// form.
		EXPECT_TRUE(Box.Min.Equals(Case.Min, 1e-4)) << Box.Min.ToString().ToUtf8();
		EXPECT_TRUE(Box.Max.Equals(Case.Max, 1e-4)) << Box.Max.ToString().ToUtf8();
		EXPECT_GT(Mesh->GetNumMaterialSlots(), 0);
	}

	// Collision never reaches outside what is drawn, in every mesh stand-in.
	for (const FContentFile& File : ListContentFiles())
	{
		if (File.DeclaredClass != "/Script/Engine.StaticMesh")
		{
			continue;
		}
		SCOPED_TRACE(File.File.string());
		const UStaticMesh* Mesh = Cast<UStaticMesh>(LoadContentFile(File));
		ASSERT_NE(Mesh, nullptr);
		// Collision flush with the surface is allowed, but IsInside does not count points on the
		// border. The margin of 0.001 cm lets a box equal to the bounds pass, and gives flat
		// meshes a thickness to be inside of.
		const FBox Bounds = Mesh->GetBoundingBox().ExpandBy(1e-3);
		ASSERT_FALSE(Mesh->GetSimpleCollisionBoxes().IsEmpty()) << "stand-ins say how they collide";
		for (const FStaticMeshCollisionBox& Box : Mesh->GetSimpleCollisionBoxes())
		{
			// The boxes are aligned with the axes, so if two opposite corners lie inside the
			// bounds, the rest of the box does too.
			EXPECT_TRUE(Bounds.IsInside(Box.Center - Box.HalfExtent) && Bounds.IsInside(Box.Center + Box.HalfExtent))
				<< Box.Center.ToString().ToUtf8();
		}
	}
}

TEST_F(ContentStandInTest, RoomMaterialsCarryTheParametersTheGameSets)
{
	// Named by what reads them: distant walls by height, the palette by tint, the ceiling hand-off by its blend.
	EXPECT_TRUE(HasScalar(Load<UMaterialInterface>(TEXT("/Game/Ostrel/Materials/M_Level0_DistantWallHeightFreshV3.M_Level0_DistantWallHeightFreshV3")), TEXT("FloorZ")));
	EXPECT_TRUE(HasScalar(Load<UMaterialInterface>(TEXT("/Game/Ostrel/Materials/M_Level0_DistantWallHeightFreshV3.M_Level0_DistantWallHeightFreshV3")), TEXT("WallHeight")));
	EXPECT_TRUE(HasVector(Load<UMaterialInterface>(TEXT("/Game/Ostrel/Materials/M_LevelDistancePaletteV19.M_LevelDistancePaletteV19")), TEXT("DistanceTint")));
	const UMaterialInterface* Handoff = Load<UMaterialInterface>(TEXT("/Game/Ostrel/Materials/M_Level0_CeilingHandoffV2.M_Level0_CeilingHandoffV2"));
	for (const TCHAR* Name : {TEXT("BlendStart"), TEXT("BlendEnd"), TEXT("RoomSize"), TEXT("DistantLightEnabled")})
	{
		EXPECT_TRUE(HasScalar(Handoff, Name)) << FString(Name).ToUtf8();
	}
	EXPECT_TRUE(HasVector(Handoff, TEXT("RoomOrigin")));

	// Every surface a room or the menu's hub is built from reads the floor height, wall height, distant light and
	// the room's origin.
	TArray<const UMaterialInterface*> Surfaces;
	for (const TCHAR* Path : {TEXT("/Game/Ostrel/UI/Hub/M_HubAmber.M_HubAmber"), TEXT("/Game/Ostrel/UI/Hub/M_HubAsphalt.M_HubAsphalt"),
			 TEXT("/Game/Ostrel/UI/Hub/M_HubConcrete.M_HubConcrete"), TEXT("/Game/Ostrel/UI/Hub/M_HubMetal.M_HubMetal")})
	{
		// A failed load is added as null on purpose; the loop over the surfaces then fails on it.
		Surfaces.Add(Load<UMaterialInterface>(Path));
	}
	for (const FReference& Reference : AllReferences())
	{
		static const TSet<FString> SurfaceProperties = {TEXT("WallMaterial"), TEXT("FloorMaterial"), TEXT("CeilingMaterial"),
			TEXT("DistantIndoorMaterial"), TEXT("DistantIndoorFloorMaterial"), TEXT("DistantIndoorCeilingMaterial"),
			TEXT("DistantMazeWallMaterial")};
		// Selection goes by property name, so a new surface property has to be added to the set
		// above to be checked. A material shared by several themes is added once for each use.
		if (SurfaceProperties.Contains(Reference.PropertyName))
		{
			Surfaces.Add(Cast<UMaterialInterface>(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, *Reference.Path)));
		}
	}
	// The four hub materials alone cannot reach this number, so the search through the themes must
	// have found surfaces too.
	ASSERT_GT(Surfaces.Num(), 20);
	for (const UMaterialInterface* Surface : Surfaces)
	{
		ASSERT_NE(Surface, nullptr);
		SCOPED_TRACE(Surface->GetPathName().ToUtf8());
		for (const TCHAR* Name : {TEXT("FloorZ"), TEXT("WallHeight"), TEXT("DistantLightEnabled")})
		{
			EXPECT_TRUE(HasScalar(Surface, Name)) << FString(Name).ToUtf8();
		}
		EXPECT_TRUE(HasVector(Surface, TEXT("RoomOrigin")));
		EXPECT_TRUE(HasVector(Surface, TEXT("BaseColor")));
	}

	// Each level has walls of its own colour.
	const TCHAR* Levels[] = {TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"),
		TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"), TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun"),
		TEXT("/Game/Ostrel/Templates/DA_Template_Hub.DA_Template_Hub"),
		TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain")};
	// Each new colour is compared with those already stored, so the six levels are compared in all
	// 15 pairs.
	TArray<FLinearColor> Colours;
	for (const TCHAR* Path : Levels)
	{
		const UOstrelLevelTheme* Theme = Load<UOstrelLevelTheme>(Path);
		ASSERT_NE(Theme, nullptr);
		// An outdoor theme is judged by its terrain material in place of its walls. Both are soft
		// references, so they have to be loaded before use.
		const UMaterialInterface* Wall = Theme->bOutdoorLevel ? Theme->TerrainMaterial.LoadSynchronous() : Theme->WallMaterial.LoadSynchronous();
		ASSERT_NE(Wall, nullptr) << FString(Path).ToUtf8();
		FLinearColor Colour;
		ASSERT_TRUE(Wall->GetVectorParameterValue(FMaterialParameterInfo(TEXT("BaseColor")), Colour));
		for (const FLinearColor& Other : Colours)
		{
			// Equals holds when all channels are within 0.05. Colours that differ by 0.03 in every
			// channel count as the same; a difference of 0.1 in red alone is enough to tell them
			// apart.
			EXPECT_FALSE(Colour.Equals(Other, 0.05f)) << FString(Path).ToUtf8();
		}
		Colours.Add(Colour);
	}
}

TEST_F(ContentStandInTest, SoundsAreAudibleAndBedsOfSoundLoop)
{
	// Every sound stand-in holds real, non-silent samples for its whole duration.
	int32 Sounds = 0;
	for (const FContentFile& File : ListContentFiles())
	{
		if (File.DeclaredClass != "/Script/Engine.SoundWave")
		{
			continue;
		}
		SCOPED_TRACE(File.File.string());
		const USoundWave* Sound = Cast<USoundWave>(LoadContentFile(File));
		ASSERT_NE(Sound, nullptr);
		++Sounds;
		EXPECT_GT(Sound->GetDuration(), 0.0f);
		EXPECT_LE(Sound->GetDuration(), 10.0f) << "stand-ins stay small";
		// Rounded to the nearest frame because the duration is a float and the product may land
		// just beside a whole number. A stereo sound of 1.5 s at 22050 Hz has 33075 frames and so
		// needs 66150 samples.
		const int32 Frames = static_cast<int32>(std::lround(static_cast<double>(Sound->GetDuration()) * Sound->SampleRate));
		EXPECT_EQ(Sound->GetPCMData().Num(), Frames * Sound->NumChannels);
		int32 Peak = 0;
		for (const int16 Sample : Sound->GetPCMData())
		{
			// Widened to 32 bits first, where the absolute value of -32768 fits.
			Peak = FMath::Max(Peak, std::abs(static_cast<int32>(Sample)));
		}
		// Samples reach up to 32767, so this asks for a peak of about 3 percent of full scale.
		EXPECT_GT(Peak, 1000) << "audible";
	}
	EXPECT_GT(Sounds, 30);

	// Ambience, music and the horde play until stopped; steps, doors and arrivals play once.
	const TSet<FString> Beds = {TEXT("AmbientSound"), TEXT("AmbientSoundVariants"), TEXT("BackgroundMusicList"), TEXT("WaterAmbienceSound"),
		TEXT("HordeSound")};
	const TSet<FString> OneShots = {TEXT("FloorFootstepSound"), TEXT("WaterFootstepSound"), TEXT("WaterFootstepVariants"),
		TEXT("WaterSplashSound"), TEXT("ShallowWaterSplashSound"), TEXT("LevelEntrySound"), TEXT("EnterSound"), TEXT("ArrivalSound"),
		TEXT("LockedSound"), TEXT("BlackoutStartSound"), TEXT("BlackoutEndSound"), TEXT("DefaultTransitionEnterSound"),
		TEXT("DefaultTransitionArrivalSound"), TEXT("TransitionSpawnHintSound")};
	int32 Checked = 0;
	for (const FReference& Reference : AllReferences())
	{
		// Serves as both filter and expected value: a property in Beds must hold a looping sound,
		// one in OneShots a sound that ends, and one in neither set is skipped.
		const bool bBed = Beds.Contains(Reference.PropertyName);
		if (!bBed && !OneShots.Contains(Reference.PropertyName))
		{
			continue;
		}
		SCOPED_TRACE((Reference.Where + TEXT(" = ") + Reference.Path).ToUtf8());
		const USoundBase* Sound = Cast<USoundBase>(StaticLoadObject(USoundBase::StaticClass(), nullptr, *Reference.Path));
		ASSERT_NE(Sound, nullptr);
		EXPECT_EQ(Sound->IsLooping(), bBed);
		++Checked;
	}
	// Counts references, so one sound used by several themes adds several. Without this bound,
	// renamed properties would empty the check unnoticed.
	EXPECT_GT(Checked, 50);
	// Checked by its path because the loop above reaches only sounds held by the listed
	// properties.
	const USoundBase* Score = Load<USoundBase>(TEXT("/Game/Ostrel/UI/Hub/MenuCrossroads.MenuCrossroads"));
	ASSERT_NE(Score, nullptr);
	EXPECT_TRUE(Score->IsLooping()) << "the menu's music";
}

TEST_F(ContentStandInTest, ParticleSystemsExposeTheUserParametersOfTheirEmitters)
{
	struct FParameter
	{
		// Written without the User. prefix, which the lookup below adds: SpawnRate is searched for
		// as User.SpawnRate. The later lookup of SpriteSize leaves the prefix out, so
		// FindUserParameter has to accept both forms.
		const TCHAR* Name;
		ENiagaraUserParameterType Type;
	};
	const FParameter Common[] = {{TEXT("DustColor"), ENiagaraUserParameterType::LinearColor},
		{TEXT("SpawnRate"), ENiagaraUserParameterType::Float}, {TEXT("SpawnRadius"), ENiagaraUserParameterType::Float},
		{TEXT("ParticleSize"), ENiagaraUserParameterType::Float}};
	for (const TCHAR* Path : {TEXT("/Game/Ostrel/FX/NS_Dust.NS_Dust"), TEXT("/Game/Ostrel/FX/NS_Pollen.NS_Pollen")})
	{
		SCOPED_TRACE(FString(Path).ToUtf8());
		const UNiagaraSystem* System = Load<UNiagaraSystem>(Path);
		ASSERT_NE(System, nullptr);
		for (const FParameter& Parameter : Common)
		{
			const FNiagaraUserParameter* Found = System->FindUserParameter(FName(FString(TEXT("User.")) + Parameter.Name));
			ASSERT_NE(Found, nullptr) << FString(Parameter.Name).ToUtf8();
			// The type is compared as well as the name, so a SpawnRate declared as a colour would
			// fail.
			EXPECT_EQ(Found->Type, Parameter.Type) << FString(Parameter.Name).ToUtf8();
		}
	}
	// Dust sprites are sized separately from the particles.
	const FNiagaraUserParameter* Sprite = Load<UNiagaraSystem>(TEXT("/Game/Ostrel/FX/NS_Dust.NS_Dust"))->FindUserParameter(TEXT("SpriteSize"));
	ASSERT_NE(Sprite, nullptr);
	EXPECT_EQ(Sprite->Type, ENiagaraUserParameterType::Vec2);
}

TEST_F(ContentStandInTest, TheSurvivorBlueprintStandsOnItsCapsuleWithItsOwnSkeleton)
{
	UClass* PlayerClass = StaticLoadClass(AOstrelPlayer::StaticClass(), nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	ASSERT_NE(PlayerClass, nullptr);
	// The values are read from the class's default object, so no world or spawned pawn is needed.
	const AOstrelPlayer* Player = PlayerClass->GetDefaultObject<AOstrelPlayer>();
	// Placed or spawned, a survivor waits for its player; it never takes player zero, stray input or an AI.
	EXPECT_EQ(Player->AutoPossessPlayer, EAutoReceiveInput::Disabled);
	EXPECT_EQ(Player->AutoReceiveInput, EAutoReceiveInput::Disabled);
	EXPECT_EQ(Player->AutoPossessAI, EAutoPossessAI::Disabled);

	const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
	const USkeletalMeshComponent* Body = Player->GetMesh();
	ASSERT_TRUE(Capsule && Body);
	// The unscaled sizes are compared so that a scale on the component cannot hide a wrong radius
	// or height.
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleRadius(), 34.0f);
	EXPECT_FLOAT_EQ(Capsule->GetUnscaledCapsuleHalfHeight(), 96.0f);
	// Feet 1 cm under the capsule's floor, facing the pawn's forward.
	EXPECT_NEAR(Body->GetRelativeLocation().Z, -Capsule->GetUnscaledCapsuleHalfHeight() - 1.0, 1e-4);
	// With a half height of 96 the mesh sits at Z -97. A yaw of -90 turns a body modelled to face
	// +Y towards +X, which is forward for a pawn.
	EXPECT_NEAR(Body->GetRelativeRotation().Yaw, -90.0, 1e-4);
	EXPECT_NEAR(Body->GetRelativeRotation().Pitch, 0.0, 1e-4);

	const USkeletalMesh* Survivor = Body->GetSkeletalMeshAsset();
	ASSERT_NE(Survivor, nullptr);
	for (const TCHAR* Bone : {TEXT("Head"), TEXT("Neck"), TEXT("RightArm")})
	{
		EXPECT_NE(Survivor->GetBoneIndex(Bone), INDEX_NONE) << FString(Bone).ToUtf8();
	}
	for (const TCHAR* Socket : {TEXT("righthand"), TEXT("lefthand")})
	{
		const FSkeletalMeshSocketInfo* Found = Survivor->FindSocket(Socket);
		ASSERT_NE(Found, nullptr) << FString(Socket).ToUtf8();
		// A socket stores its bone by name, so it can be found and still point at a bone the mesh
		// lacks.
		EXPECT_NE(Survivor->GetBoneIndex(Found->BoneName), INDEX_NONE) << "a socket sits on a bone of the mesh";
	}
	// Every bone's parent comes before it, so the whole skeleton resolves.
	for (int32 Index = 1; Index < Survivor->GetNumBones(); ++Index)
	{
		// The loop starts at 1 because bone 0 is the root, which has no parent.
		EXPECT_NE(Survivor->GetParentIndex(Index), INDEX_NONE) << Index;
	}

	// The engine mannequin stands for a foreign skeleton: a whole body, but without the survivor's bones and sockets.
	const USkeletalMesh* Mannequin = Load<USkeletalMesh>(TEXT("/Game/Characters/Mannequins/Meshes/SKM_Manny_Simple.SKM_Manny_Simple"));
	ASSERT_NE(Mannequin, nullptr);
	EXPECT_GT(Mannequin->GetNumBones(), 10);
	for (const TCHAR* Bone : {TEXT("Hips"), TEXT("RightArm"), TEXT("LeftArm"), TEXT("Neck")})
	{
		// If one of these names existed here, the mannequin could no longer stand for a body on
		// which lookups of survivor bones come back empty.
		EXPECT_EQ(Mannequin->GetBoneIndex(Bone), INDEX_NONE) << FString(Bone).ToUtf8();
	}
	EXPECT_EQ(Mannequin->FindSocket(TEXT("righthand")), nullptr);

	// The survivor's clips and its first-person copy share the body's skeleton; the mannequin's is another.
	ASSERT_NE(Survivor->GetSkeleton(), nullptr);
	// Skeletons are compared as objects, not by their bones. The check before this one rules out
	// null, so the equalities below cannot pass by comparing null with null.
	EXPECT_NE(Mannequin->GetSkeleton(), Survivor->GetSkeleton());
	// The clips and the first-person mesh are read through these pointers below, so a missing one
	// has to end the test here.
	ASSERT_TRUE(Player->SurvivorWalkAnimation && Player->SurvivorIdleAnimation && Player->SurvivorFirstPersonMesh);
	EXPECT_EQ(Player->SurvivorWalkAnimation->GetSkeleton(), Survivor->GetSkeleton());
	EXPECT_EQ(Player->SurvivorIdleAnimation->GetSkeleton(), Survivor->GetSkeleton());
	EXPECT_GT(Player->SurvivorWalkAnimation->GetPlayLength(), 0.0f);
	EXPECT_GT(Player->SurvivorIdleAnimation->GetPlayLength(), 0.0f);
	EXPECT_EQ(Player->SurvivorFirstPersonMesh->GetSkeleton(), Survivor->GetSkeleton());
}

TEST_F(ContentStandInTest, TheAuthoredGameModeSpawnsTheSurvivorBlueprint)
{
	UClass* ModeClass = StaticLoadClass(AOstrelGameMode::StaticClass(), nullptr, TEXT("/Game/Blueprints/BP_OstrelGameMode.BP_OstrelGameMode_C"));
	UClass* PlayerClass = StaticLoadClass(AOstrelPlayer::StaticClass(), nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
	ASSERT_TRUE(ModeClass && PlayerClass);
	const AOstrelGameMode* Mode = ModeClass->GetDefaultObject<AOstrelGameMode>();
	// The mode's pawn class must be the very class object that loading the player's path returns;
	// the native AOstrelPlayer would fail, although the blueprint derives from it.
	EXPECT_EQ(Mode->DefaultPawnClass.Get(), PlayerClass);
	// The exact native controller is required, so a blueprint derived from it would fail too.
	EXPECT_EQ(Mode->PlayerControllerClass.Get(), AOstrelPlayerController::StaticClass());
}
