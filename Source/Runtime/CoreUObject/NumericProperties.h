/*
 * Reads, writes, compares and converts to text the number, enum and bool values that reflection
 * finds at raw addresses. A caller that knows only FNumericProperty can fetch a value as int64,
 * uint64 or double, and TProperty_Numeric<T> casts to and from the stored type. FByteProperty adds
 * an optional enum to a uint8, while FEnumProperty wraps a separate numeric property and hands it
 * the storage work. FBoolProperty goes through a getter and setter pair when its value is a
 * bit-field. The numeric casts do no range check, so a caller has to pick the accessor that fits
 * the value.
 */
#pragma once

#include "CoreUObject/Property.h"

class UEnum;

// Integer and floating-point properties. Text: decimal integers; floats with six decimals ("1.000000").
class FNumericProperty : public FProperty
{
public:
	using FProperty::FProperty;

	virtual bool IsFloatingPoint() const = 0;
	virtual bool IsInteger() const { return !IsFloatingPoint(); }
	virtual int64 GetSignedIntPropertyValue(const void* Data) const = 0;
	virtual uint64 GetUnsignedIntPropertyValue(const void* Data) const = 0;
	virtual double GetFloatingPointPropertyValue(const void* Data) const = 0;
	// The int64 and uint64 overloads rank equally for a plain int argument, so
	// SetIntPropertyValue(Data, 5) is ambiguous and the caller has to cast to one of the two
	// types.
	virtual void SetIntPropertyValue(void* Data, int64 Value) const = 0;
	virtual void SetIntPropertyValue(void* Data, uint64 Value) const = 0;
	virtual void SetFloatingPointPropertyValue(void* Data, double Value) const = 0;
	// The enum of a TEnumAsByte property; null for plain numbers.
	virtual UEnum* GetIntPropertyEnum() const { return nullptr; }
	FString GetNumericPropertyValueToString(const void* Data) const;
	// Parses a number (or, for enum-backed bytes, an enum name) into the value; false if it is not one.
	bool SetNumericPropertyValueFromString(void* Data, const TCHAR* Value) const;
};

template <typename T>
class TProperty_Numeric : public TProperty<T, FNumericProperty>
{
public:
	using TProperty<T, FNumericProperty>::TProperty;

	bool IsFloatingPoint() const override { return std::is_floating_point_v<T>; }
	// A float is cut toward zero, so 2.9 reads as 2 and -2.9 as -2; NaN or a value outside the
	// int64 range makes the conversion undefined. A uint64 above the int64 maximum comes out
	// negative.
	int64 GetSignedIntPropertyValue(const void* Data) const override { return static_cast<int64>(*static_cast<const T*>(Data)); }
	// A negative integer wraps: an int8 of -1 reads as 18446744073709551615. Where the sign
	// matters, look at the signed getter first.
	uint64 GetUnsignedIntPropertyValue(const void* Data) const override { return static_cast<uint64>(*static_cast<const T*>(Data)); }
	// A double holds whole numbers exactly only up to 2^53, so an int64 of 9007199254740993 comes
	// back as 9007199254740992. Use the integer getters for large 64-bit values.
	double GetFloatingPointPropertyValue(const void* Data) const override { return static_cast<double>(*static_cast<const T*>(Data)); }
	// Narrowing keeps the low bits and reports nothing: writing 300 to a uint8 stores 44 (300 -
	// 256). Range checks belong before the call.
	void SetIntPropertyValue(void* Data, int64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
	void SetIntPropertyValue(void* Data, uint64 Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }
	// For an integer T the fraction is dropped, so 3.9 stores 3. A value that T cannot hold after
	// that is undefined behaviour, so it must be clamped or refused beforehand.
	void SetFloatingPointPropertyValue(void* Data, double Value) const override { *static_cast<T*>(Data) = static_cast<T>(Value); }

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override
	{
		// Exact comparison without tolerance. For floats, 0.0 and -0.0 are identical, while a NaN
		// differs even from itself.
		return *static_cast<const T*>(A) == *static_cast<const T*>(B);
	}
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override
	{
		// Appends, so text already in ValueStr survives. The this-> is needed because the base
		// class depends on T and a bare name would not be looked up there.
		ValueStr += this->GetNumericPropertyValueToString(PropertyValue);
	}
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};

class FInt8Property : public TProperty_Numeric<int8>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FInt16Property : public TProperty_Numeric<int16>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FIntProperty : public TProperty_Numeric<int32>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FInt64Property : public TProperty_Numeric<int64>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FUInt16Property : public TProperty_Numeric<uint16>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FUInt32Property : public TProperty_Numeric<uint32>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FUInt64Property : public TProperty_Numeric<uint64>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FFloatProperty : public TProperty_Numeric<float>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};
class FDoubleProperty : public TProperty_Numeric<double>
{
public:
	using TProperty_Numeric::TProperty_Numeric;
};

