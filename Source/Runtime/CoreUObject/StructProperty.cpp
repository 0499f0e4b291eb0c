/*
 * Handles a struct held by value by forwarding construction, destruction, copying, comparison and
 * text conversion to its UScriptStruct. Link has to resolve Struct before those calls, because
 * they dereference it unchecked; ContainsObjectReference alone tolerates null and answers false.
 * VisitReferences walks the struct's own properties, so references inside nested structs are
 * reached by recursion.
 */
#include "CoreUObject/StructProperty.h"

#include "CoreUObject/ScriptStruct.h"

FStructProperty::FStructProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, UScriptStruct* (*InStructGetter)())
	: FProperty(Params, InSize, InAlignment), StructGetter(InStructGetter)
{
}

void FStructProperty::Link()
{
	// A Struct that is already set is kept, so linking again does not repeat the lookup.
	if (!Struct && StructGetter)
	{
		Struct = StructGetter();
	}
}

void FStructProperty::InitializeValue(void* Dest) const
{
	Struct->InitializeStruct(Dest);
}

void FStructProperty::DestroyValue(void* Dest) const
{
	Struct->DestroyStruct(Dest);
}

void FStructProperty::CopySingleValue(void* Dest, const void* Src) const
{
	Struct->CopyScriptStruct(Dest, Src);
}

bool FStructProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	return Struct->CompareScriptStruct(A, B, PortFlags);
}

void FStructProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	Struct->ExportText(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
}

const TCHAR* FStructProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	return Struct->ImportText(Buffer, PropertyValue, OwnerObject, PortFlags, ErrorText, Struct->GetName());
}

bool FStructProperty::ContainsObjectReference() const
{
	return Struct && Struct->HasObjectReferences();
}

void FStructProperty::VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const
{
	if (!ContainsObjectReference())
	{
		return;
	}
	for (FProperty* Property : Struct->GetPropertiesBaseFirst())
	{
		if (!Property->ContainsObjectReference())
		{
			continue;
		}
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			// Value is the start of the struct and so acts as the container of its members. A
			// member with ArrayDim 3 is visited at indices 0, 1 and 2.
			Property->VisitReferences(Property->ContainerPtrToValuePtr<void>(Value, Index), Collector, Referencer);
		}
	}
}
