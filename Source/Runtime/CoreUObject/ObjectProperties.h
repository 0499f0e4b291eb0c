#pragma once

#include "CoreUObject/Property.h"

class UClass;

// Properties that name another object. Text: "None", or the object's class path and path as
// "/Script/Engine.StaticMesh'/Engine/BasicShapes/Cube.Cube'"; import also takes a bare path, and loads an asset
// path that is not in memory. An object of the wrong class imports as a failure (value untouched).
class FObjectPropertyBase : public FProperty
{
public:
	FObjectPropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const TCHAR* InClassName);

	UClass* PropertyClass = nullptr;
	void SetPropertyClass(UClass* NewClass) { PropertyClass = NewClass; }
	void Link() override;

	virtual UObject* GetObjectPropertyValue(const void* PropertyValueAddress) const = 0;
	virtual void SetObjectPropertyValue(void* PropertyValueAddress, UObject* Value) const = 0;
	UObject* GetObjectPropertyValue_InContainer(const void* Container, int32 ArrayIndex = 0) const
	{
		return GetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex));
	}
	void SetObjectPropertyValue_InContainer(void* Container, UObject* Value, int32 ArrayIndex = 0) const
	{
		SetObjectPropertyValue(ContainerPtrToValuePtr<void>(Container, ArrayIndex), Value);
	}

	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;

	// Whether Object may be stored here (class checks; a class property also checks its meta class).
	virtual bool AllowObject(const UObject* Object) const;

protected:
	// Finds or loads the object a path names; null when it cannot.
	UObject* ResolvePath(const FString& Path, UObject* OwnerObject) const;
	FString PropertyClassName;
};

// T* and TObjectPtr<T>: one pointer, a strong reference.
class FObjectProperty : public FObjectPropertyBase
{
public:
	FObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName);

	void InitializeValue(void* Dest) const override { *static_cast<UObject**>(Dest) = nullptr; }
	void DestroyValue(void* Dest) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override { *static_cast<UObject**>(Dest) = *static_cast<UObject* const*>(Src); }
	UObject* GetObjectPropertyValue(const void* Address) const override { return *static_cast<UObject* const*>(Address); }
	void SetObjectPropertyValue(void* Address, UObject* Value) const override { *static_cast<UObject**>(Address) = Value; }
	bool ContainsObjectReference() const override { return true; }
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;
};

using FObjectPtrProperty = FObjectProperty;

// UClass* and TSubclassOf<T>: a class object that must derive from MetaClass.
class FClassProperty : public FObjectProperty
{
public:
	FClassProperty(const FPropertyParams& Params, const TCHAR* InMetaClassName);

	UClass* MetaClass = nullptr;
	void SetMetaClass(UClass* NewMetaClass) { MetaClass = NewMetaClass; }
	void Link() override;
	bool AllowObject(const UObject* Object) const override;

private:
	FString MetaClassName;
};

// TWeakObjectPtr<T>: no strong reference.
class FWeakObjectProperty : public FObjectPropertyBase
{
public:
	FWeakObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName);

	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override;
	UObject* GetObjectPropertyValue(const void* Address) const override;
	void SetObjectPropertyValue(void* Address, UObject* Value) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
};

// TSoftObjectPtr<T>: a path. Text: the path itself (quoted inside structs and arrays); import never loads.
class FSoftObjectProperty : public FObjectPropertyBase
{
public:
	FSoftObjectProperty(const FPropertyParams& Params, const TCHAR* InClassName);

	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override;
	void CopySingleValue(void* Dest, const void* Src) const override;
	UObject* GetObjectPropertyValue(const void* Address) const override;
	void SetObjectPropertyValue(void* Address, UObject* Value) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
};

// TSoftClassPtr<T>.
class FSoftClassProperty : public FSoftObjectProperty
{
public:
	FSoftClassProperty(const FPropertyParams& Params, const TCHAR* InMetaClassName);

	UClass* MetaClass = nullptr;
	void Link() override;

private:
	FString MetaClassName;
};

// TScriptInterface<IFoo>: the object (a strong reference) and its interface view.
class FInterfaceProperty : public FProperty
{
public:
	FInterfaceProperty(const FPropertyParams& Params, const TCHAR* InInterfaceClassName);

	UClass* InterfaceClass = nullptr;
	void Link() override;

	void InitializeValue(void* Dest) const override;
	void DestroyValue(void* Dest) const override {}
	void CopySingleValue(void* Dest, const void* Src) const override;
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;
	bool ContainsObjectReference() const override { return true; }
	void VisitReferences(void* Value, FReferenceCollector& Collector, const UObject* Referencer) const override;

private:
	FString InterfaceClassName;
};
