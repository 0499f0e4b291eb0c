#pragma once

#include "Engine/GameFramework/GameModeBase.h"

#include "HorrorGameMode.generated.h"

// The game mode of the horror sample levels; the rules are all the engine's.
UCLASS(Abstract)
class AHorrorGameMode : public AGameModeBase
{
	GENERATED_BODY()

public:
	explicit AHorrorGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
