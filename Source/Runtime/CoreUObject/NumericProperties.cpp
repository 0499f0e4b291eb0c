/*
 * Converts numeric, byte, enum and bool properties to and from text. The import methods take a
 * token from the buffer with PropertyText, parse it and store the value only if parsing succeeds;
 * they return the position where reading ended, or null on failure. Numeric types share one
 * template method built on SetNumericPropertyValueFromString, while an enum property does its own
 * name lookup and leaves memory access to an underlying numeric property. Link() must run before
 * enum names can be used, since it fetches the UEnum.
 */
#include "CoreUObject/NumericProperties.h"

#include "CoreUObject/Enum.h"
#include "CoreUObject/PropertyText.h"

FString FNumericProperty::GetNumericPropertyValueToString(const void* Data) const
{
	if (IsFloatingPoint())
	{
		// Fixed at six decimals: 0.1234567 is written as 0.123457, and 0.0000001 as 0.000000.
		return FString::Printf(TEXT("%f"), GetFloatingPointPropertyValue(Data));
	}
	// Only 64-bit unsigned values need this branch. Narrower ones fit in int64, but
	// 18446744073709551615 read as signed would print as -1.
	if (GetSize() == 8 && GetCPPType().StartsWith(TEXT("uint")))
	{
		return LexToString(GetUnsignedIntPropertyValue(Data));
	}
	return LexToString(GetSignedIntPropertyValue(Data));
}

bool FNumericProperty::SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const
{
	const FString Text(Value);
	if (IsFloatingPoint())
	{
		double Parsed = 0.0;
		if (!PropertyText::ParseFloating(Text, Parsed))
		{
			return false;
		}
		SetFloatingPointPropertyValue(Data, Parsed);
		return true;
	}
	if (UEnum* Enum = GetIntPropertyEnum())
	{
		// Text that is not an enumerator name falls through to the number parsers, so both a name
		// and its number can be given.
		const int64 EnumValue = Enum->GetValueByNameString(Text);
		if (EnumValue != INDEX_NONE)
		{
			SetIntPropertyValue(Data, EnumValue);
			return true;
		}
	}
	int64 Signed = 0;
	if (PropertyText::ParseSigned(Text, Signed))
	{
		SetIntPropertyValue(Data, Signed);
		return true;
	}
	// A second attempt for text the signed parser refused, which leaves room for values above
	// 9223372036854775807.
	uint64 Unsigned = 0;
	if (PropertyText::ParseUnsigned(Text, Unsigned))
	{
		SetIntPropertyValue(Data, Unsigned);
		return true;
	}
	return false;
}

template <typename T>
const TCHAR* TProperty_Numeric<T>::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Token;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Token, PortFlags | PPF_Delimited);
	if (!End || !this->SetNumericPropertyValueFromString(PropertyValue, *Token))
	{
		return nullptr;
	}
	return End;
}

// The template body lives in this source file, so other files depend on these instantiations at
// link time. A new numeric type needs its own line here.
template class TProperty_Numeric<int8>;
template class TProperty_Numeric<int16>;
template class TProperty_Numeric<int32>;
template class TProperty_Numeric<int64>;
template class TProperty_Numeric<uint8>;
template class TProperty_Numeric<uint16>;
template class TProperty_Numeric<uint32>;
template class TProperty_Numeric<uint64>;
template class TProperty_Numeric<float>;
template class TProperty_Numeric<double>;

void FByteProperty::Link()
{
	// The enum is fetched through a function at link time rather than in the constructor. A second
	// call keeps the Enum already found.
	if (EnumGetter && !Enum)
	{
		Enum = EnumGetter();
	}
}

void FByteProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	const uint8 Value = *static_cast<const uint8*>(PropertyValue);
	if (Enum && Enum->IsValidEnumValue(Value))
	{
		ValueStr += Enum->GetNameStringByValue(Value);
		return;
	}
	// Widened to int32 so that the byte is written as a number, never as a character.
	ValueStr += LexToString(static_cast<int32>(Value));
}

