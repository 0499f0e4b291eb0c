/*
 * Turns a map's JSON file into an FMapDescription and spawns actors from it. Load resolves the
 * path and reads the text, and Parse checks it and fills the entries without touching a world.
 * SpawnInto applies the world settings and then calls SpawnActors, which level instances can also
 * call directly with their own transform. Errors in the text reject the whole map, whereas a class
 * that cannot be found or spawned costs only its own actor.
 */
#include "Engine/World/MapDescription.h"

#include "Core/FileHelper.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/JsonPropertyImport.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldSettings.h"

namespace
{
constexpr const TCHAR* WorldClassPath = TEXT("/Script/Engine.World");

// Nested objects are kept as text until an object exists to receive them. A failed write gives an
// empty string, which the spawning code treats as nothing to apply.
FString ToJsonText(const TSharedPtr<FJsonObject>& Object)
{
	FString Text;
	const auto Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text);
	return FJsonSerializer::Serialize(Object, Writer) ? Text : FString();
}

// Three numbers, or false (leaving Out unchanged) for anything else.
bool ReadTriple(const FJsonObject& Object, const TCHAR* Field, double& OutA, double& OutB, double& OutC, FString& OutError)
{
	// An absent field counts as success and leaves the outputs alone, so an entry keeps its
	// defaults, such as a scale of 1, 1, 1.
	if (!Object.HasField(Field))
	{
		return true;
	}
	const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
	// Values are gathered here first, so a bad third number cannot leave the outputs half written.
	double Parts[3] = {0.0, 0.0, 0.0};
	bool bValid = Object.TryGetArrayField(Field, Values) && Values->Num() == 3;
	for (int32 Index = 0; bValid && Index < 3; ++Index)
	{
		bValid = (*Values)[Index] && (*Values)[Index]->TryGetNumber(Parts[Index]) && FMath::IsFinite(Parts[Index]);
	}
	if (!bValid)
	{
		OutError = FString::Printf(TEXT("\"%s\" must be an array of three numbers"), Field);
		return false;
	}
	OutA = Parts[0];
	OutB = Parts[1];
	OutC = Parts[2];
	return true;
}

bool ParseActor(const FJsonObject& Object, FMapDescription::FActorEntry& OutActor, FString& OutError)
{
	if (!Object.TryGetStringField(TEXT("Class"), OutActor.ClassPath) || OutActor.ClassPath.IsEmpty())
	{
		OutError = TEXT("an actor has no \"Class\"");
		return false;
	}
	// The name is optional, so the result is not checked; without one, Name stays empty.
	Object.TryGetStringField(TEXT("Name"), OutActor.Name);
	FRotator& Rotation = OutActor.Rotation;
	if (!ReadTriple(Object, TEXT("Location"), OutActor.Location.X, OutActor.Location.Y, OutActor.Location.Z, OutError) ||
		!ReadTriple(Object, TEXT("Rotation"), Rotation.Pitch, Rotation.Yaw, Rotation.Roll, OutError) ||
		!ReadTriple(Object, TEXT("Scale"), OutActor.Scale.X, OutActor.Scale.Y, OutActor.Scale.Z, OutError))
	{
		return false;
	}
	const TSharedPtr<FJsonObject>* Properties = nullptr;
	if (Object.TryGetObjectField(TEXT("Properties"), Properties))
	{
		OutActor.PropertiesJson = ToJsonText(*Properties);
	}
	return true;
}

UClass* FindActorClass(const FString& ClassPath)
{
	// A leading slash marks a full path, which may be loaded; anything else is looked up as a bare
	// class name. Both routes accept only classes derived from AActor.
	if (ClassPath.StartsWith(TEXT("/")))
	{
		return StaticLoadClass(AActor::StaticClass(), nullptr, *ClassPath);
	}
	UClass* Class = FindClassByName(ClassPath);
	return Class && Class->IsChildOf(AActor::StaticClass()) ? Class : nullptr;
}
} // namespace

FString FMapDescription::ToPackageName(const FString& MapPath)
{
	FString PackageName = MapPath.TrimStartAndEnd();
	int32 Dot = INDEX_NONE;
	// Cuts at the first dot: " /Game/X/Map.Map " is trimmed and becomes "/Game/X/Map". A path
	// without a dot is only trimmed.
	if (PackageName.FindChar(u'.', Dot))
	{
		PackageName = PackageName.Left(Dot);
	}
	return PackageName;
}

bool FMapDescription::Load(const FString& MapPath, FMapDescription& OutMap, FString& OutError)
{
	const FString PackageName = ToPackageName(MapPath);
	const FString Filename = FAssetLoader::GetContentFileForPackage(PackageName);
	if (Filename.IsEmpty())
	{
		OutError = FString::Printf(TEXT("'%s' is not a map path under /Game or /Engine"), *MapPath);
		return false;
	}
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *Filename))
	{
		OutError = FString::Printf(TEXT("the map %s has no content file %s"), *PackageName, *Filename);
		return false;
	}
	if (!Parse(Text, Filename, OutMap, OutError))
	{
		return false;
	}
	// Must follow Parse, which replaces the whole of OutMap and would wipe a name set earlier.
	OutMap.PackageName = PackageName;
	return true;
}

