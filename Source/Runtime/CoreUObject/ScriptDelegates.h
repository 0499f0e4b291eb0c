/*
 * Provides typed delegates that call reflected functions by name. The templates turn C++ arguments
 * into an array of addresses and a table of sizes, and the untyped base classes do the binding and
 * calling with those. The declaration macros create a named class per delegate, and the binding
 * macros pass a method both as a pointer, for the compiler to check, and as text, from which the
 * function name is taken. Bindings hold their object weakly, so a delegate may outlive the objects
 * bound to it.
 */
#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"

class UObject;
class UFunction;

namespace OstrelDelegatePrivate
{
// "&UFoo::OnThing" (as written in AddDynamic) -> "OnThing".
FName FunctionNameFromAddress(const TCHAR* Written);
} // namespace OstrelDelegatePrivate

// One binding of a dynamic delegate: an object (held weakly) and the name of one of its reflected functions.
class FScriptDelegate
{
public:
	// Makes no check of the function or its signature; BindDynamic and the multicast add macros go
	// through CheckBinding first.
	void BindUFunction(UObject* InObject, const FName& InFunctionName);
	void Unbind();
	void Clear() { Unbind(); }
	// The object still lives and has the function.
	bool IsBound() const;
	bool IsBoundToObject(const void* InObject) const;
	// Used for removal and Contains, so that an object can still be matched when the plain lookup
	// no longer returns it.
	bool IsBoundToObjectEvenIfUnreachable(const void* InObject) const;
	// Null when nothing is bound or the object is gone; the multicast call uses this to find
	// entries to drop.
	UObject* GetUObject() const { return Object.Get(); }
	FName GetFunctionName() const { return FunctionName; }

	// Calls the bound function with the arguments (addresses of values of its parameter types, in order); a return
	// value is copied to ReturnValue when given. False when nothing was called.
	bool ProcessDelegate(const void* const* Args, int32 NumArgs, void* ReturnValue = nullptr) const;

	friend bool operator==(const FScriptDelegate& A, const FScriptDelegate& B)
	{
		// AddUnique depends on this comparison: the same object with another function is a
		// different binding.
		return A.Object == B.Object && A.FunctionName == B.FunctionName;
	}

	// Checks that the object has the function and that its parameters have the given sizes; logs and refuses otherwise.
	static bool CheckBinding(const UObject* InObject, FName InFunctionName, const int32* ArgSizes, int32 NumArgs, int32 ReturnSize);

protected:
	// Weak, so a binding does not keep its object alive, and each use must resolve it again.
	FWeakObjectPtr Object;
	// Only the name is kept; the function is looked up in the object for each call.
	FName FunctionName;
};

// The bindings of a dynamic multicast delegate, called in the order they were added.
class FMulticastScriptDelegate
{
public:
	// True when at least one binding can be called, so it can be false while Num is above zero.
	bool IsBound() const;
	bool Contains(const UObject* InObject, FName InFunctionName) const;
	bool IsBoundToObject(const void* InObject) const;
	void Add(const FScriptDelegate& Delegate);
	void AddUnique(const FScriptDelegate& Delegate);
	void Remove(const UObject* InObject, FName InFunctionName);
	void RemoveAll(const void* InObject);
	void Clear() { InvocationList.Empty(); }
	// May include bindings whose object is gone, as these are dropped only by the next broadcast.
	int32 Num() const { return InvocationList.Num(); }
	// Refers to the live list, which adding, removing and broadcasting can change; copy it before
	// running code that might do so.
	const TArray<FScriptDelegate>& GetAllBindings() const { return InvocationList; }

	// Calls every binding whose object still lives; a binding added or removed during the call takes effect next time.
	void ProcessMulticastDelegate(const void* const* Args, int32 NumArgs) const;

	friend bool operator==(const FMulticastScriptDelegate& A, const FMulticastScriptDelegate& B)
	{
		// Order counts: the same bindings added in a different order compare as unequal.
		return A.InvocationList == B.InvocationList;
	}

protected:
	// Shared path of the two add macros. When the check fails it returns false and leaves the list
	// unchanged.
	bool AddChecked(UObject* InObject, FName InFunctionName, const int32* ArgSizes, int32 NumArgs, bool bUnique);

	// Mutable because the const broadcast removes entries whose object is gone.
	mutable TArray<FScriptDelegate> InvocationList;
};

// Marks a dynamic delegate type for the reflection system.
struct FDynamicDelegateTag
{
};

