#pragma once

#include "CoreUObject/Object.h"

#include "GameMapsSettings.generated.h"

// The project's maps and default classes, read from the engine configuration ([/Script/Engine.GameMapsSettings] in
// DefaultEngine.ini). Paths name content ("/Game/_Game/Maps/MainMenu") and classes ("/Script/Ostrel_Grove.X" or a
// blueprint's "..._C").
UCLASS(Config = Engine, DefaultConfig)
class UGameMapsSettings : public UObject
{
	GENERATED_BODY()

public:
	UGameMapsSettings() = default;

	// The map a game client starts in.
	UPROPERTY(Config)
	FString GameDefaultMap;
	// The map a dedicated server runs.
	UPROPERTY(Config)
	FString ServerDefaultMap;
	UPROPERTY(Config)
	FString TransitionMap;
	// The game mode of maps that name none.
	UPROPERTY(Config)
	FString GlobalDefaultGameMode;
	// The same on a dedicated server, when set.
	UPROPERTY(Config)
	FString GlobalDefaultServerGameMode;
	UPROPERTY(Config)
	FString GameInstanceClass;

	// The default map of this process (the server map on a dedicated server).
	static FString GetGameDefaultMap();
	// The default game mode of this process (the server one on a dedicated server, when set).
	static FString GetGlobalDefaultGameMode();
};
