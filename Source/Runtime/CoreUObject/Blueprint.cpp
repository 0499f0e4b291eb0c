/*
 * Builds a class at run time from a parent class and two JSON texts. InitializeFromParent only
 * stores the texts; they are applied when InitializeDefaultObject runs, which also collects the
 * names of the overridden properties. InitializeInstance copies the properties with those names
 * from the archetype, so it has an effect only once the default object has been initialised.
 */
#include "CoreUObject/Blueprint.h"

#include "CoreUObject/JsonPropertyImport.h"
#include "CoreUObject/Property.h"

void UBlueprintGeneratedClass::InitializeFromParent(UClass* Parent, const FString& InDefaultsJson, const FString& InSubobjectDefaultsJson,
	const FString& InSourceName)
{
	SetSuperStruct(Parent);
	SetPropertiesSize(Parent->GetPropertiesSize(), Parent->GetMinAlignment());
	ClassFlags = (Parent->ClassFlags & CLASS_Inherit) | CLASS_CompiledFromBlueprint | CLASS_Constructed;
	ClassConfigName = Parent->ClassConfigName;
	ClassConstructor = Parent->ClassConstructor;
	ClassAddReferencedObjects = Parent->ClassAddReferencedObjects;
	ClassWithin = Parent->ClassWithin;
	DefaultsJson = InDefaultsJson;
	SubobjectDefaultsJson = InSubobjectDefaultsJson;
	SourceName = InSourceName;
	// Must follow SetSuperStruct, because the replication records start as a copy of the parent's.
	SetUpRuntimeReplicationData();
}

void UBlueprintGeneratedClass::InitializeDefaultObject(UObject* DefaultObject) const
{
	// The base step loads config values first, so a JSON default for the same property wins.
	UClass::InitializeDefaultObject(DefaultObject);
	OverriddenProperties.Reset();
	OverriddenSubobjectProperties.Empty();
	if (!DefaultsJson.IsEmpty())
	{
		JsonPropertyImport::ApplyObjectJson(DefaultObject, DefaultsJson, SourceName, &OverriddenProperties);
	}
	if (!SubobjectDefaultsJson.IsEmpty())
	{
		JsonPropertyImport::ApplySubobjectsJson(DefaultObject, SubobjectDefaultsJson, SourceName, &OverriddenSubobjectProperties);
	}
}

void UBlueprintGeneratedClass::InitializeInstance(UObject* Instance, const UObject* Archetype) const
{
	UClass::InitializeInstance(Instance, Archetype);
	if (!Archetype)
	{
		return;
	}
	for (const FName& Name : OverriddenProperties)
	{
		if (const FProperty* Property = FindPropertyByName(Name))
		{
			Property->CopyCompleteValue_InContainer(Instance, Archetype);
		}
	}
	for (const auto& Pair : OverriddenSubobjectProperties)
	{
		UObject* Target = Instance->GetDefaultSubobjectByName(Pair.Key);
		const UObject* Source = Archetype->GetDefaultSubobjectByName(Pair.Key);
		// Both subobjects must have the same class, since one property's offset is used to read
		// from Source and write to Target.
		if (!Target || !Source || Target->GetClass() != Source->GetClass())
		{
			continue;
		}
		for (const FName& Name : Pair.Value)
		{
			if (const FProperty* Property = Target->GetClass()->FindPropertyByName(Name))
			{
				Property->CopyCompleteValue_InContainer(Target, Source);
			}
		}
	}
}
