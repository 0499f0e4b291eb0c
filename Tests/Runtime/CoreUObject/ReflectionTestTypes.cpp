/*
 * Gives the reflected test class bodies whose effects a test can check: a counter, stored values,
 * a fixed note, a doubled score.
 */
#include "ReflectionTestTypes.h"

void UReflectionTestObject::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UReflectionTestObject, Health);
	DOREPLIFETIME_CONDITION(UReflectionTestObject, Mood, COND_OwnerOnly);
}

void UReflectionTestObject::OnRep_Health()
{
	++RepNotifyCount;
}

bool UReflectionTestObject::ServerSetHealth_Validate(float NewHealth)
{
	// Zero passes; NaN is refused too, since every ordered comparison with it is false.
	return NewHealth >= 0.0f;
}

void UReflectionTestObject::ServerSetHealth_Implementation(float NewHealth)
{
	LastServerHealth = NewHealth;
	Health = NewHealth;
}

int32 UReflectionTestObject::ComputeScore_Implementation(int32 Base, FString& OutNote) const
{
	OutNote = TEXT("computed");
	return Base * 2;
}

void UReflectionTestObject::HandleSignal(const FString& What, int32 Count)
{
	// What "Hit" with Count 2 is stored as "Hit:2".
	Signals.Add(What + TEXT(":") + FString::FromInt(Count));
}