// uint8, optionally carrying an enum (TEnumAsByte<E>): text then uses the enum's short names.
class FByteProperty : public TProperty_Numeric<uint8>
{
public:
	using TProperty_Numeric::TProperty_Numeric;

	// GetIntPropertyEnum hands this out as it stands, so until it is set an enum-backed byte looks
	// like a plain number to callers.
	UEnum* Enum = nullptr;
	UEnum* (*EnumGetter)() = nullptr;
	UEnum* GetIntPropertyEnum() const override { return Enum; }
	void Link() override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};

// An enum class (or plain enum) member stored in its underlying integer type. Text: the short entry name.
class FEnumProperty : public FProperty
{
public:
	FEnumProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, FNumericProperty* InUnderlying, UEnum* (*InEnumGetter)());
	~FEnumProperty() override;

	FNumericProperty* GetUnderlyingProperty() const { return UnderlyingProp; }
	UEnum* GetEnum() const { return Enum; }
	void Link() override;

	// UnderlyingProp is used without a null test here and in the copy and compare calls below, so
	// it has to be set before the property handles a value.
	void InitializeValue(void* Dest) const override { UnderlyingProp->InitializeValue(Dest); }
	// Nothing to release: the stored value is a plain integer.
	void DestroyValue(void* Dest) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override { UnderlyingProp->CopySingleValue(Dest, Src); }
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override { return UnderlyingProp->Identical(A, B, PortFlags); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;

private:
	FNumericProperty* UnderlyingProp;
	UEnum* Enum = nullptr;
	UEnum* (*EnumGetter)() = nullptr;
};

// bool, either a plain bool member or a one-bit bit-field reached through accessors (a bit cannot be addressed, so
// for a bit-field the "value address" is the container itself). Text: "True" / "False".
class FBoolProperty : public FProperty
{
public:
	using FGetter = bool (*)(const void* Container);
	using FSetter = void (*)(void* Container, bool bValue);

	explicit FBoolProperty(const FPropertyParams& Params);
	FBoolProperty(const FPropertyParams& Params, FGetter InGetter, FSetter InSetter);

	// Getter alone decides which kind this is, so the getter and setter have to be supplied as a
	// pair.
	bool IsNativeBool() const { return Getter == nullptr; }
	bool GetPropertyValue(const void* Address) const;
	void SetPropertyValue(void* Address, bool bValue) const;
	bool GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return GetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
	}
	void SetPropertyValue_InContainer(void* Container, bool bValue, int32 ArrayIndex = 0) const
	{
		SetPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), bValue);
	}

	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override {}
	// Going through the accessors changes just the one bit; a byte copy would also overwrite
	// neighbouring bit-fields in the same storage. For a bit-field, Dest and Src are containers.
	void CopySingleValue(void* Dest, const void* Src) const override { SetPropertyValue(Dest, GetPropertyValue(Src)); }
	// Compares the bools that were read, not raw bytes, so other bits packed beside a bit-field
	// cannot affect the result.
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override { return GetPropertyValue(A) == GetPropertyValue(B); }
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;

private:
	FGetter Getter = nullptr;
	FSetter Setter = nullptr;
};
