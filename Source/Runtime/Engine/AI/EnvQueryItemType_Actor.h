#pragma once

#include "Core/Array.h"
#include "Engine/AI/EnvQueryItemType.h"
#include "Engine/AI/EnvQueryTypes.h"

#include "EnvQueryItemType_Actor.generated.h"

// Actors as query items.
UCLASS()
class UEnvQueryItemType_Actor : public UEnvQueryItemType
{
	GENERATED_BODY()

public:
	UEnvQueryItemType_Actor() = default;

	// The context holds this one actor (none for a null actor).
	static void SetContextHelper(FEnvQueryContextData& ContextData, const AActor* SingleActor);
	static void SetContextHelper(FEnvQueryContextData& ContextData, const TArray<const AActor*>& MultipleActors);
};
