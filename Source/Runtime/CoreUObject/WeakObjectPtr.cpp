/*
 * Stores an object as a slot index plus serial number and resolves it by checking both against
 * GUObjectArray on each call.
 */
#include "CoreUObject/WeakObjectPtr.h"

#include "CoreUObject/Object.h"
#include "CoreUObject/UObjectArray.h"

FWeakObjectPtr& FWeakObjectPtr::operator=(const UObject* Object)
{
	const FUObjectItem* Item = Object ? GUObjectArray.IndexToObject(Object->GetUniqueID()) : nullptr;
	if (Item && Item->Object == Object)
	{
		ObjectIndex = Object->GetUniqueID();
		ObjectSerialNumber = Item->SerialNumber;
	}
	else
	{
		Reset();
	}
	return *this;
}

UObject* FWeakObjectPtr::Get(bool bEvenIfPendingKill) const
{
	const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
	// A serial of 0 never resolves, even if the slot's own serial is 0.
	if (!Item || ObjectSerialNumber == 0 || Item->SerialNumber != ObjectSerialNumber || !Item->Object)
	{
		return nullptr;
	}
	if (Item->IsUnreachable() || (!bEvenIfPendingKill && Item->IsGarbage()))
	{
		return nullptr;
	}
	return static_cast<UObject*>(Item->Object);
}

bool FWeakObjectPtr::IsStale(bool bIncludingIfPendingKill) const
{
	// The flag is inverted: counting garbage as stale means Get must refuse it.
	return !IsExplicitlyNull() && Get(!bIncludingIfPendingKill) == nullptr;
}
