/*
 * Binds, checks and calls reflected functions by object and name. A call resolves the weak object,
 * looks the function up by name, copies the arguments into a temporary parameter block and passes
 * that block to ProcessEvent. The multicast form keeps a list of such bindings and runs this path
 * for each one in turn. Signatures are compared when CheckBinding is called, not when the function
 * is invoked.
 */
#include "CoreUObject/ScriptDelegates.h"

#include "Core/Logging.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"

#include <new>

namespace OstrelDelegatePrivate
{
FName FunctionNameFromAddress(const TCHAR* Written)
{
	FString Text = FString(Written).TrimStartAndEnd();
	int32 Colon = INDEX_NONE;
	// Cutting after the last colon turns "&UFoo::OnThing" into "OnThing"; the ampersand only needs
	// removing when the text has no colon, as in "&OnThing".
	if (Text.FindLastChar(TCHAR(':'), Colon))
	{
		Text = Text.Mid(Colon + 1);
	}
	Text.RemoveFromStart(TEXT("&"));
	return FName(Text.TrimStartAndEnd());
}
} // namespace OstrelDelegatePrivate

namespace
{
// Runs Function on Object with the arguments copied into a fresh parameter block.
bool CallWithArguments(UObject* Object, UFunction* Function, const void* const* Args, int32 NumArgs, void* ReturnValue)
{
	// An alignment of 0 is not valid for aligned new, and the same value must be given to the
	// matching delete.
	const size_t Alignment = static_cast<size_t>(Function->ParmsAlignment < 1 ? 1 : Function->ParmsAlignment);
	void* Parms = ::operator new(static_cast<size_t>(Function->ParmsSize > 0 ? Function->ParmsSize : 1), std::align_val_t(Alignment));
	// Parameters must be constructed before the loop, since CopySingleValue may assign over an
	// existing value.
	Function->InitializeParms(Parms);
	int32 ArgIndex = 0;
	FProperty* ReturnProperty = nullptr;
	for (FProperty* Param : Function->GetOwnProperties())
	{
		// The return value sits among the properties but takes no slot in Args, so ArgIndex does
		// not advance for it.
		if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			ReturnProperty = Param;
			continue;
		}
		// Parameters beyond NumArgs keep the value InitializeParms gave them.
		if (ArgIndex < NumArgs)
		{
			Param->CopySingleValue(Param->ContainerPtrToValuePtr<void>(Parms), Args[ArgIndex]);
		}
		++ArgIndex;
	}
	Object->ProcessEvent(Function, Parms);
	// Has to happen before DestroyParms ends the life of the value in the block. ReturnValue must
	// already point to a constructed value of the return type.
	if (ReturnValue && ReturnProperty)
	{
		ReturnProperty->CopySingleValue(ReturnValue, ReturnProperty->ContainerPtrToValuePtr<void>(Parms));
	}
	Function->DestroyParms(Parms);
	::operator delete(Parms, std::align_val_t(Alignment));
	return true;
}
} // namespace

void FScriptDelegate::BindUFunction(UObject* InObject, const FName& InFunctionName)
{
	// Stores the pair without checking it; a name the object lacks shows up later as IsBound
	// returning false.
	Object = InObject;
	FunctionName = InFunctionName;
}

void FScriptDelegate::Unbind()
{
	Object.Reset();
	FunctionName = NAME_None;
}

bool FScriptDelegate::IsBound() const
{
	UObject* Bound = Object.Get();
	return Bound && Bound->FindFunction(FunctionName) != nullptr;
}

bool FScriptDelegate::IsBoundToObject(const void* InObject) const
{
	// The null test keeps a null argument from matching a binding whose own object is gone.
	return InObject && Object.Get() == InObject;
}

bool FScriptDelegate::IsBoundToObjectEvenIfUnreachable(const void* InObject) const
{
	return InObject && Object.Get(true) == InObject;
}

bool FScriptDelegate::ProcessDelegate(const void* const* Args, int32 NumArgs, void* ReturnValue) const
{
	UObject* Bound = Object.Get();
	UFunction* Function = Bound ? Bound->FindFunction(FunctionName) : nullptr;
	if (!Function)
	{
		return false;
	}
	return CallWithArguments(Bound, Function, Args, NumArgs, ReturnValue);
}

