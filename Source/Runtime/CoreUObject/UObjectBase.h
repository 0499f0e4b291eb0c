#pragma once

#include "Core/Name.h"
#include "CoreUObject/ObjectMacros.h"

class UObject;
class UClass;

// The part of every object the object system itself keeps: class, outer, name, flags and the table slot.
// Objects are made with NewObject; the constructor picks these values up from the FObjectInitializer in progress.
class UObjectBase
{
public:
	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	EObjectFlags GetFlags() const { return ObjectFlags; }
	// The object's slot in the object table; stable for its lifetime.
	int32 GetUniqueID() const { return InternalIndex; }

	// True for a registered object whose class is set and whose slot still holds it.
	bool IsValidLowLevel() const;
	bool IsValidLowLevelFast(bool bRecursive = true) const { return IsValidLowLevel(); }

	UObjectBase(const UObjectBase&) = delete;
	UObjectBase& operator=(const UObjectBase&) = delete;

protected:
	UObjectBase();
	virtual ~UObjectBase();

	void SetFlagsTo(EObjectFlags NewFlags) { ObjectFlags = NewFlags; }

private:
	friend struct FObjectBaseAccess;

	EObjectFlags ObjectFlags = RF_NoFlags;
	int32 InternalIndex = INDEX_NONE;
	UClass* ClassPrivate = nullptr;
	FName NamePrivate;
	UObject* OuterPrivate = nullptr;
};

// The object system's write access to the object header (registration, rename, class fix-up of built-in classes).
struct FObjectBaseAccess
{
	static void Register(UObjectBase* Object, UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);
	static void Unregister(UObjectBase* Object);
	static void SetClass(UObjectBase* Object, UClass* Class) { Object->ClassPrivate = Class; }
	static void Rename(UObjectBase* Object, FName NewName, UObject* NewOuter);
	static void SetFlags(UObjectBase* Object, EObjectFlags Flags) { Object->ObjectFlags = Flags; }
	static bool IsRegistered(const UObjectBase* Object) { return Object->InternalIndex != INDEX_NONE; }
	// While set, a constructor that runs outside NewObject builds an unregistered object (built-in class objects
	// made before the object system can register anything).
	static bool& StaticConstructionAllowed();
};
