#pragma once

#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/SoftObjectPath.h"
#include "CoreUObject/UObjectGlobals.h"

// Finding assets from constructors. A path without a dot names the asset of the same name as its last segment
// ("/Game/Meshes/Rock" -> "/Game/Meshes/Rock.Rock"), and a class path also gets the generated class's "_C"
// ("/Game/Blueprints/BP_Player" -> "/Game/Blueprints/BP_Player.BP_Player_C"). Failures are logged, never fatal.
namespace ConstructorHelpers
{
FString CompleteObjectPath(const FString& Path);
FString CompleteClassPath(const FString& Path);

template <typename T>
struct FObjectFinder
{
	explicit FObjectFinder(const TCHAR* ObjectToFind) : Object(LoadObject<T>(nullptr, *CompleteObjectPath(FString(ObjectToFind)))) {}
	bool Succeeded() const { return Object != nullptr; }

	TObjectPtr<T> Object;
};

// Finds on first use instead of in the constructor.
template <typename T>
struct FObjectFinderOptional
{
	explicit FObjectFinderOptional(const TCHAR* ObjectToFind) : Path(CompleteObjectPath(FString(ObjectToFind))) {}
	T* Get()
	{
		if (!bSearched)
		{
			bSearched = true;
			Object = LoadObject<T>(nullptr, *Path);
		}
		return Object;
	}
	bool Succeeded() { return Get() != nullptr; }

private:
	FString Path;
	T* Object = nullptr;
	bool bSearched = false;
};

template <typename T>
struct FClassFinder
{
	explicit FClassFinder(const TCHAR* ClassToFind) : Class(StaticLoadClass(T::StaticClass(), nullptr, *CompleteClassPath(FString(ClassToFind)))) {}
	bool Succeeded() const { return *Class != nullptr; }

	TSubclassOf<T> Class;
};
} // namespace ConstructorHelpers
