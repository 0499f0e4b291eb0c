/*
 * Implements the type-independent half of a reflected property. The container forms turn an
 * owner's address into a value address and hand it to the virtual single-value operations, some
 * for the whole fixed array and some for one element.
 */
#include "CoreUObject/Property.h"

#include "CoreUObject/Class.h"

// ArrayDim is raised to at least 1, so a property recorded with 0 still gets one pass through the
// element loops.
FProperty::FProperty(const FPropertyParams& Params, int32 InElementSize, int32 InAlignment)
	: PropertyFlags(Params.Flags)
	, ArrayDim(Params.ArrayDim < 1 ? 1 : Params.ArrayDim)
	, ElementSize(InElementSize)
	, Alignment(InAlignment)
	, Name(Params.Name)
	, CppType(Params.CppType)
	, Offset(Params.Offset)
{
}

// Climbs from a nested property to the outermost one and reads the struct there; gives null when
// that owner is not a class.
UClass* FProperty::GetOwnerClass() const
{
	const FProperty* Top = this;
	while (Top->OwnerProperty)
	{
		Top = Top->OwnerProperty;
	}
	return Cast<UClass>(Top->OwnerStruct);
}

void FProperty::InitializeValue_InContainer(void* Container) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		InitializeValue(ContainerPtrToValuePtr<void>(Container, Index));
	}
}

void FProperty::DestroyValue_InContainer(void* Container) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		DestroyValue(ContainerPtrToValuePtr<void>(Container, Index));
	}
}

void FProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		// Elements lie ElementSize bytes apart: with a size of 4, index 2 is at byte 8.
		CopySingleValue(static_cast<uint8*>(Dest) + Index * ElementSize, static_cast<const uint8*>(Src) + Index * ElementSize);
	}
}

void FProperty::CopyCompleteValue_InContainer(void* Dest, const void* Src) const
{
	CopyCompleteValue(ContainerPtrToValuePtr<void>(Dest), ContainerPtrToValuePtr<void>(Src));
}

bool FProperty::Identical_InContainer(const void* A, const void* B, int32 ArrayIndex, uint32 PortFlags) const
{
	return Identical(ContainerPtrToValuePtr<void>(A, ArrayIndex), ContainerPtrToValuePtr<void>(B, ArrayIndex), PortFlags);
}

void FProperty::ExportTextItem_InContainer(FString& ValueStr, const void* Container, const void* DefaultContainer, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	// A null default must stay null; adding the offset to it would make a bogus non-null pointer.
	ExportTextItem_Direct(ValueStr, ContainerPtrToValuePtr<void>(Container), DefaultContainer ? ContainerPtrToValuePtr<void>(DefaultContainer) : nullptr,
		Parent, PortFlags, ExportRootScope);
}

const TCHAR* FProperty::ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	return ImportText_Direct(Buffer, ContainerPtrToValuePtr<void>(Container), OwnerObject, PortFlags, ErrorText);
}

const FString& FProperty::GetMetaData(const TCHAR* Key) const
{
	// Static because a reference is returned; use HasMetaData to tell a missing key from an empty
	// value.
	static const FString Empty;
	const FString* Found = MetaData.Find(FName(Key));
	return Found ? *Found : Empty;
}
