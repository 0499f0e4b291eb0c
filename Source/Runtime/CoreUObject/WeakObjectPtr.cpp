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
	UObjectBase* Object = GUObjectArray.GetObjectBySerial(ObjectIndex, ObjectSerialNumber);
	if (!Object)
	{
		return nullptr;
	}
	const FUObjectItem* Item = GUObjectArray.IndexToObject(ObjectIndex);
	if (Item->IsUnreachable() || (!bEvenIfPendingKill && Item->IsGarbage()))
	{
		return nullptr;
	}
	return static_cast<UObject*>(Object);
}

bool FWeakObjectPtr::IsStale(bool bIncludingIfPendingKill) const
{
	return !IsExplicitlyNull() && Get(!bIncludingIfPendingKill) == nullptr;
}
