/*
 * Ties an object's lifetime to the object table and the name hash. The base constructor takes
 * class, outer, name and flags from the current FObjectInitializer and registers the object; the
 * destructor undoes that. Objects built while static construction is allowed stay unregistered
 * until Register is called for them.
 */
#include "CoreUObject/UObjectBase.h"

#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectInitializer.h"
#include "CoreUObject/UObjectArray.h"
#include "CoreUObject/UObjectHash.h"

UObjectBase::UObjectBase()
{
	// The object system's own bootstrap builds reflection objects that are registered later; this can happen in the
	// middle of another object's construction (a class made on first use), whose initializer must stay untouched.
	if (FObjectBaseAccess::StaticConstructionAllowed())
	{
		return;
	}
	FObjectInitializer* Initializer = FObjectInitializer::GetCurrent();
	// A bound initializer already has its object, so another object constructed directly at that
	// point reaches the check below.
	if (Initializer && !Initializer->IsBound())
	{
		FObjectBaseAccess::Register(this, Initializer->GetClass(), Initializer->GetOuter(), Initializer->GetName(), Initializer->GetFlags());
		// Register has just assigned InternalIndex, so this lookup must follow it.
		// StaticConstructObject_Internal clears the flag once the property values are in place.
		GUObjectArray.IndexToObject(InternalIndex)->SetFlags(EInternalObjectFlags::PendingConstruction);
		Initializer->BindObject(static_cast<UObject*>(this));
		return;
	}
	checkf(false, "Objects must be created with NewObject");
}

UObjectBase::~UObjectBase()
{
	FObjectBaseAccess::Unregister(this);
}

bool UObjectBase::IsValidLowLevel() const
{
	if (InternalIndex == INDEX_NONE || ClassPrivate == nullptr)
	{
		return false;
	}
	const FUObjectItem* Item = GUObjectArray.IndexToObject(InternalIndex);
	return Item && Item->Object == this;
}

void FObjectBaseAccess::Register(UObjectBase* Object, UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
{
	Object->ClassPrivate = Class;
	Object->OuterPrivate = Outer;
	Object->NamePrivate = Name;
	Object->ObjectFlags = Flags;
	Object->InternalIndex = GUObjectArray.AllocateIndex(Object);
	HashObject(Object);
}

void FObjectBaseAccess::Unregister(UObjectBase* Object)
{
	// Covers objects that were never registered and makes a second call harmless.
	if (Object->InternalIndex == INDEX_NONE)
	{
		return;
	}
	// Unhashing comes first, while the object still has its slot and index.
	UnhashObject(Object);
	GUObjectArray.FreeIndex(Object->InternalIndex);
	Object->InternalIndex = INDEX_NONE;
}

void FObjectBaseAccess::Rename(UObjectBase* Object, FName NewName, UObject* NewOuter)
{
	const bool bRegistered = Object->InternalIndex != INDEX_NONE;
	if (bRegistered)
	{
		// Lookups go by outer and name, so the entry is removed under the old pair and added again
		// under the new one.
		UnhashObject(Object);
	}
	Object->NamePrivate = NewName;
	Object->OuterPrivate = NewOuter;
	if (bRegistered)
	{
		HashObject(Object);
	}
}

bool& FObjectBaseAccess::StaticConstructionAllowed()
{
	// Each thread has its own flag, so allowing static construction on one does not affect
	// constructors running on another.
	static thread_local bool bAllowed = false;
	return bAllowed;
}
