#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectFlags.h"

class UObjectBase;

// One slot of the object table. The serial number changes every time the slot is given to a new object, so a weak
// reference (index, serial) never resolves to a later object that reuses the slot.
struct FUObjectItem
{
	UObjectBase* Object = nullptr;
	int32 SerialNumber = 0;
	EInternalObjectFlags Flags = EInternalObjectFlags::None;

	bool HasAnyFlags(EInternalObjectFlags InFlags) const { return (Flags & InFlags) != EInternalObjectFlags::None; }
	void SetFlags(EInternalObjectFlags InFlags) { Flags |= InFlags; }
	void ClearFlags(EInternalObjectFlags InFlags) { Flags &= ~InFlags; }
	bool IsRootSet() const { return HasAnyFlags(EInternalObjectFlags::RootSet); }
	bool IsGarbage() const { return HasAnyFlags(EInternalObjectFlags::Garbage); }
	bool IsUnreachable() const { return HasAnyFlags(EInternalObjectFlags::Unreachable); }
};

// Every live object has a slot here. All access is from the game thread.
class FUObjectArray
{
public:
	int32 AllocateIndex(UObjectBase* Object);
	void FreeIndex(int32 Index);

	// Inline: weak references resolve through these many times a frame.
	FUObjectItem* IndexToObject(int32 Index) { return Items.IsValidIndex(Index) ? &Items[Index] : nullptr; }
	const FUObjectItem* IndexToObject(int32 Index) const { return Items.IsValidIndex(Index) ? &Items[Index] : nullptr; }
	// The object in the slot if the slot still carries that serial number.
	UObjectBase* GetObjectBySerial(int32 Index, int32 SerialNumber) const;

	// Slots in use and free together; iterate 0 .. GetObjectArrayNum() and skip empty slots.
	int32 GetObjectArrayNum() const { return Items.Num(); }
	// Objects alive now.
	int32 GetObjectArrayNumMinusAvailable() const { return NumLive; }

private:
	TArray<FUObjectItem> Items;
	TArray<int32> FreeSlots;
	int32 NextSerialNumber = 1;
	int32 NumLive = 0;
};

FUObjectArray& GetUObjectArray();
#define GUObjectArray (GetUObjectArray())
