#pragma once

#include "Core/Delegate.h"
#include "CoreUObject/WeakObjectPtr.h"

#include <type_traits>

class UObject;

// Lets the core delegates' BindUObject / AddUObject / BindWeakLambda / AddWeakLambda track objects: a binding
// holds a weak reference and does nothing (is not safe to execute) once its object is collected or marked as garbage.
template <typename UserClass>
struct TDelegateObjectLifetime<UserClass, std::enable_if_t<std::is_base_of_v<UObject, UserClass>>>
{
	using FWeakRef = FWeakObjectPtr;
	static FWeakRef MakeWeak(UserClass* Object) { return FWeakObjectPtr(static_cast<const UObject*>(Object)); }
	static UserClass* Resolve(const FWeakRef& Reference) { return static_cast<UserClass*>(Reference.Get()); }
};
