#pragma once

#include "Core/Array.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String.h"

class AActor;
class UWorld;
struct FTransform;

// A map as its content file describes it (Content/<path>.json for "/Game/<path>"):
//
//   {
//     "Class": "/Script/Engine.World",
//     "WorldSettings": { "DefaultGameMode": "/Script/Ostrel_Grove.OstrelGameMode" },
//     "Actors": [
//       { "Class": "/Script/Engine.PlayerStart", "Name": "PlayerStart_0",
//         "Location": [0, 0, 100], "Rotation": [0, 90, 0], "Scale": [1, 1, 1],
//         "Properties": { "PlayerStartTag": "Lobby" } }
//     ]
//   }
//
// "WorldSettings" and each actor's "Properties" set reflected properties by their exact names; "Rotation" is
// pitch, yaw, roll in degrees. Everything but "Class" is optional.
struct FMapDescription
{
	struct FActorEntry
	{
		FString ClassPath;
		FString Name;
		FVector Location = FVector::ZeroVector;
		FRotator Rotation = FRotator::ZeroRotator;
		FVector Scale = FVector::OneVector;
		// The "Properties" object as JSON text; empty for none.
		FString PropertiesJson;
	};

	// The long package name ("/Game/_Game/Maps/MainMenu").
	FString PackageName;
	FString SourceFile;
	FString WorldSettingsJson;
	TArray<FActorEntry> Actors;

	// The long package name of a map reference: "/Game/X/Map.Map" and "/Game/X/Map" both give "/Game/X/Map".
	static FString ToPackageName(const FString& MapPath);

	// Reads the description of a map; false with OutError when the file is missing or is not a map description.
	static bool Load(const FString& MapPath, FMapDescription& OutMap, FString& OutError);
	// Reads a description from JSON text (SourceName names it in errors).
	static bool Parse(const FString& JsonText, const FString& SourceName, FMapDescription& OutMap, FString& OutError);

	// Sets the world settings and spawns the actors into a new world. An actor whose class cannot be found or
	// spawned is skipped with a warning; the rest of the map still loads. Returns how many actors were spawned.
	int32 SpawnInto(UWorld* World) const;
	// Spawns only the actors, each placed by its map transform within InstanceTransform (a level instance), and
	// appends them to OutActors when given. Returns how many actors were spawned.
	int32 SpawnActors(UWorld* World, const FTransform& InstanceTransform, TArray<AActor*>* OutActors = nullptr) const;
};
