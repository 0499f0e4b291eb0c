#pragma once

#include "Engine/GameFramework/Engine.h"

#include "GameEngine.generated.h"

class UGameInstance;

// The engine of a game process: it makes the configured game instance with its world context, the viewport client
// and the first local player (not on a dedicated server), and starts the game instance, which loads the default map.
UCLASS(Config = Engine, Transient)
class UGameEngine : public UEngine
{
	GENERATED_BODY()

public:
	UGameEngine() = default;

	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> GameInstance;

	void Init() override;
	void Start() override;
	void PreExit() override;
};
