#pragma once

#include "Engine/GameFramework/GameModeBase.h"

#include "Ostrel_GroveGameMode.generated.h"

// The game mode of the first-person sample levels; the rules are all the engine's.
UCLASS(Abstract)
class AOstrel_GroveGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AOstrel_GroveGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
