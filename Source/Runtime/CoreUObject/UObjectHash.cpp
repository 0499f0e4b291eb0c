#include "CoreUObject/UObjectHash.h"

#include "CoreUObject/Class.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/UObjectArray.h"

#include <absl/container/flat_hash_map.h>

#include <utility>
#include <vector>

namespace
{
// A name's base and number together: objects are found by their whole name.
uint64 NameKey(FName Name)
{
	return (static_cast<uint64>(Name.GetComparisonIndex()) << 32) | static_cast<uint32>(Name.GetNumber());
}

struct FOuterNameKey
{
	const UObjectBase* Outer;
	uint64 Name;
	bool operator==(const FOuterNameKey& Other) const { return Outer == Other.Outer && Name == Other.Name; }

	template <typename H>
	friend H AbslHashValue(H State, const FOuterNameKey& Key)
	{
		return H::combine(std::move(State), Key.Outer, Key.Name);
	}
};

// Where an object stands in the list of objects sharing its name and in the list of objects sharing its outer.
struct FObjectPlaces
{
	size_t InName = 0;
	size_t InOuter = 0;
};

// Objects sharing a name or an outer. Each object's place is kept by its slot, so that removing one is as cheap as
// adding it however long the list (an outer such as the level's generator holds every streamed room's pieces), with
// no table of places per list to fill and search. Removal moves the last one into the gap.
struct FObjectList
{
	std::vector<UObjectBase*> Objects;

	void Add(UObjectBase* Object, size_t& Place)
	{
		if (Place < Objects.size() && Objects[Place] == Object)
		{
			return;
		}
		Place = Objects.size();
		Objects.push_back(Object);
	}

	void Remove(const UObjectBase* Object, std::vector<FObjectPlaces>& Places, size_t FObjectPlaces::*Member)
	{
		const size_t Place = Places[static_cast<size_t>(Object->GetUniqueID())].*Member;
		if (Place >= Objects.size() || Objects[Place] != Object)
		{
			return;
		}
		UObjectBase* Last = Objects.back();
		Objects[Place] = Last;
		Places[static_cast<size_t>(Last->GetUniqueID())].*Member = Place;
		Objects.pop_back();
	}
};

struct FObjectHashTables
{
	// Flat tables: they hold every live object, and a node-based table of that size misses the cache on each lookup.
	absl::flat_hash_map<FOuterNameKey, UObjectBase*> ByOuterAndName;
	absl::flat_hash_map<uint64, FObjectList> ByName;
	absl::flat_hash_map<const UObjectBase*, FObjectList> ByOuter;
	std::vector<FObjectPlaces> Places;

	FObjectPlaces& PlacesOf(const UObjectBase* Object)
	{
		const size_t Slot = static_cast<size_t>(Object->GetUniqueID());
		if (Slot >= Places.size())
		{
			Places.resize(Slot + 1);
		}
		return Places[Slot];
	}
};

FObjectHashTables& Tables()
{
	static FObjectHashTables Instance;
	return Instance;
}
} // namespace

void HashObject(UObjectBase* Object)
{
	FObjectHashTables& Hash = Tables();
	const uint64 Name = NameKey(Object->GetFName());
	const UObjectBase* Outer = Object->GetOuter();
	Hash.ByOuterAndName[FOuterNameKey{Outer, Name}] = Object;
	FObjectPlaces& Places = Hash.PlacesOf(Object);
	Hash.ByName[Name].Add(Object, Places.InName);
	Hash.ByOuter[Outer].Add(Object, Places.InOuter);
}

void UnhashObject(UObjectBase* Object)
{
	FObjectHashTables& Hash = Tables();
	const uint64 Name = NameKey(Object->GetFName());
	const UObjectBase* Outer = Object->GetOuter();
	const auto Found = Hash.ByOuterAndName.find(FOuterNameKey{Outer, Name});
	if (Found != Hash.ByOuterAndName.end() && Found->second == Object)
	{
		Hash.ByOuterAndName.erase(Found);
	}
	if (auto It = Hash.ByName.find(Name); It != Hash.ByName.end())
	{
		It->second.Remove(Object, Hash.Places, &FObjectPlaces::InName);
		if (It->second.Objects.empty())
		{
			Hash.ByName.erase(It);
		}
	}
	if (auto It = Hash.ByOuter.find(Outer); It != Hash.ByOuter.end())
	{
		It->second.Remove(Object, Hash.Places, &FObjectPlaces::InOuter);
		if (It->second.Objects.empty())
		{
			Hash.ByOuter.erase(It);
		}
	}
}

UObject* FindObjectWithOuterAndName(const UObject* Outer, FName Name)
{
	FObjectHashTables& Hash = Tables();
	const auto Found = Hash.ByOuterAndName.find(FOuterNameKey{Outer, NameKey(Name)});
	return Found == Hash.ByOuterAndName.end() ? nullptr : static_cast<UObject*>(Found->second);
}

void FindObjectsWithName(FName Name, TArray<UObject*>& Results)
{
	FObjectHashTables& Hash = Tables();
	if (auto It = Hash.ByName.find(NameKey(Name)); It != Hash.ByName.end())
	{
		for (UObjectBase* Object : It->second.Objects)
		{
			Results.Add(static_cast<UObject*>(Object));
		}
	}
}

void GetObjectsWithOuter(const UObject* Outer, TArray<UObject*>& Results, bool bIncludeNestedObjects)
{
	FObjectHashTables& Hash = Tables();
	const int32 Start = Results.Num();
	if (auto It = Hash.ByOuter.find(Outer); It != Hash.ByOuter.end())
	{
		for (UObjectBase* Object : It->second.Objects)
		{
			Results.Add(static_cast<UObject*>(Object));
		}
	}
	if (bIncludeNestedObjects)
	{
		for (int32 Index = Start; Index < Results.Num(); ++Index)
		{
			if (auto It = Hash.ByOuter.find(Results[Index]); It != Hash.ByOuter.end())
			{
				for (UObjectBase* Object : It->second.Objects)
				{
					Results.Add(static_cast<UObject*>(Object));
				}
			}
		}
	}
}

void GetObjectsOfClass(const UClass* Class, TArray<UObject*>& Results, bool bIncludeDerivedClasses, EObjectFlags ExcludeFlags)
{
	const int32 Count = GUObjectArray.GetObjectArrayNum();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (!Item || !Item->Object || Item->IsUnreachable())
		{
			continue;
		}
		UObject* Object = static_cast<UObject*>(Item->Object);
		const UClass* ObjectClass = Object->GetClass();
		if (!ObjectClass || Object->HasAnyFlags(ExcludeFlags))
		{
			continue;
		}
		if (ObjectClass == Class || (bIncludeDerivedClasses && ObjectClass->IsChildOf(Class)))
		{
			Results.Add(Object);
		}
	}
}
