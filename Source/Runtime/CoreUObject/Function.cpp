/*
 * Runs reflected functions through their native pointers and works out parameter facts from the
 * function's own properties. The parameter block belongs to the caller, since Invoke neither
 * constructs nor destroys it.
 */
#include "CoreUObject/Function.h"

#include "Core/Logging.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"

UClass* UFunction::GetOuterUClass() const
{
	return Cast<UClass>(GetOuter());
}

FProperty* UFunction::GetReturnProperty() const
{
	for (FProperty* Property : GetOwnProperties())
	{
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return Property;
		}
	}
	return nullptr;
}

void UFunction::InitializeParms(void* Parms) const
{
	if (InitParmsFunc)
	{
		InitParmsFunc(Parms);
	}
}

void UFunction::DestroyParms(void* Parms) const
{
	if (DestroyParmsFunc)
	{
		DestroyParmsFunc(Parms);
	}
}

bool UFunction::Invoke(UObject* Object, void* Parms) const
{
	if (!Func)
	{
		return false;
	}
	// The check needs both the flag and a validator. It runs before the body, so a rejected call
	// leaves Parms as the validator left it.
	if (HasAnyFunctionFlags(FUNC_NetValidate) && ValidateFunc && !ValidateFunc(Object, Parms))
	{
		UE_LOG(LogUObjectGlobals, Warning, TEXT("%s_Validate failed on %s; the call is dropped"), *GetName(),
			Object ? *Object->GetName() : TEXT("None"));
		return false;
	}
	Func(Object, Parms);
	return true;
}

bool UFunction::IsSignatureCompatibleWith(const UFunction* Other) const
{
	if (!Other)
	{
		return false;
	}
	const TArray<FProperty*>& Mine = GetOwnProperties();
	const TArray<FProperty*>& Theirs = Other->GetOwnProperties();
	if (Mine.Num() != Theirs.Num())
	{
		return false;
	}
	for (int32 Index = 0; Index < Mine.Num(); ++Index)
	{
		// Compared position by position. Names and flags play no part, so (int32 A) matches (int32
		// B).
		if (Mine[Index]->ElementSize != Theirs[Index]->ElementSize || !Mine[Index]->GetCPPType().Equals(Theirs[Index]->GetCPPType()))
		{
			return false;
		}
	}
	return true;
}

void UFunction::FinishBuilding()
{
	// Reset first, so a repeated call doesn't count twice. The return value counts too: two
	// parameters and a result give 3.
	NumParms = 0;
	ReturnValueOffset = INDEX_NONE;
	for (FProperty* Property : GetOwnProperties())
	{
		++NumParms;
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			ReturnValueOffset = Property->GetOffset_ForInternal();
		}
	}
	SetPropertiesSize(ParmsSize, ParmsAlignment);
}
