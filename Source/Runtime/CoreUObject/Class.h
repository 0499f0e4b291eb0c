#pragma once

#include "Core/Map.h"
#include "CoreUObject/Struct.h"

class UFunction;
class FProperty;

// An interface a class implements, and how to get the interface view from an object of the class.
struct FImplementedInterface
{
	UClass* Class = nullptr;
	void* (*CastToInterface)(UObject* Object) = nullptr;
};

// A replicated property slot of a class: replication indexes properties (and elements of static arrays) in the
// order of the class hierarchy, base first.
struct FRepRecord
{
	FProperty* Property = nullptr;
	int32 Index = 0;
};

enum class EIncludeSuperFlag
{
	ExcludeSuper,
	IncludeSuper,
};

class UClass : public UStruct
{
public:
	DECLARE_OSTREL_CLASS(UClass, UStruct)

	using ClassConstructorType = UObject* (*)(const FObjectInitializer&);
	using ClassAddReferencedObjectsType = void (*)(UObject*, FReferenceCollector&);

	UClass() = default;

	UClass* GetSuperClass() const { return static_cast<UClass*>(GetSuperStruct()); }

	EClassFlags ClassFlags = CLASS_None;
	bool HasAnyClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) != 0; }
	bool HasAllClassFlags(EClassFlags Flags) const { return (ClassFlags & Flags) == Flags; }
	bool IsNative() const { return HasAnyClassFlags(CLASS_Native); }

	// "Game", "Engine"... (inherited); None when the class reads no config.
	FName ClassConfigName;
	FName GetConfigName() const { return ClassConfigName; }
	// "/Script/<Package>.<Name>": the class's own section in its config file.
	FString GetConfigSection() const { return GetPathName(); }

	// Objects of this class may only live inside an object of this class.
	UClass* ClassWithin = nullptr;
	ClassConstructorType ClassConstructor = nullptr;
	ClassAddReferencedObjectsType ClassAddReferencedObjects = nullptr;
	TArray<FImplementedInterface> Interfaces;
	// Counter behind MakeUniqueObjectName's "Class_N" names.
	int32 ClassUnique = 0;

	// The class default object, made on first use (config values loaded as it is made).
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template <typename T>
	T* GetDefaultObject() const
	{
		return static_cast<T*>(GetDefaultObject());
	}
	UObject* ClassDefaultObject = nullptr;

	UFunction* FindFunctionByName(FName Name, EIncludeSuperFlag IncludeSuper = EIncludeSuperFlag::IncludeSuper) const;
	void AddFunctionToFunctionMap(UFunction* Function);
	const TArray<UFunction*>& GetOwnFunctions() const { return OwnFunctions; }

	bool ImplementsInterface(const UClass* SomeInterface) const;
	const FImplementedInterface* FindInterface(const UClass* SomeInterface) const;

	// The nearest native class of the hierarchy (this one for native classes).
	UClass* GetNativeClass() const;
	// Whether config values exist to copy into new objects: any config property in the hierarchy.
	bool HasConfigProperties() const;

	// Replication slots of the whole hierarchy; RepIndex of each replicated property points in here.
	TArray<FRepRecord> ClassReps;
	void SetUpRuntimeReplicationData();

	// Hooks for generated (blueprint) classes: the defaults a new class default object takes, and the values a new
	// instance copies from it. Native classes copy their config properties.
	virtual void InitializeDefaultObject(UObject* DefaultObject) const;
	virtual void InitializeInstance(UObject* Instance, const UObject* Archetype) const;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
	UObject* CreateDefaultObject() const;

	TMap<FName, UFunction*> FuncMap;
	TArray<UFunction*> OwnFunctions;
	mutable bool bCreatingDefaultObject = false;
};

#include "CoreUObject/Casts.h"
