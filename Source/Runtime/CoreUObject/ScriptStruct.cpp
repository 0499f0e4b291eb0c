/*
 * Runs the lifetime, comparison and text conversion of struct values held in untyped memory. The
 * struct's C++ operations are used where they exist and offer the task; otherwise the reflected
 * properties are walked, base struct first. Memory has to pass through InitializeStruct before it
 * is copied into or read, and through DestroyStruct at the end. ImportText finds fields by name,
 * not by position, so it does not depend on the order ExportText writes.
 */
#include "CoreUObject/ScriptStruct.h"

#include "Core/Logging.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/PropertyText.h"
#include "CoreUObject/UObjectGlobals.h"

// Dest is raw memory for ArrayDim elements laid end to end: with a structure size of 24, element 2
// starts at byte 48. Running this over a live value would skip that value's destructor.
void UScriptStruct::InitializeStruct(void* Dest, int32 ArrayDim) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		void* Element = static_cast<uint8*>(Dest) + Index * GetStructureSize();
		if (CppStructOps)
		{
			CppStructOps->Construct(Element);
			continue;
		}
		for (FProperty* Property : GetPropertiesBaseFirst())
		{
			Property->InitializeValue_InContainer(Element);
		}
	}
}

void UScriptStruct::DestroyStruct(void* Dest, int32 ArrayDim) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		void* Element = static_cast<uint8*>(Dest) + Index * GetStructureSize();
		if (CppStructOps)
		{
			CppStructOps->Destruct(Element);
			continue;
		}
		for (FProperty* Property : GetPropertiesBaseFirst())
		{
			Property->DestroyValue_InContainer(Element);
		}
	}
}

void UScriptStruct::CopyScriptStruct(void* Dest, const void* Src, int32 ArrayDim) const
{
	for (int32 Index = 0; Index < ArrayDim; ++Index)
	{
		void* DestElement = static_cast<uint8*>(Dest) + Index * GetStructureSize();
		const void* SrcElement = static_cast<const uint8*>(Src) + Index * GetStructureSize();
		if (CppStructOps)
		{
			// The C++ copy is an assignment, so the destination must already hold a constructed
			// value.
			CppStructOps->Copy(DestElement, SrcElement);
			continue;
		}
		for (FProperty* Property : GetPropertiesBaseFirst())
		{
			Property->CopyCompleteValue_InContainer(DestElement, SrcElement);
		}
	}
}

// Compares one pair of values and takes no element count, unlike the calls above. PortFlags
// reaches only the property path.
bool UScriptStruct::CompareScriptStruct(const void* A, const void* B, uint32 PortFlags) const
{
	if (CppStructOps && CppStructOps->HasIdentical())
	{
		return CppStructOps->Identical(A, B);
	}
	for (FProperty* Property : GetPropertiesBaseFirst())
	{
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			if (!Property->Identical_InContainer(A, B, Index, PortFlags))
			{
				return false;
			}
		}
	}
	return true;
}

void UScriptStruct::ExportText(FString& ValueStr, const void* Value, const void* Defaults, UObject* OwnerObject, int32 PortFlags,
	UObject* ExportRootScope) const
{
	if (CppStructOps && CppStructOps->HasExportTextItem())
	{
		CppStructOps->ExportTextItem(ValueStr, Value, PortFlags);
		return;
	}
	ValueStr += TCHAR('(');
	bool bFirst = true;
	for (FProperty* Property : GetPropertiesBaseFirst())
	{
		for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
		{
			// The comma goes before each entry but the first, and array elements are entries of
			// their own: a single X and a two-element Y give "(X=1,Y(0)=2,Y(1)=3)".
			if (!bFirst)
			{
				ValueStr += TCHAR(',');
			}
			bFirst = false;
			ValueStr += Property->GetName();
			if (Property->ArrayDim > 1)
			{
				ValueStr += FString::Printf(TEXT("(%d)"), Index);
			}
			ValueStr += TCHAR('=');
			// PPF_Delimited makes string values come out quoted, so a comma or bracket inside one
			// cannot end the field early.
			Property->ExportTextItem_Direct(ValueStr, Property->ContainerPtrToValuePtr<void>(Value, Index), nullptr, OwnerObject,
				PortFlags | PPF_Delimited, ExportRootScope);
		}
	}
	ValueStr += TCHAR(')');
}