const TCHAR* FByteProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	return TProperty_Numeric<uint8>::ImportText_Direct(Buffer, PropertyValue, OwnerObject, PortFlags, ErrorText);
}

FEnumProperty::FEnumProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, FNumericProperty* InUnderlying,
	UEnum* (*InEnumGetter)())
	: FProperty(Params, InSize, InAlignment), UnderlyingProp(InUnderlying), EnumGetter(InEnumGetter)
{
	// Takes ownership of InUnderlying, which must be non-null, allocated with new and not shared:
	// the destructor deletes it.
	UnderlyingProp->SetOwner(this);
}

FEnumProperty::~FEnumProperty()
{
	delete UnderlyingProp;
}

void FEnumProperty::Link()
{
	if (EnumGetter && !Enum)
	{
		Enum = EnumGetter();
	}
}

void FEnumProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	// The underlying property does the read, so the enum's real storage width is respected.
	const int64 Value = UnderlyingProp->GetSignedIntPropertyValue(PropertyValue);
	if (Enum && Enum->IsValidEnumValue(Value))
	{
		ValueStr += Enum->GetNameStringByValue(Value);
		return;
	}
	ValueStr += LexToString(Value);
}

const TCHAR* FEnumProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Token;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Token, PortFlags | PPF_Delimited);
	if (!End)
	{
		return nullptr;
	}
	if (Enum)
	{
		// Looks up an index rather than a value, so an enumerator whose value is -1 cannot be
		// mistaken for INDEX_NONE.
		const int32 Index = Enum->GetIndexByNameString(Token);
		if (Index != INDEX_NONE)
		{
			UnderlyingProp->SetIntPropertyValue(PropertyValue, Enum->GetValueByIndex(Index));
			return End;
		}
	}
	int64 Number = 0;
	// A number must belong to the enum when one is known. With enumerators 0, 1 and 2, "2" is
	// stored, while "7" returns null and leaves the value untouched.
	if (PropertyText::ParseSigned(Token, Number) && (!Enum || Enum->IsValidEnumValue(Number)))
	{
		UnderlyingProp->SetIntPropertyValue(PropertyValue, Number);
		return End;
	}
	return nullptr;
}

FBoolProperty::FBoolProperty(const FPropertyParams& Params) : FProperty(Params, static_cast<int32>(sizeof(bool)), static_cast<int32>(alignof(bool)))
{
}

// The size is 0 because reads and writes go through the two functions instead of a bool at the
// address. Pass both: the getter and setter are tested separately, and a missing one falls back to
// plain bool access.
FBoolProperty::FBoolProperty(const FPropertyParams& Params, FGetter InGetter, FSetter InSetter)
	: FProperty(Params, 0, 1), Getter(InGetter), Setter(InSetter)
{
}

bool FBoolProperty::GetPropertyValue(const void* Address) const
{
	return Getter ? Getter(Address) : *static_cast<const bool*>(Address);
}

void FBoolProperty::SetPropertyValue(void* Address, bool bValue) const
{
	if (Setter)
	{
		Setter(Address, bValue);
	}
	else
	{
		*static_cast<bool*>(Address) = bValue;
	}
}

void FBoolProperty::InitializeValue(void* Dest) const
{
	// Without a native bool, Dest must not be written as one, so nothing is initialised here.
	if (IsNativeBool())
	{
		*static_cast<bool*>(Dest) = false;
	}
}

void FBoolProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	ValueStr += GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False");
}

const TCHAR* FBoolProperty::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	FString Token;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Token, PortFlags | PPF_Delimited);
	bool bValue = false;
	if (!End || !PropertyText::ParseBool(Token, bValue))
	{
		return nullptr;
	}
	SetPropertyValue(PropertyValue, bValue);
	return End;
}
