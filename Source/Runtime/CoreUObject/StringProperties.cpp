/*
 * Compares string, name and text properties and converts them to and from text. The three share
 * one scheme: export goes through ExportString, and import parses into a local string before it
 * writes the property, so a failed parse returns null and leaves the old value in place. Text
 * properties try the macro forms before the plain and quoted ones.
 */
#include "CoreUObject/StringProperties.h"

#include "CoreUObject/PropertyText.h"

namespace
{
// Quoting matters inside a struct's text, where a bare value such as a,b would be cut at the
// comma.
void ExportString(FString& ValueStr, const FString& Value, int32 PortFlags)
{
	if (PortFlags & PPF_Delimited)
	{
		PropertyText::AppendQuoted(ValueStr, Value);
	}
	else
	{
		ValueStr += Value;
	}
}

// The text forms an FText may be written in: INVTEXT("x"), LOCTEXT("key", "x"), NSLOCTEXT("ns", "key", "x").
const TCHAR* ReadTextMacro(const TCHAR* Buffer, FString& Out)
{
	static const TCHAR* const Macros[] = {TEXT("INVTEXT"), TEXT("LOCTEXT"), TEXT("NSLOCTEXT")};
	static const int32 ArgCounts[] = {1, 2, 3};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const int32 Length = FCString::Strlen(Macros[Index]);
		// Macro names match without regard to case, but the bracket must follow at once, so plain
		// text such as "LOCTEXT notes" is not taken for a macro.
		if (FCString::Strnicmp(Buffer, Macros[Index], Length) != 0 || Buffer[Length] != TCHAR('('))
		{
			continue;
		}
		const TCHAR* Cursor = Buffer + Length + 1;
		FString Argument;
		for (int32 Arg = 0; Arg < ArgCounts[Index]; ++Arg)
		{
			Cursor = PropertyText::ReadQuoted(PropertyText::SkipWhitespace(Cursor), Argument);
			if (!Cursor)
			{
				return nullptr;
			}
			Cursor = PropertyText::SkipWhitespace(Cursor);
			// For the three arguments of NSLOCTEXT this expects a comma, a comma and then the
			// closing bracket; any other number of arguments fails.
			const TCHAR Expected = Arg + 1 < ArgCounts[Index] ? TCHAR(',') : TCHAR(')');
			if (*Cursor != Expected)
			{
				return nullptr;
			}
			++Cursor;
		}
		// Set only after the closing bracket has matched, so a failed attempt leaves Out untouched
		// for the caller's fallback.
		Out = Argument;
		return Cursor;
	}
	return nullptr;
}
} // namespace

bool FStrProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	// Case counts here: "Door" and "door" are different values.
	return GetPropertyValue(A).Equals(GetPropertyValue(B), ESearchCase::CaseSensitive);
}

void FStrProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ExportString(ValueStr, GetPropertyValue(PropertyValue), PortFlags);
}

const TCHAR* FStrProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Value;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Value, PortFlags);
	if (End)
	{
		GetPropertyValue(PropertyValue) = Value;
	}
	return End;
}

bool FNameProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	return GetPropertyValue(A) == GetPropertyValue(B);
}

void FNameProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ExportString(ValueStr, GetPropertyValue(PropertyValue).ToString(), PortFlags);
}

const TCHAR* FNameProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Value;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Value, PortFlags);
	if (End)
	{
		GetPropertyValue(PropertyValue) = FName(Value);
	}
	return End;
}

bool FTextProperty::Identical(const void* A, const void* B, uint32 PortFlags) const
{
	return GetPropertyValue(A).EqualTo(GetPropertyValue(B));
}

void FTextProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ExportString(ValueStr, GetPropertyValue(PropertyValue).ToString(), PortFlags);
}

const TCHAR* FTextProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Value;
	const TCHAR* Start = PropertyText::SkipWhitespace(Buffer);
	const TCHAR* End = ReadTextMacro(Start, Value);
	// Null covers both text that is no macro and a macro that is malformed; in either case the
	// same text is read again from Start as an ordinary string value.
	if (!End)
	{
		End = PropertyText::ReadStringValue(Start, Value, PortFlags);
	}
	if (End)
	{
		// Only the string goes into the FText; no key or namespace is passed along.
		GetPropertyValue(PropertyValue) = FText::FromString(Value);
	}
	return End;
}
