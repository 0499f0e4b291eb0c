/*
 * Manages the property lists of reflected types linked through their super structs. Name and
 * ancestry queries walk up that chain, while the base-first list and the reference flag are worked
 * out on first use and cached.
 */
#include "CoreUObject/Struct.h"

#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Property.h"

UStruct::~UStruct()
{
	for (FProperty* Property : OwnProperties)
	{
		delete Property;
	}
}

bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	if (!SomeBase)
	{
		return false;
	}
	for (const UStruct* Struct = this; Struct; Struct = Struct->GetSuperStruct())
	{
		if (Struct == SomeBase)
		{
			return true;
		}
	}
	return false;
}

void UStruct::AddCppProperty(FProperty* Property)
{
	Property->SetOwner(this);
	OwnProperties.Add(Property);
	// Only this struct's caches are reset. Structs derived from it keep theirs, so properties have
	// to be added before those are first used.
	CachedHasReferences = -1;
	bBaseFirstValid = false;
}

const TArray<FProperty*>& UStruct::GetPropertiesBaseFirst() const
{
	if (!bBaseFirstValid)
	{
		// With A and B in the super struct and C here, the list becomes A, B, C.
		CachedBaseFirst = SuperStruct ? SuperStruct->GetPropertiesBaseFirst() : TArray<FProperty*>();
		CachedBaseFirst.Append(OwnProperties);
		bBaseFirstValid = true;
	}
	return CachedBaseFirst;
}

FProperty* UStruct::FindPropertyByName(FName Name) const
{
	// The walk starts at this struct, so its own property hides an inherited one of the same name.
	for (const UStruct* Struct = this; Struct; Struct = Struct->GetSuperStruct())
	{
		for (FProperty* Property : Struct->OwnProperties)
		{
			if (Property->GetFName() == Name)
			{
				return Property;
			}
		}
	}
	return nullptr;
}

bool UStruct::HasObjectReferences() const
{
	if (CachedHasReferences < 0)
	{
		bool bHas = SuperStruct && SuperStruct->HasObjectReferences();
		for (const FProperty* Property : OwnProperties)
		{
			bHas |= Property->ContainsObjectReference();
		}
		CachedHasReferences = bHas ? 1 : 0;
	}
	return CachedHasReferences == 1;
}

void UStruct::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	UStruct* This = static_cast<UStruct*>(InThis);
	if (This->SuperStruct)
	{
		UObject* Super = This->SuperStruct;
		Collector.AddReferencedObject(Super, This);
	}
}
