#pragma once

#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/Set.h"
#include "CoreUObject/ObjectFlags.h"

class UObject;
class UClass;

// The construction in progress of one object: what NewObject asked for, the subobject class overrides and
// exclusions a subclass requested, and the object once its base constructor ran. Constructors receive it as
// const&, as in the engine, and pass it up to Super.
class FObjectInitializer
{
public:
	FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags, UObject* InTemplate);
	~FObjectInitializer();
	FObjectInitializer(const FObjectInitializer&) = delete;
	FObjectInitializer& operator=(const FObjectInitializer&) = delete;

	// The innermost construction in progress; only valid inside a constructor run by the object system.
	static FObjectInitializer& Get();
	static FObjectInitializer* GetCurrent();

	UObject* GetObj() const { return Obj; }
	UClass* GetClass() const { return Class; }
	UObject* GetOuter() const { return Outer; }
	FName GetName() const { return Name; }
	EObjectFlags GetFlags() const { return Flags; }
	UObject* GetArchetype() const { return Template; }

	// Makes the subobject named Name (created by a base class) of class SubclassType instead.
	template <typename T>
	const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName) const
	{
		return SetDefaultSubobjectClass(SubobjectName, T::StaticClass());
	}
	const FObjectInitializer& SetDefaultSubobjectClass(FName SubobjectName, UClass* Class) const;
	// Skips an optional subobject of a base class; the base's CreateOptionalDefaultSubobject then returns null.
	const FObjectInitializer& DoNotCreateDefaultSubobject(FName SubobjectName) const;

	template <typename TReturnType>
	TReturnType* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient = false) const
	{
		return static_cast<TReturnType*>(
			CreateDefaultSubobject(InOuter, SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), true, bTransient));
	}
	template <typename TReturnType, typename TClassToConstructByDefault>
	TReturnType* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient = false) const
	{
		return static_cast<TReturnType*>(CreateDefaultSubobject(InOuter, SubobjectName, TReturnType::StaticClass(),
			TClassToConstructByDefault::StaticClass(), true, bTransient));
	}
	template <typename TReturnType>
	TReturnType* CreateOptionalDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient = false) const
	{
		return static_cast<TReturnType*>(
			CreateDefaultSubobject(InOuter, SubobjectName, TReturnType::StaticClass(), TReturnType::StaticClass(), false, bTransient));
	}
	UObject* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, UClass* ReturnType, UClass* ClassToCreateByDefault,
		bool bIsRequired, bool bIsTransient) const;

	// Called by the object header's constructor: binds this initializer to the object being built.
	void BindObject(UObject* InObj);
	bool IsBound() const { return Obj != nullptr; }
	// Ends the initializer's turn as the current construction, before post-construction work runs.
	void FinishConstruction();

private:
	UClass* Class;
	UObject* Outer;
	FName Name;
	EObjectFlags Flags;
	UObject* Template;
	UObject* Obj = nullptr;
	FObjectInitializer* Previous = nullptr;
	bool bOnStack = false;
	mutable TMap<FName, UClass*> SubobjectClassOverrides;
	mutable TSet<FName> SubobjectsNotToCreate;
};
