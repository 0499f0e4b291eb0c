#pragma once

#include "Core/Array.h"
#include "CoreUObject/SubclassOf.h"
#include "CoreUObject/WeakObjectPtr.h"

class AActor;
class UEnvQueryItemType;

// One running environment query: who asks (its querier, the owner).
struct FEnvQueryInstance
{
	TWeakObjectPtr<UObject> Owner;
};

// What a context gives a query: values of one item type (actors, for an actor context).
struct FEnvQueryContextData
{
	TSubclassOf<UEnvQueryItemType> ValueType;
	int32 NumValues = 0;
	TArray<TWeakObjectPtr<AActor>> Actors;
};