template <typename... ArgTypes>
class TDynamicMulticastDelegate : public FMulticastScriptDelegate, public FDynamicDelegateTag
{
public:
	static constexpr bool bIsMulticast = true;

	void Broadcast(ArgTypes... Args) const
	{
		// Holds addresses of this call's own parameters, valid only until Broadcast returns. The
		// trailing null keeps the array from having zero length when there are no arguments, and
		// it is not counted in the number passed on.
		const void* Pointers[] = {static_cast<const void*>(&Args)..., nullptr};
		ProcessMulticastDelegate(Pointers, static_cast<int32>(sizeof...(ArgTypes)));
	}

	// The method pointer is unnamed and never called. It makes the compiler reject a method whose
	// parameters differ from ArgTypes, which the run-time check, comparing only sizes, could not
	// always tell.
	template <typename UserClass>
	void __Internal_AddDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		AddChecked(InObject, InFunctionName, ArgSizes, static_cast<int32>(sizeof...(ArgTypes)), false);
	}
	template <typename UserClass>
	void __Internal_AddUniqueDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		AddChecked(InObject, InFunctionName, ArgSizes, static_cast<int32>(sizeof...(ArgTypes)), true);
	}
	template <typename UserClass>
	void __Internal_RemoveDynamic(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		// Takes out every entry for this object and function, however often it was added.
		Remove(InObject, InFunctionName);
	}
	template <typename UserClass>
	bool __Internal_IsAlreadyBound(UserClass* InObject, void (UserClass::*)(ArgTypes...), FName InFunctionName) const
	{
		return Contains(InObject, InFunctionName);
	}

private:
	// One size per argument in order, then a 0 so the array is never empty. For int32 and double
	// this is {4, 8, 0}, of which the first two are compared.
	static constexpr int32 ArgSizes[] = {static_cast<int32>(sizeof(std::decay_t<ArgTypes>))..., 0};
};

template <typename RetType, typename... ArgTypes>
class TDynamicDelegate : public FScriptDelegate, public FDynamicDelegateTag
{
public:
	static constexpr bool bIsMulticast = false;

	RetType Execute(ArgTypes... Args) const
	{
		const void* Pointers[] = {static_cast<const void*>(&Args)..., nullptr};
		if constexpr (std::is_void_v<RetType>)
		{
			ProcessDelegate(Pointers, static_cast<int32>(sizeof...(ArgTypes)));
		}
		else
		{
			// Value-initialised, so an unbound delegate returns a defined value, such as 0 for
			// int32, and the copy of the result has a constructed object to assign to. RetType
			// must therefore be default-constructible.
			RetType Result{};
			ProcessDelegate(Pointers, static_cast<int32>(sizeof...(ArgTypes)), &Result);
			return Result;
		}
	}
	// Offered only for delegates without a return value; the bool says whether a bound function
	// was found.
	bool ExecuteIfBound(ArgTypes... Args) const
		requires std::is_void_v<RetType>
	{
		if (!IsBound())
		{
			return false;
		}
		Execute(Args...);
		return true;
	}

	template <typename UserClass>
	void __Internal_BindDynamic(UserClass* InObject, RetType (UserClass::*)(ArgTypes...), FName InFunctionName)
	{
		const int32 ReturnSize = ReturnSizeOf();
		// A failed check leaves any earlier binding in place; a successful one replaces it.
		if (CheckBinding(InObject, InFunctionName, ArgSizes, static_cast<int32>(sizeof...(ArgTypes)), ReturnSize))
		{
			BindUFunction(InObject, InFunctionName);
		}
	}

private:
	static constexpr int32 ReturnSizeOf()
	{
		// sizeof(void) is not valid, so the branch must be dropped at compile time; 0 is also what
		// CheckBinding finds for a function without a return value.
		if constexpr (std::is_void_v<RetType>)
		{
			return 0;
		}
		else
		{
			return static_cast<int32>(sizeof(RetType));
		}
	}
	static constexpr int32 ArgSizes[] = {static_cast<int32>(sizeof(std::decay_t<ArgTypes>))..., 0};
};

