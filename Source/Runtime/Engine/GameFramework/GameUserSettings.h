#pragma once

#include "CoreUObject/Object.h"

#include "GameUserSettings.generated.h"

// The player's own settings, kept in the per-user GameUserSettings configuration; a game derives its settings from
// it and names its class in [/Script/Engine.Engine] GameUserSettingsClassName.
UCLASS(Config = GameUserSettings)
class UGameUserSettings : public UObject
{
	GENERATED_BODY()

public:
	explicit UGameUserSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The engine's settings object; none while there is no engine.
	static UGameUserSettings* GetGameUserSettings();
};