bool FScriptDelegate::CheckBinding(const UObject* InObject, FName InFunctionName, const int32* ArgSizes, int32 NumArgs, int32 ReturnSize)
{
	if (!InObject)
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("Cannot bind %s of a null object"), *InFunctionName.ToString());
		return false;
	}
	UFunction* Function = InObject->FindFunction(InFunctionName);
	if (!Function)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot bind %s::%s: it is not a UFUNCTION"), *InObject->GetClass()->GetName(),
			*InFunctionName.ToString());
		return false;
	}
	int32 Index = 0;
	bool bMatches = true;
	int32 FoundReturnSize = 0;
	for (FProperty* Param : Function->GetOwnProperties())
	{
		if (Param->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			FoundReturnSize = Param->ElementSize;
			continue;
		}
		// Testing Index first stops the read of ArgSizes at NumArgs. For sizes {4, 8}, a function
		// with a third parameter fails here at index 2.
		bMatches &= Index < NumArgs && Param->ElementSize == ArgSizes[Index];
		++Index;
	}
	// The count test catches a function with too few parameters; FoundReturnSize stays 0 for a
	// function that returns nothing.
	bMatches &= Index == NumArgs && FoundReturnSize == ReturnSize;
	if (!bMatches)
	{
		UE_LOG(LogUObjectGlobals, Error, TEXT("Cannot bind %s::%s: its parameters do not match the delegate's"),
			*InObject->GetClass()->GetName(), *InFunctionName.ToString());
	}
	return bMatches;
}

bool FMulticastScriptDelegate::IsBound() const
{
	return InvocationList.ContainsByPredicate([](const FScriptDelegate& Binding) { return Binding.IsBound(); });
}

bool FMulticastScriptDelegate::Contains(const UObject* InObject, FName InFunctionName) const
{
	return InvocationList.ContainsByPredicate([&](const FScriptDelegate& Binding) {
		return Binding.IsBoundToObjectEvenIfUnreachable(InObject) && Binding.GetFunctionName() == InFunctionName;
	});
}

bool FMulticastScriptDelegate::IsBoundToObject(const void* InObject) const
{
	return InvocationList.ContainsByPredicate([&](const FScriptDelegate& Binding) { return Binding.IsBoundToObject(InObject); });
}

void FMulticastScriptDelegate::Add(const FScriptDelegate& Delegate)
{
	// Duplicates are kept, so a binding added twice is called twice.
	InvocationList.Add(Delegate);
}

void FMulticastScriptDelegate::AddUnique(const FScriptDelegate& Delegate)
{
	if (!InvocationList.Contains(Delegate))
	{
		InvocationList.Add(Delegate);
	}
}

void FMulticastScriptDelegate::Remove(const UObject* InObject, FName InFunctionName)
{
	// Removes all matching entries, including duplicates left by Add.
	InvocationList.RemoveAll([&](const FScriptDelegate& Binding) {
		return Binding.IsBoundToObjectEvenIfUnreachable(InObject) && Binding.GetFunctionName() == InFunctionName;
	});
}

void FMulticastScriptDelegate::RemoveAll(const void* InObject)
{
	InvocationList.RemoveAll([&](const FScriptDelegate& Binding) { return Binding.IsBoundToObjectEvenIfUnreachable(InObject); });
}

bool FMulticastScriptDelegate::AddChecked(UObject* InObject, FName InFunctionName, const int32* ArgSizes, int32 NumArgs, bool bUnique)
{
	// The expected return size of 0 means functions that return a value are refused.
	if (!FScriptDelegate::CheckBinding(InObject, InFunctionName, ArgSizes, NumArgs, 0))
	{
		return false;
	}
	FScriptDelegate Binding;
	Binding.BindUFunction(InObject, InFunctionName);
	if (bUnique)
	{
		AddUnique(Binding);
	}
	else
	{
		Add(Binding);
	}
	return true;
}

void FMulticastScriptDelegate::ProcessMulticastDelegate(const void* const* Args, int32 NumArgs) const
{
	// Bindings whose object is gone are dropped first; a copy is called, so handlers may change the list.
	InvocationList.RemoveAll([](const FScriptDelegate& Binding) { return Binding.GetUObject() == nullptr; });
	const TArray<FScriptDelegate> Snapshot = InvocationList;
	for (const FScriptDelegate& Binding : Snapshot)
	{
		// Resolves the object again, so a binding whose object became unavailable during an
		// earlier handler is skipped. Its result is ignored and the loop goes on.
		Binding.ProcessDelegate(Args, NumArgs);
	}
}
