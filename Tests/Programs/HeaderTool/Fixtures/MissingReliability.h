/*
 * A server function marked neither Reliable nor Unreliable, reported at its marker.
 */
#pragma once
#include "CoreUObject/Object.h"
#include "MissingReliability.generated.h"

UCLASS()
class UBadRpc : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION(Server)
	void ServerBroken();
};