bool FMapDescription::Parse(const FString& JsonText, const FString& SourceName, FMapDescription& OutMap, FString& OutError)
{
	TSharedPtr<FJsonObject> Root;
	const auto Reader = TJsonReaderFactory<TCHAR>::Create(JsonText);
	if (!FJsonSerializer::Deserialize(Reader, Root) || !Root)
	{
		OutError = FString::Printf(TEXT("%s is not a JSON object: %s"), *SourceName, *Reader->GetErrorMessage());
		return false;
	}
	FString ClassPath;
	if (!Root->TryGetStringField(TEXT("Class"), ClassPath) || ClassPath != WorldClassPath)
	{
		OutError = FString::Printf(TEXT("%s does not describe a map (its \"Class\" is not %s)"), *SourceName, WorldClassPath);
		return false;
	}
	// Built locally and copied out at the end, so a failed parse leaves the caller's OutMap as it
	// was.
	FMapDescription Map;
	Map.SourceFile = SourceName;
	const TSharedPtr<FJsonObject>* WorldSettings = nullptr;
	if (Root->TryGetObjectField(TEXT("WorldSettings"), WorldSettings))
	{
		Map.WorldSettingsJson = ToJsonText(*WorldSettings);
	}
	const TArray<TSharedPtr<FJsonValue>>* Actors = nullptr;
	// A missing "Actors" is allowed and leaves the pointer null, which the loop condition below
	// tests; a field of another type is an error.
	if (Root->HasField(TEXT("Actors")) && !Root->TryGetArrayField(TEXT("Actors"), Actors))
	{
		OutError = FString::Printf(TEXT("%s: \"Actors\" must be an array"), *SourceName);
		return false;
	}
	for (int32 Index = 0; Actors && Index < Actors->Num(); ++Index)
	{
		const TSharedPtr<FJsonObject>* ActorObject = nullptr;
		FActorEntry Entry;
		FString Error;
		if (!(*Actors)[Index] || !(*Actors)[Index]->TryGetObject(ActorObject) || !ParseActor(**ActorObject, Entry, Error))
		{
			// ParseActor sets Error whenever it fails, so an empty one means the element was not
			// an object. Index counts from zero: a fault in the second entry is reported as actor
			// 1.
			OutError = FString::Printf(TEXT("%s: actor %d: %s"), *SourceName, Index, Error.IsEmpty() ? TEXT("not an object") : *Error);
			return false;
		}
		Map.Actors.Add(Entry);
	}
	OutMap = Map;
	return true;
}

int32 FMapDescription::SpawnInto(UWorld* World) const
{
	if (!World)
	{
		return 0;
	}
	// Settings go in before the first spawn, so code that runs while actors are spawned already
	// finds the map's values.
	if (AWorldSettings* WorldSettings = World->GetWorldSettings(false, false); WorldSettings && !WorldSettingsJson.IsEmpty())
	{
		JsonPropertyImport::ApplyObjectJson(WorldSettings, WorldSettingsJson, SourceFile);
	}
	return SpawnActors(World, FTransform::Identity);
}

int32 FMapDescription::SpawnActors(UWorld* World, const FTransform& InstanceTransform, TArray<AActor*>* OutActors) const
{
	if (!World)
	{
		return 0;
	}
	int32 Spawned = 0;
	for (const FActorEntry& Entry : Actors)
	{
		UClass* Class = FindActorClass(Entry.ClassPath);
		if (!Class)
		{
			UE_LOG(LogTemp, Warning, TEXT("Map %s: the actor class %s was not found; the actor is skipped."), *SourceFile, *Entry.ClassPath);
			continue;
		}
		FActorSpawnParameters SpawnParameters;
		SpawnParameters.Name = Entry.Name.IsEmpty() ? FName() : FName(Entry.Name);
		SpawnParameters.NameMode = ESpawnActorNameMode::Requested;
		// Holds construction open until FinishSpawning below, leaving room to apply the entry's
		// properties in between.
		SpawnParameters.bDeferConstruction = true;
		// The entry's transform applies first, then the instance's. With unit scales, an actor at
		// (100, 0, 0) in an instance at (1000, 0, 0) turned by yaw 90 moves to (0, 100, 0) and
		// ends at (1000, 100, 0).
		const FTransform Transform = FTransform(Entry.Rotation, Entry.Location, Entry.Scale) * InstanceTransform;
		AActor* Actor = World->SpawnActor(Class, &Transform, SpawnParameters);
		if (!Actor)
		{
			UE_LOG(LogTemp, Warning, TEXT("Map %s: the actor %s of class %s could not be spawned."), *SourceFile, *Entry.Name,
				*Entry.ClassPath);
			continue;
		}
		// Placed actors take their map values before their construction finishes, as they would from a saved level.
		if (!Entry.PropertiesJson.IsEmpty())
		{
			JsonPropertyImport::ApplyObjectJson(Actor, Entry.PropertiesJson, SourceFile);
		}
		Actor->FinishSpawning(Transform, true);
		if (OutActors)
		{
			// Appends without clearing, so entries already in the caller's array stay.
			OutActors->Add(Actor);
		}
		// Reached only by actors that were finished: three entries, one with an unknown class,
		// give 2.
		++Spawned;
	}
	return Spawned;
}
