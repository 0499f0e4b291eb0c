#pragma once

#include "Core/Array.h"
#include "CoreUObject/Field.h"

class FProperty;

// A type with reflected properties: script structs, classes and functions (whose properties are parameters).
class UStruct : public UField
{
public:
	DECLARE_OSTREL_CLASS(UStruct, UField)

	UStruct() = default;
	~UStruct() override;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* NewSuper)
	{
		SuperStruct = NewSuper;
		bBaseFirstValid = false;
		CachedHasReferences = -1;
	}
	bool IsChildOf(const UStruct* SomeBase) const;
	template <typename T>
	bool IsChildOf() const
	{
		return IsChildOf(T::StaticClass());
	}

	// Takes ownership. Properties keep their declaration order.
	void AddCppProperty(FProperty* Property);
	// Own properties in declaration order, without those of the super struct.
	const TArray<FProperty*>& GetOwnProperties() const { return OwnProperties; }
	// All properties, those of the most basic ancestor first (the order text export and config use). Cached: a
	// struct's properties are all added before it is used.
	const TArray<FProperty*>& GetPropertiesBaseFirst() const;
	FProperty* FindPropertyByName(FName Name) const;

	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }
	void SetPropertiesSize(int32 Size, int32 Alignment)
	{
		PropertiesSize = Size;
		MinAlignment = Alignment;
	}

	// Whether any property (directly or inside containers and structs) can hold a strong object reference.
	bool HasObjectReferences() const;

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

private:
	UStruct* SuperStruct = nullptr;
	TArray<FProperty*> OwnProperties;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;
	mutable int8 CachedHasReferences = -1;
	mutable TArray<FProperty*> CachedBaseFirst;
	mutable bool bBaseFirstValid = false;
};
