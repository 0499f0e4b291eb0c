/*
 * Declares the property type that treats a whole struct as one value and leaves the work on its
 * contents to the struct's reflection object.
 */
#pragma once

#include "CoreUObject/Property.h"

class UScriptStruct;

// A USTRUCT (or engine math struct) held by value.
class FStructProperty : public FProperty
{
public:
	FStructProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, UScriptStruct* (*InStructGetter)());

	// Null until Link runs, unless other code sets it first, in which case Link leaves it alone.
	UScriptStruct* Struct = nullptr;
	void Link() override;

	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override;
	void CopySingleValue(void* Dest, const void* Src) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
	bool ContainsObjectReference() const override;
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;

private:
	// Held as a function so that the struct object is fetched in Link and need not exist when the
	// property is constructed.
	UScriptStruct* (*StructGetter)() = nullptr;
};
