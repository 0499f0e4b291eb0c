#pragma once

#include "CoreUObject/Object.h"

#include "GameUserSettings.generated.h"

// The user's own settings, kept in the user-settings configuration file (GameUserSettings.ini). The engine holds
// one object of the configured class (UEngine::GetGameUserSettings); games extend it with their own fields.
UCLASS(Config = GameUserSettings)
class UGameUserSettings : public UObject
{
	GENERATED_BODY()

public:
	UGameUserSettings() = default;

	virtual void LoadSettings(bool bForceReload = false);
	virtual void SaveSettings();

	// The engine's settings object; none without an engine.
	static UGameUserSettings* GetGameUserSettings();
};
