#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "Core/String.h"
#include "CoreUObject/ObjectFlags.h"
#include "CoreUObject/ObjectPtr.h"

class UObject;

// Receives the references an object or referencer reports during reachability analysis. A reference to an object
// marked as garbage is cleared (set to null) and does not keep it alive.
class FReferenceCollector
{
public:
	virtual ~FReferenceCollector() = default;

	virtual void HandleObjectReference(UObject*& Object, const UObject* Referencer) = 0;

	template <typename T>
	void AddReferencedObject(T*& Object, const UObject* Referencer = nullptr)
	{
		HandleObjectReference(reinterpret_cast<UObject*&>(Object), Referencer);
	}
	template <typename T>
	void AddReferencedObject(TObjectPtr<T>& Object, const UObject* Referencer = nullptr)
	{
		HandleObjectReference(reinterpret_cast<UObject*&>(Object), Referencer);
	}
	// Const references keep the object alive but are never cleared.
	template <typename T>
	void AddReferencedObject(const T* const& Object, const UObject* Referencer = nullptr)
	{
		UObject* Copy = const_cast<UObject*>(reinterpret_cast<const UObject*>(Object));
		HandleObjectReference(Copy, Referencer);
	}
	template <typename T>
	void AddReferencedObjects(TArray<T*>& Objects, const UObject* Referencer = nullptr)
	{
		for (T*& Object : Objects)
		{
			AddReferencedObject(Object, Referencer);
		}
	}
	template <typename T>
	void AddReferencedObjects(TArray<TObjectPtr<T>>& Objects, const UObject* Referencer = nullptr)
	{
		for (TObjectPtr<T>& Object : Objects)
		{
			AddReferencedObject(Object, Referencer);
		}
	}
	template <typename T>
	void AddReferencedObjects(TSet<T>& Objects, const UObject* Referencer = nullptr)
	{
		for (const T& Object : Objects)
		{
			UObject* Copy = reinterpret_cast<UObject*>(ToRawPtr(Object));
			HandleObjectReference(Copy, Referencer);
		}
	}
	template <typename K, typename V>
	void AddReferencedObjects(TMap<K, V>& Map, const UObject* Referencer = nullptr)
	{
		for (auto& Pair : Map)
		{
			if constexpr (std::is_pointer_v<K>)
			{
				UObject* Copy = reinterpret_cast<UObject*>(Pair.Key);
				HandleObjectReference(Copy, Referencer);
			}
			if constexpr (std::is_pointer_v<V>)
			{
				AddReferencedObject(Pair.Value, Referencer);
			}
		}
	}
};

// A non-object that holds object references: it reports them to every collection, which keeps them alive.
// Registers itself on construction and unregisters on destruction.
class FGCObject
{
public:
	FGCObject();
	FGCObject(const FGCObject&);
	FGCObject& operator=(const FGCObject&) { return *this; }
	virtual ~FGCObject();

	virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
	virtual FString GetReferencerName() const = 0;
};

// Frees every object not reachable from the root set, from objects carrying KeepFlags, from FGCObjects, through
// reflected object references (also inside structs and containers) and AddReferencedObjects. Objects marked as
// garbage are freed even when referenced, and the reflected references to them become null. Weak references to
// freed objects stop resolving. Must not run while an object is being constructed.
void CollectGarbage(EObjectFlags KeepFlags = GARBAGE_COLLECTION_KEEPFLAGS, bool bPerformFullPurge = true);
// Objects freed by the last collection.
int32 GetLastGarbageCollectionFreedCount();
bool IsGarbageCollecting();
