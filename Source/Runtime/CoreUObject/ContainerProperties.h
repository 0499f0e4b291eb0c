#pragma once

#include "CoreUObject/Property.h"

// Type-erased operations on one C++ container type, written for each reflected container by its template.
struct FScriptContainerOps
{
	void (*Construct)(void* Container) = nullptr;
	void (*Destruct)(void* Container) = nullptr;
	void (*Copy)(void* Dest, const void* Src) = nullptr;
	int32 (*Num)(const void* Container) = nullptr;
	void (*Empty)(void* Container) = nullptr;
	// Arrays: resize (new elements default-constructed) and element address.
	void (*Resize)(void* Container, int32 NewNum) = nullptr;
	void* (*GetElement)(void* Container, int32 Index) = nullptr;
	// Sets and maps: the elements (maps: key and value addresses) in order, adding and removing by key.
	void (*GetEntries)(void* Container, TArray<void*>& OutKeys, TArray<void*>& OutValues) = nullptr;
	void (*Add)(void* Container, const void* Key, const void* Value) = nullptr;
	void (*Remove)(void* Container, const void* Key) = nullptr;
};

class FContainerPropertyBase : public FProperty
{
public:
	FContainerPropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps);

	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	int32 Num(const void* Container) const { return Ops->Num(Container); }
	const FScriptContainerOps* GetOps() const { return Ops; }

protected:
	const FScriptContainerOps* Ops;
};

// TArray<T>. Text: "(a,b,c)", "()" when empty.
class FArrayProperty : public FContainerPropertyBase
{
public:
	FArrayProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InInner);
	~FArrayProperty() override;

	FProperty* Inner;
	void Link() override { Inner->Link(); }

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
	bool ContainsObjectReference() const override { return Inner->ContainsObjectReference(); }
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;

	// Appends one element read from text (config "+Key=Value" lines); false when it does not parse.
	bool ImportElement(const TCHAR* Text, void* ArrayValue, UObject* OwnerObject, int32 PortFlags) const;
};

// TSet<T>. Text: "(a,b)".
class FSetProperty : public FContainerPropertyBase
{
public:
	FSetProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InElement);
	~FSetProperty() override;

	FProperty* ElementProp;
	void Link() override { ElementProp->Link(); }

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
	bool ContainsObjectReference() const override { return ElementProp->ContainsObjectReference(); }
	// Elements that are garbage objects are removed (a set cannot hold a cleared key in place).
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
};

// TMap<K, V>. Text: "((k1,v1),(k2,v2))".
class FMapProperty : public FContainerPropertyBase
{
public:
	FMapProperty(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FScriptContainerOps* InOps, FProperty* InKey,
		FProperty* InValue);
	~FMapProperty() override;

	FProperty* KeyProp;
	FProperty* ValueProp;
	void Link() override
	{
		KeyProp->Link();
		ValueProp->Link();
	}

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
	bool ContainsObjectReference() const override { return KeyProp->ContainsObjectReference() || ValueProp->ContainsObjectReference(); }
	// Values are visited in place; an entry whose key is a garbage object is removed.
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
};

// A value of one property's type in owned, aligned storage (import of container elements).
class FPropertyValueBuffer
{
public:
	explicit FPropertyValueBuffer(const FProperty* InProperty);
	~FPropertyValueBuffer();
	FPropertyValueBuffer(const FPropertyValueBuffer&) = delete;
	FPropertyValueBuffer& operator=(const FPropertyValueBuffer&) = delete;
	void* Get() const { return Memory; }

private:
	const FProperty* Property;
	void* Memory;
};
