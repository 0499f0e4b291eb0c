/*
 * Places a map's actors in a running world and later removes them as a group.
 * LoadLevelInstanceBySoftObjectPtr reads the map, spawns its actors and records them weakly in
 * LoadedActors; both setters end in Unload, which destroys whatever is left of that list.
 */
#include "Engine/World/LevelStreamingDynamic.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/World/MapDescription.h"
#include "Engine/World/World.h"

void ULevelStreaming::SetShouldBeLoaded(bool bInShouldBeLoaded)
{
	// A pending removal outranks a load request: passing true then still stores false and runs
	// Unload, which finds an empty list if the level is already unloaded.
	bShouldBeLoaded = bInShouldBeLoaded && !bIsRequestingUnloadAndRemoval;
	if (!bShouldBeLoaded)
	{
		Unload();
	}
}

void ULevelStreaming::SetIsRequestingUnloadAndRemoval(bool bInIsRequestingUnloadAndRemoval)
{
	// Passing false only withdraws the request; bShouldBeLoaded stays false and destroyed actors
	// stay gone.
	bIsRequestingUnloadAndRemoval = bInIsRequestingUnloadAndRemoval;
	if (bIsRequestingUnloadAndRemoval)
	{
		bShouldBeLoaded = false;
		Unload();
	}
}

TArray<AActor*> ULevelStreaming::GetLoadedActors() const
{
	TArray<AActor*> Actors;
	for (const TWeakObjectPtr<AActor>& Actor : LoadedActors)
	{
		if (Actor.IsValid())
		{
			Actors.Add(Actor.Get());
		}
	}
	return Actors;
}

void ULevelStreaming::Unload()
{
	for (const TWeakObjectPtr<AActor>& Actor : LoadedActors)
	{
		// Actors may have been destroyed during play, or be on their way out, so both cases are
		// passed over.
		if (AActor* Loaded = Actor.Get(); Loaded && !Loaded->IsActorBeingDestroyed())
		{
			Loaded->Destroy();
		}
	}
	LoadedActors.Empty();
	bLoaded = false;
}

ULevelStreamingDynamic* ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level,
	const FVector& Location, const FRotator& Rotation, bool& bOutSuccess, const FString& OptionalLevelNameOverride,
	TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass, bool bLoadAsTempPackage)
{
	bOutSuccess = false;
	UWorld* World = UGameplayStatics::GetWorldFromContext(WorldContextObject);
	if (!World || Level.IsNull())
	{
		return nullptr;
	}
	FMapDescription Map;
	FString Error;
	if (!FMapDescription::Load(Level.ToString(), Map, Error))
	{
		UE_LOG(LogTemp, Warning, TEXT("Level instance not loaded: %s"), *Error);
		return nullptr;
	}
	UClass* StreamingClass = OptionalLevelStreamingClass.Get() ? OptionalLevelStreamingClass.Get() : ULevelStreamingDynamic::StaticClass();
	ULevelStreamingDynamic* Streaming = NewObject<ULevelStreamingDynamic>(World, StreamingClass);
	if (!Streaming)
	{
		return nullptr;
	}
	Streaming->WorldAssetPackageName = Map.PackageName;
	Streaming->LevelTransform = FTransform(Rotation, Location);
	TArray<AActor*> Actors;
	// SpawnActors rather than SpawnInto, so the map's world settings do not overwrite those of the
	// running world. The returned count is not used: a map whose entries were all skipped still
	// counts as loaded.
	Map.SpawnActors(World, Streaming->LevelTransform, &Actors);
	for (AActor* Actor : Actors)
	{
		Streaming->LoadedActors.Add(Actor);
	}
	Streaming->bShouldBeLoaded = true;
	Streaming->bLoaded = true;
	bOutSuccess = true;
	return Streaming;
}
