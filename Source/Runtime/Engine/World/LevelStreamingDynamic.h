#pragma once

#include "Core/Array.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"

#include "LevelStreamingDynamic.generated.h"

class AActor;
class UWorld;

// A map placed into a running world beside its persistent level. Maps here load at once (their content files are
// small), so a streaming level is loaded from the moment it is made until it is told to unload, which destroys the
// actors it brought.
UCLASS()
class ULevelStreaming : public UObject
{
	GENERATED_BODY()

public:
	// Clearing it unloads the level now; setting it again does not bring the actors back.
	void SetShouldBeLoaded(bool bInShouldBeLoaded);
	bool ShouldBeLoaded() const { return bShouldBeLoaded; }
	// The level is to leave its world once unloaded; a removed level is never loaded again.
	void SetIsRequestingUnloadAndRemoval(bool bInIsRequestingUnloadAndRemoval);
	bool GetIsRequestingUnloadAndRemoval() const { return bIsRequestingUnloadAndRemoval; }
	bool IsLevelLoaded() const { return bLoaded; }
	// The long package name of the map ("/Game/Maps/Room").
	const FString& GetWorldAssetPackageName() const { return WorldAssetPackageName; }
	const FTransform& GetLevelTransform() const { return LevelTransform; }
	// The actors the level brought that still exist.
	TArray<AActor*> GetLoadedActors() const;

protected:
	void Unload();

	FString WorldAssetPackageName;
	FTransform LevelTransform;
	TArray<TWeakObjectPtr<AActor>> LoadedActors;
	bool bShouldBeLoaded = false;
	bool bLoaded = false;
	bool bIsRequestingUnloadAndRemoval = false;
};

// A level instance: a map placed at a location and rotation, as many times as wanted.
UCLASS()
class ULevelStreamingDynamic : public ULevelStreaming
{
	GENERATED_BODY()

public:
	// Places the map that Level names into the context object's world at Location and Rotation. bOutSuccess is false
	// (and the result null) without a world, for an unset or unreadable map; a bad actor entry only skips that actor.
	// The level-name override and temporary-package flag only name the level in the engine and change nothing here.
	static ULevelStreamingDynamic* LoadLevelInstanceBySoftObjectPtr(UObject* WorldContextObject, const TSoftObjectPtr<UWorld>& Level,
		const FVector& Location, const FRotator& Rotation, bool& bOutSuccess, const FString& OptionalLevelNameOverride = FString(),
		TSubclassOf<ULevelStreamingDynamic> OptionalLevelStreamingClass = nullptr, bool bLoadAsTempPackage = false);
};
