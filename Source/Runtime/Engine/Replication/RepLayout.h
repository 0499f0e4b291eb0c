#pragma once

#include "Core/Array.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/CoreNet.h"

class FProperty;
class UClass;
class UFunction;
class UObject;
class UPackageMap;

// What a receiver is to one replicated actor: decides which conditional properties it gets.
struct FReplicationFlags
{
	bool bNetInitial = false;
	bool bNetOwner = false;
	// The receiver's copy is an autonomous proxy (its own pawn or controller).
	bool bAutonomous = false;
};

// One replicated property slot of a class: the lifetime list entry with its property and static-array element.
struct FRepLayoutCmd
{
	FProperty* Property = nullptr;
	int32 ArrayIndex = 0;
	ELifetimeCondition Condition = COND_None;
	ELifetimeRepNotifyCondition RepNotifyCondition = REPNOTIFY_OnChanged;
};

// The replicated properties of an actor or component class, in the order of its GetLifetimeReplicatedProps list, which both
// ends build from the same tables, so a slot's position in the list is its handle on the wire. Role and RemoteRole
// are left out: they travel swapped in every update's header.
class FRepLayout
{
public:
	// Built once per class from its default object's lifetime list.
	static const FRepLayout& Get(const UClass* Class, const UObject* DefaultObject);
	static const FRepLayout& Get(const UObject* Object);

	const TArray<FRepLayoutCmd>& GetCmds() const { return Cmds; }
	static bool ShouldSend(ELifetimeCondition Condition, const FReplicationFlags& Flags);

private:
	TArray<FRepLayoutCmd> Cmds;
};

// The wire form of reflected values: numbers and bools as their bits, strings and names as strings, structs field by
// field, arrays as a count and elements, object references through the package map, anything else as its text.
namespace RepSerialization
{
// Largest element count an array may claim on the wire.
inline constexpr uint32 MaxArrayElements = 16384;

void WriteValue(FBitWriter& Writer, const FProperty* Property, const void* Value, UPackageMap& Map);
// False (value partly set) when the reader fails. Actor references the map does not know yet are added to
// OutUnresolved as their GUIDs (the value is then null).
bool ReadValue(FBitReader& Reader, const FProperty* Property, void* Value, UPackageMap& Map, TArray<uint32>* OutUnresolved = nullptr);

// The parameters of a remote call, return value excluded.
void WriteParms(FBitWriter& Writer, const UFunction* Function, const void* Parms, UPackageMap& Map);
bool ReadParms(FBitReader& Reader, const UFunction* Function, void* Parms, UPackageMap& Map);
} // namespace RepSerialization
