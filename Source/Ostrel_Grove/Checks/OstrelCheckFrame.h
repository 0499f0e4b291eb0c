#pragma once

// What every automation check of the game shares: its flags, the tolerance of its number expectations, its private
// worlds, the content it loads by path, its generator set-ups and its private storage under the saved folder.
// A check is declared with IMPLEMENT_SIMPLE_AUTOMATION_TEST and one of the flag sets below; the framework lists it
// under its dotted name ("Ostrel.Foundation.<Stem>") with its declaring file and line.

#include "Automation/AutomationTest.h"
#include "Core/String.h"
#include "CoreUObject/UObjectGlobals.h"

class AActor;
class AOstrelLevelGenerator;
class UClass;
class UOstrelLevelTheme;
class UStaticMesh;
class UWorld;
struct FWorldContext;

namespace OstrelChecks
{
// Every game check carries the engine filter and exactly one context: the check tool (editor), a game client or a
// dedicated server.
inline constexpr EAutomationTestFlags EditorCheckFlags = EAutomationTestFlags::EditorContext | EAutomationTestFlags::EngineFilter;
inline constexpr EAutomationTestFlags ClientCheckFlags = EAutomationTestFlags::ClientContext | EAutomationTestFlags::EngineFilter;
inline constexpr EAutomationTestFlags ServerCheckFlags = EAutomationTestFlags::ServerContext | EAutomationTestFlags::EngineFilter;

// The tolerance of the foundation checks' number and vector expectations.
inline constexpr float Tolerance = 0.0001f;

// The engine's basic cube, the stand-in for every floor, wall, ceiling, door, decoration and item mesh a transient
// theme needs.
inline constexpr const TCHAR* CubeMeshPath = TEXT("/Engine/BasicShapes/Cube.Cube");

// A world of the game type that the engine is not told about, optionally with an engine world context of its own.
// It is destroyed, with its context, by Destroy or at the end of the scope, so every path out of a check body ends
// it; Release leaves it standing for the one check that must.
class FCheckWorld
{
public:
	explicit FCheckWorld(bool bWithWorldContext);
	~FCheckWorld();
	FCheckWorld(const FCheckWorld&) = delete;
	FCheckWorld& operator=(const FCheckWorld&) = delete;

	UWorld* Get() const { return World; }
	UWorld* operator->() const { return World; }
	explicit operator bool() const { return World != nullptr; }
	FWorldContext* GetWorldContext() const { return WorldContext; }

	// Spawns an actor of the class at the origin with default parameters.
	template <typename ActorType>
	ActorType* Spawn() const
	{
		return Cast<ActorType>(SpawnActorOfClass(ActorType::StaticClass()));
	}

	// Destroys the world and removes its context; nothing once done.
	void Destroy();
	// Forgets the world without destroying it.
	void Release();

private:
	AActor* SpawnActorOfClass(UClass* Class) const;

	UWorld* World = nullptr;
	FWorldContext* WorldContext = nullptr;
};

// Whether two lists hold the same objects in the same order.
template <typename ObjectType>
bool SameObjects(const TArray<TObjectPtr<ObjectType>>& A, const TArray<TObjectPtr<ObjectType>>& B)
{
	if (A.Num() != B.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < A.Num(); ++Index)
	{
		if (A[Index].Get() != B[Index].Get())
		{
			return false;
		}
	}
	return true;
}

// An authored asset loaded synchronously from its content path ("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"); null
// when it does not load as that class.
template <typename AssetType>
AssetType* LoadAsset(const TCHAR* Path)
{
	return LoadObject<AssetType>(nullptr, Path);
}
UOstrelLevelTheme* LoadTheme(const TCHAR* Path);
UStaticMesh* LoadCubeMesh();

// A new theme in the transient package whose fields keep their defaults.
UOstrelLevelTheme* NewTransientTheme(const TCHAR* BaseName);
// A transient copy of a loaded theme, for a check that must change it: the loaded asset itself is never changed.
UOstrelLevelTheme* DuplicateTheme(const UOstrelLevelTheme& Source);
// Gives a transient theme the cube as floor, wall and ceiling mesh.
void UseCubeMeshes(UOstrelLevelTheme& Theme);

// A generator spawned at the origin with the theme as its current theme.
AOstrelLevelGenerator* SpawnGenerator(const FCheckWorld& World, UOstrelLevelTheme* Theme);
// Gives the generator a world seed, sets its two generation seeds (the world part of every cell seed and its random
// stream) to it and places the start cell, around which walls are cleared.
void SeedGenerator(AOstrelLevelGenerator& Generator, int32 Seed, int32 StartGridX, int32 StartGridY);

// A private folder "<saved>/<Subfolder>/<32 hexadecimal digits>" for a check's own store records; it deletes every
// file in it and itself at the end of the scope.
class FCheckStorage
{
public:
	explicit FCheckStorage(const TCHAR* Subfolder);
	~FCheckStorage();
	FCheckStorage(const FCheckStorage&) = delete;
	FCheckStorage& operator=(const FCheckStorage&) = delete;

	const FString& GetDirectory() const { return Directory; }
	bool IsReady() const { return bReady; }

private:
	FString Directory;
	bool bReady = false;
};

// "<saved>/<Subfolder>/<File>": a report a check leaves for people (overwritten by every run, never read by the game)
// or a file of its own; the folder tree is created first.
FString MakeSavedFilePath(const TCHAR* Subfolder, const FString& File);
} // namespace OstrelChecks
