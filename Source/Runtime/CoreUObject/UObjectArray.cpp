/*
 * Hands out and reclaims slots in the object table, reusing freed slots before growing it.
 */
#include "CoreUObject/UObjectArray.h"

int32 FUObjectArray::AllocateIndex(UObjectBase* Object)
{
	int32 Index;
	if (!FreeSlots.IsEmpty())
	{
		// Most recently freed first, so slot reuse happens early and weak references meet it in tests too.
		Index = FreeSlots.Pop();
	}
	else
	{
		Index = Items.Add(FUObjectItem());
	}
	FUObjectItem& Item = Items[Index];
	Item.Object = Object;
	// One counter serves all slots. If slot 5 held serial 9 and is reused, it gets a later number,
	// so the pair (5, 9) stops matching.
	Item.SerialNumber = NextSerialNumber++;
	Item.Flags = EInternalObjectFlags::None;
	++NumLive;
	return Index;
}

void FUObjectArray::FreeIndex(int32 Index)
{
	// Stops a repeated free, which would put the slot in FreeSlots twice and give it to two
	// objects.
	if (!Items.IsValidIndex(Index) || Items[Index].Object == nullptr)
	{
		return;
	}
	FUObjectItem& Item = Items[Index];
	Item.Object = nullptr;
	Item.SerialNumber = 0;
	Item.Flags = EInternalObjectFlags::None;
	FreeSlots.Add(Index);
	--NumLive;
}

UObjectBase* FUObjectArray::GetObjectBySerial(int32 Index, int32 SerialNumber) const
{
	if (!Items.IsValidIndex(Index) || SerialNumber == 0)
	{
		return nullptr;
	}
	const FUObjectItem& Item = Items[Index];
	return Item.SerialNumber == SerialNumber ? Item.Object : nullptr;
}

FUObjectArray& GetUObjectArray()
{
	static FUObjectArray Array;
	return Array;
}