// Creates a distinct class for each name, so two delegates with the same parameters are still
// different types. The missing semicolon after the brace is supplied where the macro is used.
#define OSTREL_DYNAMIC_MULTICAST(Name, ...)                                                                                \
	class Name : public TDynamicMulticastDelegate<__VA_ARGS__>                                                             \
	{                                                                                                                      \
	public:                                                                                                                \
		static const TCHAR* GetSignatureTypeName() { return TEXT(#Name); }                                                 \
	}
// The first variadic argument is the return type and the rest are the parameters.
#define OSTREL_DYNAMIC_SINGLE(Name, ...)                                                                                   \
	class Name : public TDynamicDelegate<__VA_ARGS__>                                                                      \
	{                                                                                                                      \
	public:                                                                                                                \
		static const TCHAR* GetSignatureTypeName() { return TEXT(#Name); }                                                 \
	}

#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) OSTREL_DYNAMIC_MULTICAST(Name)
// The N arguments name the parameters for the reader and are discarded: (FOnHit, int32, Damage)
// becomes a class FOnHit derived from TDynamicMulticastDelegate<int32>.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, N1) OSTREL_DYNAMIC_MULTICAST(Name, T1)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, N1, T2, N2) OSTREL_DYNAMIC_MULTICAST(Name, T1, T2)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) OSTREL_DYNAMIC_MULTICAST(Name, T1, T2, T3)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4)                                \
	OSTREL_DYNAMIC_MULTICAST(Name, T1, T2, T3, T4)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_FiveParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5)                        \
	OSTREL_DYNAMIC_MULTICAST(Name, T1, T2, T3, T4, T5)
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_SixParams(Name, T1, N1, T2, N2, T3, N3, T4, N4, T5, N5, T6, N6)                 \
	OSTREL_DYNAMIC_MULTICAST(Name, T1, T2, T3, T4, T5, T6)

// These forms supply void as the return type, which also makes ExecuteIfBound available.
#define DECLARE_DYNAMIC_DELEGATE(Name) OSTREL_DYNAMIC_SINGLE(Name, void)
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, N1) OSTREL_DYNAMIC_SINGLE(Name, void, T1)
#define DECLARE_DYNAMIC_DELEGATE_TwoParams(Name, T1, N1, T2, N2) OSTREL_DYNAMIC_SINGLE(Name, void, T1, T2)
#define DECLARE_DYNAMIC_DELEGATE_ThreeParams(Name, T1, N1, T2, N2, T3, N3) OSTREL_DYNAMIC_SINGLE(Name, void, T1, T2, T3)
#define DECLARE_DYNAMIC_DELEGATE_FourParams(Name, T1, N1, T2, N2, T3, N3, T4, N4) OSTREL_DYNAMIC_SINGLE(Name, void, T1, T2, T3, T4)
// Here the return type comes before the delegate name in the macro's arguments.
#define DECLARE_DYNAMIC_DELEGATE_RetVal(Ret, Name) OSTREL_DYNAMIC_SINGLE(Name, Ret)
#define DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(Ret, Name, T1, N1) OSTREL_DYNAMIC_SINGLE(Name, Ret, T1)
#define DECLARE_DYNAMIC_DELEGATE_RetVal_TwoParams(Ret, Name, T1, N1, T2, N2) OSTREL_DYNAMIC_SINGLE(Name, Ret, T1, T2)
#define DECLARE_DYNAMIC_DELEGATE_RetVal_ThreeParams(Ret, Name, T1, N1, T2, N2, T3, N3) OSTREL_DYNAMIC_SINGLE(Name, Ret, T1, T2, T3)

// Binding by reflected function: the method must be a UFUNCTION with exactly the delegate's parameters.
#define AddDynamic(UserObject, FuncName) __Internal_AddDynamic(UserObject, FuncName, OstrelDelegatePrivate::FunctionNameFromAddress(TEXT(#FuncName)))
// FuncName is turned into text exactly as written, so it must name the method directly, as in
// &UFoo::OnThing; a variable holding a method pointer would yield the variable's name.
#define AddUniqueDynamic(UserObject, FuncName)                                                                             \
	__Internal_AddUniqueDynamic(UserObject, FuncName, OstrelDelegatePrivate::FunctionNameFromAddress(TEXT(#FuncName)))
// The method must be written so that it yields the same function name as when it was added, since
// entries are matched by object and name.
#define RemoveDynamic(UserObject, FuncName)                                                                                \
	__Internal_RemoveDynamic(UserObject, FuncName, OstrelDelegatePrivate::FunctionNameFromAddress(TEXT(#FuncName)))
#define IsAlreadyBound(UserObject, FuncName)                                                                               \
	__Internal_IsAlreadyBound(UserObject, FuncName, OstrelDelegatePrivate::FunctionNameFromAddress(TEXT(#FuncName)))
// Unlike AddDynamic, this holds one binding at a time, so binding again replaces the previous one.
#define BindDynamic(UserObject, FuncName) __Internal_BindDynamic(UserObject, FuncName, OstrelDelegatePrivate::FunctionNameFromAddress(TEXT(#FuncName)))
