/*
 * Gives a reflected class its run-time behaviour: a default object made on demand, lookups that
 * climb the parent chain, and numbered slots for replicated properties. Default objects and
 * replication records are built parent first, because a child builds on what its parent holds. The
 * two initialise hooks move config values in two steps, from config to the default object and from
 * an archetype to an instance.
 */
#include "CoreUObject/Class.h"

#include "CoreUObject/Function.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	if (!ClassDefaultObject && bCreateIfNeeded)
	{
		return CreateDefaultObject();
	}
	return ClassDefaultObject;
}

UObject* UClass::CreateDefaultObject() const
{
	// ClassDefaultObject is still null during construction, so without this flag a nested request
	// would start a second construction. Callers of GetDefaultObject can therefore get null even
	// when they ask for creation.
	if (bCreatingDefaultObject)
	{
		// Asked for again while its own constructor runs.
		return nullptr;
	}
	if (UClass* Super = GetSuperClass())
	{
		Super->GetDefaultObject();
	}
	bCreatingDefaultObject = true;
	FStaticConstructObjectParameters Params(this);
	Params.Outer = GetOuter();
	Params.Name = FName(FString(TEXT("Default__")) + GetName());
	Params.SetFlags = RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject;
	UObject* DefaultObject = StaticConstructObject_Internal(Params);
	bCreatingDefaultObject = false;
	const_cast<UClass*>(this)->ClassDefaultObject = DefaultObject;
	return DefaultObject;
}

UFunction* UClass::FindFunctionByName(FName Name, EIncludeSuperFlag IncludeSuper) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		if (UFunction* const* Found = Class->FuncMap.Find(Name))
		{
			return *Found;
		}
		if (IncludeSuper == EIncludeSuperFlag::ExcludeSuper)
		{
			break;
		}
	}
	return nullptr;
}

void UClass::AddFunctionToFunctionMap(UFunction* Function)
{
	// FuncMap answers lookups by name, while OwnFunctions is the list that AddReferencedObjects
	// reports, so a function has to be entered in both.
	FuncMap.Add(Function->GetFName(), Function);
	OwnFunctions.Add(Function);
}

const FImplementedInterface* UClass::FindInterface(const UClass* SomeInterface) const
{
	for (const UClass* Class = this; Class; Class = Class->GetSuperClass())
	{
		for (const FImplementedInterface& Interface : Class->Interfaces)
		{
			// IsChildOf lets a class that implements a derived interface also match that
			// interface's base.
			if (Interface.Class && Interface.Class->IsChildOf(SomeInterface))
			{
				return &Interface;
			}
		}
	}
	return nullptr;
}

bool UClass::ImplementsInterface(const UClass* SomeInterface) const
{
	return SomeInterface && FindInterface(SomeInterface) != nullptr;
}

UClass* UClass::GetNativeClass() const
{
	const UClass* Class = this;
	while (Class && !Class->IsNative())
	{
		Class = Class->GetSuperClass();
	}
	return const_cast<UClass*>(Class);
}

bool UClass::HasConfigProperties() const
{
	for (const FProperty* Property : GetPropertiesBaseFirst())
	{
		if (Property->HasAnyPropertyFlags(CPF_Config))
		{
			return true;
		}
	}
	return false;
}

void UClass::SetUpRuntimeReplicationData()
{
	ClassReps.Reset();
	if (UClass* Super = GetSuperClass())
	{
		if (Super->ClassReps.IsEmpty())
		{
			Super->SetUpRuntimeReplicationData();
		}
		ClassReps = Super->ClassReps;
	}
	for (FProperty* Property : GetOwnProperties())
	{
		if (!Property->HasAnyPropertyFlags(CPF_Net))
		{
			continue;
		}
		// RepIndex is the property's first slot. With two slots inherited, an own property of
		// ArrayDim 3 gets RepIndex 2 and fills slots 2, 3 and 4; the next replicated property gets
		// 5.
		Property->RepIndex = static_cast<uint16>(ClassReps.Num());
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			ClassReps.Add(FRepRecord{Property, Index});
		}
	}
}

void UClass::InitializeDefaultObject(UObject* DefaultObject) const
{
	if (HasConfigProperties())
	{
		DefaultObject->LoadConfig();
	}
}

void UClass::InitializeInstance(UObject* Instance, const UObject* Archetype) const
{
	if (!Archetype)
	{
		return;
	}
	for (const FProperty* Property : GetPropertiesBaseFirst())
	{
		if (Property->HasAnyPropertyFlags(CPF_Config))
		{
			Property->CopyCompleteValue_InContainer(Instance, Archetype);
		}
	}
}

void UClass::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	UStruct::AddReferencedObjects(InThis, Collector);
	UClass* This = static_cast<UClass*>(InThis);
	// Inherited functions are not reported here; they stand in the OwnFunctions of the class that
	// added them.
	Collector.AddReferencedObject(This->ClassDefaultObject, This);
	for (UFunction*& Function : This->OwnFunctions)
	{
		Collector.AddReferencedObject(Function, This);
	}
}
