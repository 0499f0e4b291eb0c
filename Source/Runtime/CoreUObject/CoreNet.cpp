/*
 * Expands one DOREPLIFETIME line into lifetime entries that share the line's condition and notify
 * setting.
 */
#include "CoreUObject/CoreNet.h"

#include "Core/Logging.h"
#include "CoreUObject/UObjectGlobals.h"

namespace OstrelNetPrivate
{
void RegisterReplicatedLifetimeProperty(const UClass* Class, const TCHAR* PropertyName, TArray<FLifetimeProperty>& OutLifetimeProps,
	const FDoRepLifetimeParams& Params)
{
	const FProperty* Property = Class ? Class->FindPropertyByName(FName(PropertyName)) : nullptr;
	if (!Property || !Property->HasAnyPropertyFlags(CPF_Net))
	{
		UE_LOG(LogUObjectGlobals, Fatal, TEXT("DOREPLIFETIME: %s is not a replicated property of %s"), PropertyName,
			Class ? *Class->GetName() : TEXT("None"));
	}
	// A property with ArrayDim 3 and RepIndex 5 yields slots 5, 6 and 7.
	for (int32 Index = 0; Index < Property->ArrayDim; ++Index)
	{
		FLifetimeProperty Lifetime(Property->RepIndex + Index, Params.Condition, Params.RepNotifyCondition);
		Lifetime.bIsPushBased = Params.bIsPushBased;
		// Entries compare equal by RepIndex alone, so registering a slot twice keeps the first
		// condition.
		OutLifetimeProps.AddUnique(Lifetime);
	}
}
} // namespace OstrelNetPrivate
