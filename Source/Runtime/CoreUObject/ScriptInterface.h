/*
 * Pairs an object pointer with the address of one interface inside that object, so interface calls
 * need no new lookup. The typed template fills both pointers together on assignment, while the
 * untyped base stores whatever it is given.
 */
#pragma once

#include "CoreUObject/Object.h"

// An object together with its view as an interface.
class FScriptInterface
{
public:
	FScriptInterface() = default;
	FScriptInterface(UObject* InObject, void* InInterface) : ObjectPointer(InObject), InterfacePointer(InInterface) {}

	UObject* GetObject() const { return ObjectPointer; }
	void* GetInterface() const { return InterfacePointer; }
	// Leaves the interface pointer as it was, so a caller that changes the object must also call
	// SetInterface.
	void SetObject(UObject* InObject) { ObjectPointer = InObject; }
	void SetInterface(void* InInterface) { InterfacePointer = InInterface; }
	// Tests the object only, as equality does; the interface pointer plays no part in either.
	explicit operator bool() const { return ObjectPointer != nullptr; }
	friend bool operator==(const FScriptInterface& A, const FScriptInterface& B) { return A.ObjectPointer == B.ObjectPointer; }

protected:
	UObject* ObjectPointer = nullptr;
	void* InterfacePointer = nullptr;
};

template <typename InterfaceType>
class TScriptInterface : public FScriptInterface
{
public:
	TScriptInterface() = default;
	TScriptInterface(std::nullptr_t) {}
	template <typename U>
	TScriptInterface(U* Object)
	{
		*this = Object;
	}

	template <typename U>
	TScriptInterface& operator=(U* Object)
	{
		UObject* AsObject = Object;
		ObjectPointer = AsObject;
		// A null object skips the lookup, which is a member call, and both pointers end up null.
		InterfacePointer = AsObject ? AsObject->GetInterfaceAddress(InterfaceType::UClassType::StaticClass()) : nullptr;
		return *this;
	}

	InterfaceType* GetInterface() const { return static_cast<InterfaceType*>(InterfacePointer); }
	InterfaceType* operator->() const { return GetInterface(); }
	InterfaceType& operator*() const { return *GetInterface(); }
};
