/*
 * Declares the reflected property types for FString, FName and FText, which differ in how they
 * compare values but share their text handling, apart from the macro forms that text properties
 * also read.
 */
#pragma once

#include "Core/Name.h"
#include "Core/Text.h"
#include "CoreUObject/Property.h"

// Text: the raw string at top level; quoted with escapes inside structs, arrays and maps.
class FStrProperty : public TProperty<FString, FProperty>
{
public:
	using TProperty::TProperty;
	// A and B point at the values themselves, not at the structs that hold them, and PortFlags
	// does not affect the result.
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	// Appends to ValueStr, which may already hold earlier fields.
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	// Returns the position after the text it consumed, or null on failure with the property
	// unchanged.
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};

// Uses the same text forms as a string property, converting between FName and FString on the way.
class FNameProperty : public TProperty<FName, FProperty>
{
public:
	using TProperty::TProperty;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};

// Reads plain and quoted text and the INVTEXT("..."), LOCTEXT("key", "...") and NSLOCTEXT("ns", "key", "...") forms.
class FTextProperty : public TProperty<FText, FProperty>
{
public:
	using TProperty::TProperty;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};
