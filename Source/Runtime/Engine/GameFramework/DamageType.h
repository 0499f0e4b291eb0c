#pragma once

#include "CoreUObject/Object.h"

#include "DamageType.generated.h"

// What kind of damage an actor takes. The basic kind carries nothing; designers derive their own.
UCLASS(BlueprintType, Blueprintable)
class UDamageType : public UObject
{
	GENERATED_BODY()

public:
	UDamageType() = default;
};
