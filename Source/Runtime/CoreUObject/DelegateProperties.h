/*
 * Describes single and multicast dynamic delegate members to the property system. The shared base
 * does the value work through a table of functions, so it needs no knowledge of the concrete
 * delegate type. The two derived classes differ only in how they export text.
 */
#pragma once

#include "CoreUObject/Property.h"

class UFunction;

// A dynamic delegate member (BlueprintAssignable events). Bindings are weak, so they hold no references for
// collection; text export lists the bindings as "(Object.Function,...)" and import leaves the value unchanged.
class FDelegatePropertyBase : public FProperty
{
public:
	// Operations on one concrete delegate type. The base calls these pointers without a null
	// check, so all four must be set.
	struct FValueOps
	{
		void (*Construct)(void*);
		void (*Destruct)(void*);
		void (*Copy)(void*, const void*);
		bool (*Equal)(const void*, const void*);
	};

	FDelegatePropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FValueOps* InOps, const TCHAR* InSignatureTypeName);

	// Null until Link runs, and afterwards too if the property was given no signature name.
	UFunction* SignatureFunction = nullptr;
	void Link() override;

	void InitializeValue(void* Dest) const override { Ops->Construct(Dest); }
	void DestroyValue(void* Dest) const override { Ops->Destruct(Dest); }
	void CopySingleValue(void* Dest, const void* Src) const override { Ops->Copy(Dest, Src); }
	// PortFlags plays no part in the comparison.
	bool Identical(const void* A, const void* B, uint32 PortFlags = 0) const override { return Ops->Equal(A, B); }
	const TCHAR* ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
		FOutputDevice* ErrorText = nullptr) const override;

private:
	// Held by pointer and not freed here, so the table must outlive the property.
	const FValueOps* Ops;
	FString SignatureTypeName;
};

class FMulticastDelegateProperty : public FDelegatePropertyBase
{
public:
	using FDelegatePropertyBase::FDelegatePropertyBase;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
};

using FMulticastInlineDelegateProperty = FMulticastDelegateProperty;

class FDelegateProperty : public FDelegatePropertyBase
{
public:
	using FDelegatePropertyBase::FDelegatePropertyBase;
	void ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent, int32 PortFlags,
		UObject* ExportRootScope = nullptr) const override;
};
