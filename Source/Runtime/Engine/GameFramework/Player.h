#pragma once

#include "CoreUObject/Object.h"

#include "Player.generated.h"

class APlayerController;

// A player of the game: a local player on this machine, or a network connection on a server.
UCLASS(Abstract, Transient)
class UPlayer : public UObject
{
	GENERATED_BODY()

public:
	UPlayer() = default;

	UPROPERTY(Transient)
	TObjectPtr<APlayerController> PlayerController;

	// The player's controller in that world, if it is there.
	APlayerController* GetPlayerController(const UWorld* InWorld) const;
};
