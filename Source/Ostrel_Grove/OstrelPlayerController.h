#pragma once

#include "Engine/PlayerController.h"

#include "OstrelPlayerController.generated.h"

// The player controller of every player (the game mode's PlayerControllerClass).
UCLASS(Config = Game)
class AOstrelPlayerController : public APlayerController
{
	GENERATED_BODY()

public:
	explicit AOstrelPlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
