/*
 * Builds and tears down what the checks run on: worlds, themes, generators and folders on disk. A
 * check creates a world, spawns a generator into it with a loaded, new or copied theme, and then
 * seeds it. Worlds and storage folders clean up in their destructors, so a check may return early
 * at any point. Failed loads and spawns come back as null for the caller to test.
 */
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/FileManager.h"
#include "Core/Guid.h"
#include "Core/Paths.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

namespace OstrelChecks
{
FCheckWorld::FCheckWorld(bool bWithWorldContext)
{
	World = UWorld::CreateWorld(EWorldType::Game, false);
	// Without a global engine no context is created even when one is asked for, and
	// GetWorldContext stays null.
	if (World && bWithWorldContext && GEngine)
	{
		WorldContext = &GEngine->CreateNewWorldContext(EWorldType::Game);
		WorldContext->SetCurrentWorld(World);
	}
}

FCheckWorld::~FCheckWorld()
{
	Destroy();
}

void FCheckWorld::Destroy()
{
	if (!World)
	{
		return;
	}
	// The context goes first because the engine finds it by its world pointer. Clearing both
	// pointers afterwards makes a second call, such as the destructor's after an explicit Destroy,
	// do nothing.
	if (WorldContext && GEngine)
	{
		GEngine->DestroyWorldContext(World);
	}
	World->DestroyWorld(false);
	World = nullptr;
	WorldContext = nullptr;
}

void FCheckWorld::Release()
{
	World = nullptr;
	WorldContext = nullptr;
}

AActor* FCheckWorld::SpawnActorOfClass(UClass* Class) const
{
	return World ? World->SpawnActor(Class) : nullptr;
}

UOstrelLevelTheme* LoadTheme(const TCHAR* Path)
{
	return LoadAsset<UOstrelLevelTheme>(Path);
}

UStaticMesh* LoadCubeMesh()
{
	return LoadAsset<UStaticMesh>(CubeMeshPath);
}

UOstrelLevelTheme* NewTransientTheme(const TCHAR* BaseName)
{
	UPackage* Transient = GetTransientPackage();
	// A unique name keeps repeated calls with one base name apart; constructing an object under a
	// name already in use would replace the earlier theme.
	return NewObject<UOstrelLevelTheme>(Transient, MakeUniqueObjectName(Transient, UOstrelLevelTheme::StaticClass(), FName(BaseName)));
}

UOstrelLevelTheme* DuplicateTheme(const UOstrelLevelTheme& Source)
{
	UPackage* Transient = GetTransientPackage();
	return DuplicateObject(&Source, Transient, MakeUniqueObjectName(Transient, UOstrelLevelTheme::StaticClass(), Source.GetFName()));
}

void UseCubeMeshes(UOstrelLevelTheme& Theme)
{
	UStaticMesh* Cube = LoadCubeMesh();
	Theme.FloorMesh = Cube;
	Theme.WallMesh = Cube;
	Theme.CeilingMesh = Cube;
}

AOstrelLevelGenerator* SpawnGenerator(const FCheckWorld& World, UOstrelLevelTheme* Theme)
{
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (Generator)
	{
		Generator->CurrentTheme = Theme;
	}
	return Generator;
}

void SeedGenerator(AOstrelLevelGenerator& Generator, int32 Seed, int32 StartGridX, int32 StartGridY)
{
	Generator.SeedWorld(Seed);
	Generator.SetStartCell(StartGridX, StartGridY);
}

// The new GUID gives each instance its own folder, so leftovers of an interrupted run cannot mix
// with its records.
FCheckStorage::FCheckStorage(const TCHAR* Subfolder)
	: Directory(FPaths::Combine(FPaths::ProjectSavedDir(), Subfolder, FGuid::NewGuid().ToString(EGuidFormats::Digits)))
{
	bReady = IFileManager::Get().MakeDirectory(*Directory, true);
}

FCheckStorage::~FCheckStorage()
{
	IFileManager& FileManager = IFileManager::Get();
	TArray<FString> Files;
	// FindFiles returns bare file names, hence the join below. The folder is deleted last because
	// a non-recursive delete needs it empty.
	FileManager.FindFiles(Files, *Directory, nullptr);
	for (const FString& File : Files)
	{
		FileManager.Delete(*FPaths::Combine(Directory, File));
	}
	FileManager.DeleteDirectory(*Directory);
}

FString MakeSavedFilePath(const TCHAR* Subfolder, const FString& File)
{
	const FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), Subfolder);
	IFileManager::Get().MakeDirectory(*Folder, true);
	return FPaths::Combine(Folder, File);
}
} // namespace OstrelChecks
