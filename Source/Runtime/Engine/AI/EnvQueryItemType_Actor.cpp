/*
 * Fills a query context with actors; the single-actor form wraps its actor in an array and calls
 * the array form.
 */
#include "Engine/AI/EnvQueryItemType_Actor.h"

#include "Engine/GameFramework/Actor.h"

void UEnvQueryItemType_Actor::SetContextHelper(FEnvQueryContextData& ContextData, const AActor* SingleActor)
{
	TArray<const AActor*> Actors;
	if (SingleActor)
	{
		Actors.Add(SingleActor);
	}
	SetContextHelper(ContextData, Actors);
}

void UEnvQueryItemType_Actor::SetContextHelper(FEnvQueryContextData& ContextData, const TArray<const AActor*>& MultipleActors)
{
	ContextData.ValueType = UEnvQueryItemType_Actor::StaticClass();
	ContextData.Actors.Reset();
	for (const AActor* Actor : MultipleActors)
	{
		ContextData.Actors.Add(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor)));
	}
	// Null entries in the array are stored and counted too, unlike a null single actor.
	ContextData.NumValues = ContextData.Actors.Num();
}
