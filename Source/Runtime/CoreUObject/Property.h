#pragma once

#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/String.h"
#include "CoreUObject/ObjectFlags.h"

#include <new>

class UObject;
class UStruct;
class UClass;
class FOutputDevice;
class FReferenceCollector;

// What HeaderTool records for one property.
struct FPropertyParams
{
	FPropertyParams(const TCHAR* InName, int32 InOffset, EPropertyFlags InFlags, int32 InArrayDim, const TCHAR* InCppType)
		: Name(InName), Offset(InOffset), Flags(InFlags), ArrayDim(InArrayDim), CppType(InCppType)
	{
	}

	const TCHAR* Name;
	int32 Offset;
	EPropertyFlags Flags;
	int32 ArrayDim;
	const TCHAR* CppType;
};

// A reflected property: name, C++ type, offset in its owner, flags, and the operations on a value of its type.
// "_Direct" operations take the address of one value; "_InContainer" ones the address of the owning struct/object.
class FProperty
{
public:
	FProperty(const FPropertyParams& Params, int32 InElementSize, int32 InAlignment);
	virtual ~FProperty() = default;
	FProperty(const FProperty&) = delete;
	FProperty& operator=(const FProperty&) = delete;

	FName GetFName() const { return Name; }
	FString GetName() const { return Name.ToString(); }
	FString GetAuthoredName() const { return GetName(); }
	const FString& GetCPPType() const { return CppType; }

	EPropertyFlags PropertyFlags;
	bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) != 0; }
	bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (PropertyFlags & Flags) == Flags; }
	void SetPropertyFlags(EPropertyFlags Flags) { PropertyFlags |= Flags; }
	void ClearPropertyFlags(EPropertyFlags Flags) { PropertyFlags = PropertyFlags & ~Flags; }

	int32 ArrayDim;
	int32 ElementSize;
	int32 Alignment;
	int32 GetSize() const { return ElementSize * ArrayDim; }
	int32 GetOffset_ForInternal() const { return Offset; }
	int32 GetOffset_ForGC() const { return Offset; }

	// Replication: the notification function (ReplicatedUsing) and the slot in the class's replication records.
	FName RepNotifyFunc;
	uint16 RepIndex = 0;

	UStruct* GetOwnerStruct() const { return OwnerStruct; }
	UClass* GetOwnerClass() const;
	FProperty* GetOwnerProperty() const { return OwnerProperty; }
	void SetOwner(UStruct* Struct) { OwnerStruct = Struct; }
	void SetOwner(FProperty* Property) { OwnerProperty = Property; }

	template <typename T = void>
	T* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<T*>(static_cast<uint8*>(Container) + Offset + ElementSize * ArrayIndex);
	}
	template <typename T = void>
	const T* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
	{
		return reinterpret_cast<const T*>(static_cast<const uint8*>(Container) + Offset + ElementSize * ArrayIndex);
	}

	// ---- One value ----
	virtual void InitializeValue(void* Dest) const = 0;
	virtual void DestroyValue(void* Dest) const = 0;
	virtual void CopySingleValue(void* Dest, const void* Src) const = 0;
	virtual bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const = 0;
	virtual void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
		int32 PortFlags, UObject* ExportRootScope = nullptr) const = 0;
	// Reads a value; returns the text after it, or null (value untouched or partly set) when the text is malformed.
	virtual const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const = 0;

	// ---- All ArrayDim values of the property ----
	void InitializeValue_InContainer(void* Container) const;
	void DestroyValue_InContainer(void* Container) const;
	void CopyCompleteValue(void* Dest, const void* Src) const;
	void CopyCompleteValue_InContainer(void* Dest, const void* Src) const;
	bool Identical_InContainer(const void* A, const void* B, int32 ArrayIndex = 0, uint32 PortFlags = 0) const;
	void ExportTextItem_InContainer(FString& ValueStr, const void* Container, const void* DefaultContainer, UObject* Parent,
		int32 PortFlags, UObject* ExportRootScope = nullptr) const;
	const TCHAR* ImportText_InContainer(const TCHAR* Buffer, void* Container, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const;

	// The engine's older names for the direct forms.
	void ExportTextItem(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const
	{
		ExportTextItem_Direct(ValueStr, PropertyValue, DefaultValue, Parent, PortFlags, ExportRootScope);
	}
	const TCHAR* ImportText(const TCHAR* Buffer, void* Data, int32 PortFlags, UObject* OwnerObject, FOutputDevice* ErrorText = nullptr) const
	{
		return ImportText_Direct(Buffer, Data, OwnerObject, PortFlags, ErrorText);
	}

	// ---- Garbage collection ----
	// Whether a value can hold strong object references (directly or inside).
	virtual bool ContainsObjectReference() const { return false; }
	// Reports (and, for garbage, clears) the strong references in one value.
	virtual void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const {}

	// Resolves referenced classes, structs and enums once every type is registered.
	virtual void Link() {}

	void SetMetaData(const TCHAR* Key, const TCHAR* Value) { MetaData.Add(FName(Key), FString(Value)); }
	const FString& GetMetaData(const TCHAR* Key) const;
	bool HasMetaData(const TCHAR* Key) const { return MetaData.Contains(FName(Key)); }

	template <typename T>
	bool IsA() const
	{
		return dynamic_cast<const T*>(this) != nullptr;
	}

private:
	FName Name;
	FString CppType;
	int32 Offset;
	UStruct* OwnerStruct = nullptr;
	FProperty* OwnerProperty = nullptr;
	TMap<FName, FString> MetaData;
};

using FField = FProperty;

template <typename T>
T* CastField(FProperty* Property)
{
	return dynamic_cast<T*>(Property);
}

template <typename T>
const T* CastField(const FProperty* Property)
{
	return dynamic_cast<const T*>(Property);
}

template <typename T>
T* CastFieldChecked(FProperty* Property)
{
	T* Result = dynamic_cast<T*>(Property);
	check(Result);
	return Result;
}

// C++ value operations shared by properties of one fixed C++ type.
template <typename T, typename TBase>
class TProperty : public TBase
{
public:
	using TCppType = T;
	explicit TProperty(const FPropertyParams& Params) : TBase(Params, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T))) {}

	void InitializeValue(void* Dest) const override { new (Dest) T(); }
	void DestroyValue(void* Dest) const override { static_cast<T*>(Dest)->~T(); }
	void CopySingleValue(void* Dest, const void* Src) const override { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); }

	static const T& GetPropertyValue(const void* Address) { return *static_cast<const T*>(Address); }
	static T& GetPropertyValue(void* Address) { return *static_cast<T*>(Address); }
	static void SetPropertyValue(void* Address, const T& Value) { *static_cast<T*>(Address) = Value; }
	const T& GetPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return *this->template ContainerPtrToValuePtr<T>(Container, ArrayIndex);
	}
	void SetPropertyValue_InContainer(void* Container, const T& Value, int32 ArrayIndex = 0) const
	{
		*this->template ContainerPtrToValuePtr<T>(Container, ArrayIndex) = Value;
	}
};
