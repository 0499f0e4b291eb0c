/*
 * Frees unreachable objects by mark and sweep. CollectGarbage marks the roots, lets each FGCObject
 * report its references, and has the collector follow outers, classes and reflected properties
 * until nothing is pending. Slots left unmarked are then destroyed. The list of referencers and
 * the collecting flag are shared static state with no locking here.
 */
#include "CoreUObject/GarbageCollection.h"

#include "Core/Logging.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectArray.h"
#include "CoreUObject/UObjectGlobals.h"

#include <vector>

namespace
{
// Leaked on purpose: referencers with static storage may unregister after other statics are gone.
TArray<FGCObject*>& Referencers()
{
	static TArray<FGCObject*>* List = new TArray<FGCObject*>();
	return *List;
}

bool GIsCollecting = false;
int32 GLastFreedCount = 0;

class FReachabilityCollector : public FReferenceCollector
{
public:
	explicit FReachabilityCollector(int32 NumSlots) : Reached(static_cast<size_t>(NumSlots), 0) {}

	void HandleObjectReference(UObject*& Object, const UObject* Referencer) override
	{
		if (!Object)
		{
			return;
		}
		// The slot must still hold this very object; otherwise the reference is ignored and left
		// unchanged.
		const FUObjectItem* Item = GUObjectArray.IndexToObject(Object->GetUniqueID());
		if (!Item || Item->Object != Object)
		{
			return;
		}
		// The root set wins over the garbage mark: a rooted object is still marked and references
		// to it stay.
		if (Item->IsGarbage() && !Item->IsRootSet())
		{
			Object = nullptr;
			return;
		}
		Mark(Object);
	}

	void Mark(UObject* Object)
	{
		const size_t Index = static_cast<size_t>(Object->GetUniqueID());
		// An object whose slot lies beyond the count taken at the start isn't tracked. Setting the
		// entry before queueing means each object is queued once, so reference cycles end.
		if (Index < Reached.size() && !Reached[Index])
		{
			Reached[Index] = 1;
			Pending.Add(Object);
		}
	}

	bool IsReached(int32 Index) const { return Reached[static_cast<size_t>(Index)] != 0; }

	void Propagate()
	{
		while (!Pending.IsEmpty())
		{
			UObject* Object = Pending.Pop();
			// Outers and classes go straight to Mark, without the garbage test, so a reached
			// object keeps its outer alive.
			if (UObject* Outer = Object->GetOuter())
			{
				Mark(Outer);
			}
			UClass* Class = Object->GetClass();
			if (!Class)
			{
				continue;
			}
			Mark(Class);
			VisitProperties(Object, Class);
			if (Class->ClassAddReferencedObjects)
			{
				Class->ClassAddReferencedObjects(Object, *this);
			}
		}
	}

private:
	void VisitProperties(UObject* Object, UClass* Class)
	{
		if (!Class->HasObjectReferences())
		{
			return;
		}
		for (const FProperty* Property : Class->GetPropertiesBaseFirst())
		{
			if (!Property->ContainsObjectReference())
			{
				continue;
			}
			// A fixed-size array property holds ArrayDim values, each visited at its own address.
			for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
			{
				Property->VisitReferences(const_cast<FProperty*>(Property)->ContainerPtrToValuePtr<void>(Object, Index), *this, Object);
			}
		}
	}

	std::vector<uint8> Reached;
	TArray<UObject*> Pending;
};
} // namespace

FGCObject::FGCObject()
{
	Referencers().Add(this);
}

// A copy is a referencer of its own and needs its own entry, because its destructor removes one.
FGCObject::FGCObject(const FGCObject&)
{
	Referencers().Add(this);
}

FGCObject::~FGCObject()
{
	Referencers().RemoveSingle(this);
}

void CollectGarbage(EObjectFlags KeepFlags, bool bPerformFullPurge)
{
	// A nested call, for example from an object's destroy hook, returns without doing anything.
	if (GIsCollecting)
	{
		return;
	}
	GIsCollecting = true;
	const int32 NumSlots = GUObjectArray.GetObjectArrayNum();
	FReachabilityCollector Collector(NumSlots);

	for (int32 Index = 0; Index < NumSlots; ++Index)
	{
		const FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (!Item || !Item->Object)
		{
			continue;
		}
		UObject* Object = static_cast<UObject*>(Item->Object);
		const bool bKept = KeepFlags != RF_NoFlags && Object->HasAnyFlags(KeepFlags) && !Item->IsGarbage();
		if (Item->IsRootSet() || bKept || Item->HasAnyFlags(EInternalObjectFlags::PendingConstruction))
		{
			Collector.Mark(Object);
		}
	}
	// Iterates over a copy, so a referencer that registers during the loop can't disturb the
	// iteration.
	const TArray<FGCObject*> ReferencersNow = Referencers();
	for (FGCObject* Referencer : ReferencersNow)
	{
		Referencer->AddReferencedObjects(Collector);
	}
	Collector.Propagate();

	TArray<UObject*> Unreachable;
	for (int32 Index = 0; Index < NumSlots; ++Index)
	{
		FUObjectItem* Item = GUObjectArray.IndexToObject(Index);
		if (Item && Item->Object && !Collector.IsReached(Index))
		{
			Item->SetFlags(EInternalObjectFlags::Unreachable);
			Unreachable.Add(static_cast<UObject*>(Item->Object));
		}
	}
	// Three separate passes: during both destroy steps the memory of every other unreachable
	// object still exists, so objects in the set may refer to each other.
	for (UObject* Object : Unreachable)
	{
		Object->ConditionalBeginDestroy();
	}
	for (UObject* Object : Unreachable)
	{
		Object->ConditionalFinishDestroy();
	}
	for (UObject* Object : Unreachable)
	{
		delete Object;
	}
	GLastFreedCount = Unreachable.Num();
	GIsCollecting = false;
}

int32 GetLastGarbageCollectionFreedCount()
{
	return GLastFreedCount;
}

bool IsGarbageCollecting()
{
	return GIsCollecting;
}
