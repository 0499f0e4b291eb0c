/*
 * Resolves the signatures of dynamic delegate properties and writes their bindings as text. The
 * constructor stores only a signature name, and Link later turns it into a function, so
 * SignatureFunction stays null until then. Both export methods format a binding through one
 * helper.
 */
#include "CoreUObject/DelegateProperties.h"

#include "CoreUObject/CompiledInRegistry.h"

#include "CoreUObject/Function.h"
#include "CoreUObject/PropertyText.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/UObjectGlobals.h"

// A null type name becomes an empty string, which Link takes to mean there is no signature to
// resolve.
FDelegatePropertyBase::FDelegatePropertyBase(const FPropertyParams& Params, int32 InSize, int32 InAlignment, const FValueOps* InOps,
	const TCHAR* InSignatureTypeName)
	: FProperty(Params, InSize, InAlignment), Ops(InOps), SignatureTypeName(InSignatureTypeName ? InSignatureTypeName : TEXT(""))
{
}

void FDelegatePropertyBase::Link()
{
	// The lookup is skipped once a function is set, so calling Link again is harmless.
	if (!SignatureFunction && !SignatureTypeName.IsEmpty())
	{
		SignatureFunction = static_cast<UFunction*>(OstrelReflection::ConstructCompiledInType(ECompiledInKind::Delegate, SignatureTypeName));
	}
}

const TCHAR* FDelegatePropertyBase::ImportText_Direct(const TCHAR* Buffer, void* PropertyValue, UObject* OwnerObject, int32 PortFlags,
	FOutputDevice* ErrorText) const
{
	// Bindings are made in code, never from text; the text is skipped.
	return PropertyText::SkipValue(Buffer);
}

namespace
{
void ExportBinding(FString& ValueStr, const FScriptDelegate& Binding)
{
	// A binding whose object no longer resolves still exports its function, as in "None.OnHit".
	const UObject* Object = Binding.GetUObject();
	ValueStr += (Object ? Object->GetPathName() : FString(TEXT("None"))) + TEXT(".") + Binding.GetFunctionName().ToString();
}
} // namespace

void FMulticastDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue,
	UObject* Parent, int32 PortFlags, UObject* ExportRootScope) const
{
	const FMulticastScriptDelegate& Delegate = *static_cast<const FMulticastScriptDelegate*>(PropertyValue);
	ValueStr += TCHAR('(');
	// Separators go before every binding but the first, so no bindings gives "()".
	for (int32 Index = 0; Index < Delegate.GetAllBindings().Num(); ++Index)
	{
		if (Index > 0)
		{
			ValueStr += TCHAR(',');
		}
		ExportBinding(ValueStr, Delegate.GetAllBindings()[Index]);
	}
	ValueStr += TCHAR(')');
}

void FDelegateProperty::ExportTextItem_Direct(FString& ValueStr, const void* PropertyValue, const void* DefaultValue, UObject* Parent,
	int32 PortFlags, UObject* ExportRootScope) const
{
	const FScriptDelegate& Delegate = *static_cast<const FScriptDelegate*>(PropertyValue);
	// An unbound delegate is written as plain "None", not "None.None".
	if (Delegate.GetFunctionName().IsNone())
	{
		ValueStr += TEXT("None");
		return;
	}
	ExportBinding(ValueStr, Delegate);
}
