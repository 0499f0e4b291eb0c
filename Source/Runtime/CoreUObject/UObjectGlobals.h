#pragma once

#include "Core/Logging.h"
#include "CoreUObject/Class.h"

class UPackage;

DECLARE_LOG_CATEGORY_EXTERN(LogUObjectGlobals, Log, All);

struct FStaticConstructObjectParameters
{
	explicit FStaticConstructObjectParameters(const UClass* InClass) : Class(InClass) {}

	const UClass* Class;
	UObject* Outer = nullptr;
	FName Name;
	EObjectFlags SetFlags = RF_NoFlags;
	// Values to start from instead of the class default object's config values (all properties are copied).
	UObject* Template = nullptr;
};

// Makes an object: picks a unique name when none (or a taken one) is given, runs the class's constructor chain,
// copies config and generated-class defaults from the class default object, then calls PostInitProperties.
// Null (with an error logged) for a missing or abstract class or an outer the class may not live in.
UObject* StaticConstructObject_Internal(const FStaticConstructObjectParameters& Params);

template <typename T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
	if (!Class)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject called with no class"));
		return nullptr;
	}
	if (!Class->IsChildOf(T::StaticClass()))
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("NewObject: class %s is not a %s"), *Class->GetName(), *T::StaticClass()->GetName());
		return nullptr;
	}
	FStaticConstructObjectParameters Params(Class);
	Params.Outer = Outer;
	Params.Name = Name;
	Params.SetFlags = Flags;
	Params.Template = Template;
	return static_cast<T*>(StaticConstructObject_Internal(Params));
}

template <typename T>
T* NewObject(UObject* Outer = nullptr)
{
	return NewObject<T>(Outer, T::StaticClass());
}

template <typename T>
T* NewObject(UObject* Outer, FName Name, EObjectFlags Flags = RF_NoFlags, UObject* Template = nullptr)
{
	return NewObject<T>(Outer, T::StaticClass(), Name, Flags, Template);
}

// A name no object inside Outer holds, "<BaseName>_<N>" with a per-class counter (BaseName defaults to the class
// name without a blueprint "_C").
FName MakeUniqueObjectName(UObject* Outer, const UClass* Class, FName BaseName = NAME_None);

// Finds an object by name: inside Outer, or (Outer null) by a full path "/Game/Dir/Asset.Asset", "/Script/Pkg.Class",
// "/Game/Map.Map:Level.Actor". A class other than Class (or, with bExactClass, not exactly Class) counts as absent.
UObject* StaticFindObject(const UClass* Class, UObject* Outer, const TCHAR* Name, bool bExactClass = false);
UObject* StaticFindObjectFast(const UClass* Class, UObject* Outer, FName Name, bool bExactClass = false);

template <typename T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, bExactClass));
}

template <typename T>
T* FindObjectFast(UObject* Outer, FName Name, bool bExactClass = false)
{
	return static_cast<T*>(StaticFindObjectFast(T::StaticClass(), Outer, Name, bExactClass));
}

enum class EFindFirstObjectOptions : uint8
{
	None = 0,
	ExactClass = 1 << 1,
	NativeFirst = 1 << 2,
	EnsureIfAmbiguous = 1 << 3,
};

// The first object of that short name (or full path) anywhere; classes and other native objects first when asked.
UObject* StaticFindFirstObject(const UClass* Class, const TCHAR* Name, EFindFirstObjectOptions Options = EFindFirstObjectOptions::None);

template <typename T>
T* FindFirstObject(const TCHAR* Name, EFindFirstObjectOptions Options = EFindFirstObjectOptions::None)
{
	return static_cast<T*>(StaticFindFirstObject(T::StaticClass(), Name, Options));
}

// The package that unrooted temporary objects live in ("/Engine/Transient").
UPackage* GetTransientPackage();
// Finds or makes the package of that long name ("/Game/Dir/Asset").
UPackage* CreatePackage(const TCHAR* PackageName);
UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);

enum ELoadFlags : uint32
{
	LOAD_None = 0,
	// Do not warn when the object is missing.
	LOAD_Quiet = 1u << 13,
	LOAD_NoWarn = 1u << 4,
};

// Finds the object or loads it from Content/ (see AssetLoader.h). Null with a warning when the file is missing, is
// malformed, or holds an object that is not of Class.
UObject* StaticLoadObject(const UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
	uint32 LoadFlags = LOAD_None);
// As StaticLoadObject for a class object derived from BaseClass ("/Game/Blueprints/BP_X.BP_X_C" or "/Script/Pkg.Class").
UClass* StaticLoadClass(const UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
	uint32 LoadFlags = LOAD_None);

template <typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return static_cast<T*>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}

template <typename T>
UClass* LoadClass(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return StaticLoadClass(T::StaticClass(), Outer, Name, Filename, LoadFlags);
}

// The class default object of T, read-only and writable.
template <typename T>
const T* GetDefault()
{
	return static_cast<const T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
const T* GetDefault(const UClass* Class)
{
	return static_cast<const T*>(Class->GetDefaultObject());
}

template <typename T>
T* GetMutableDefault()
{
	return static_cast<T*>(T::StaticClass()->GetDefaultObject());
}

template <typename T>
T* GetMutableDefault(UClass* Class)
{
	return static_cast<T*>(Class->GetDefaultObject());
}

// A new object of the same class in Outer with every property value copied (subobjects whose outer is the source
// are duplicated along with it, and references to them point to the copies).
UObject* StaticDuplicateObject(const UObject* SourceObject, UObject* DestOuter, FName DestName = NAME_None,
	EObjectFlags FlagMask = RF_AllFlags);

template <typename T>
T* DuplicateObject(const T* SourceObject, UObject* Outer, FName Name = NAME_None)
{
	return static_cast<T*>(StaticDuplicateObject(SourceObject, Outer, Name));
}

// Hands every compiled-in class, struct and enum to the reflection registry (done on demand by the lookups).
void ProcessNewlyLoadedUObjects();

// A class by its C++ name ("AOstrelPlayer"), its object name ("OstrelPlayer") or its path ("/Script/Pkg.OstrelPlayer").
UClass* FindClassByName(const FString& Name);
UScriptStruct* FindStructByName(const FString& Name);
UEnum* FindEnumByName(const FString& Name);