const TCHAR* UScriptStruct::ImportText(const TCHAR* Buffer, void* Value, UObject* OwnerObject, int32 PortFlags, FOutputDevice* ErrorText,
	const FString& StructName) const
{
	Buffer = PropertyText::SkipWhitespace(Buffer);
	if (CppStructOps && CppStructOps->HasImportTextItem())
	{
		// The custom reader gets a copy of the position. When it fails, Buffer is still at the
		// start, and text opening with "(" gets a second try as a field list.
		const TCHAR* Cursor = Buffer;
		if (CppStructOps->ImportTextItem(Cursor, Value, PortFlags))
		{
			return Cursor;
		}
		if (*Buffer != TCHAR('('))
		{
			return nullptr;
		}
	}
	if (*Buffer != TCHAR('('))
	{
		return nullptr;
	}
	++Buffer;
	for (;;)
	{
		Buffer = PropertyText::SkipWhitespace(Buffer);
		// This test also accepts "()" and a comma before the closing bracket, as in "(A=1,)".
		// Fields that are not named keep the values they had.
		if (*Buffer == TCHAR(')'))
		{
			return Buffer + 1;
		}
		FString FieldName;
		Buffer = PropertyText::ReadIdentifier(Buffer, FieldName);
		if (FieldName.IsEmpty())
		{
			return nullptr;
		}
		int32 ArrayIndex = 0;
		Buffer = PropertyText::SkipWhitespace(Buffer);
		if (*Buffer == TCHAR('(') || *Buffer == TCHAR('['))
		{
			const TCHAR Close = *Buffer == TCHAR('(') ? TCHAR(')') : TCHAR(']');
			FString IndexText;
			++Buffer;
			while (*Buffer && *Buffer != Close)
			{
				IndexText += *Buffer++;
			}
			int64 Parsed = 0;
			// The loop above also stops at the end of the text, so an unclosed index is caught
			// here.
			if (*Buffer != Close || !PropertyText::ParseSigned(IndexText, Parsed))
			{
				return nullptr;
			}
			ArrayIndex = static_cast<int32>(Parsed);
			Buffer = PropertyText::SkipWhitespace(Buffer + 1);
		}
		if (*Buffer != TCHAR('='))
		{
			return nullptr;
		}
		++Buffer;
		FProperty* Property = FindPropertyByName(FName(FieldName));
		// An index outside the array is treated like an unknown name: Y(2) on a two-element Y is
		// skipped and reading goes on with the next field.
		if (!Property || ArrayIndex < 0 || ArrayIndex >= Property->ArrayDim)
		{
			UE_LOG(LogUObjectGlobals, Warning, TEXT("%s has no field %s; its value is skipped"), *StructName, *FieldName);
			Buffer = PropertyText::SkipValue(Buffer);
		}
		else
		{
			Buffer = Property->ImportText_Direct(PropertyText::SkipWhitespace(Buffer), Property->ContainerPtrToValuePtr<void>(Value, ArrayIndex),
				OwnerObject, PortFlags | PPF_Delimited, ErrorText);
		}
		// A failed read gives null, which has to be caught before the position is used again.
		if (!Buffer)
		{
			return nullptr;
		}
		Buffer = PropertyText::SkipWhitespace(Buffer);
		if (*Buffer == TCHAR(','))
		{
			++Buffer;
		}
		else if (*Buffer != TCHAR(')'))
		{
			return nullptr;
		}
	}
}
