#include "Engine/GameFramework/GameUserSettings.h"

#include "Engine/GameFramework/Engine.h"

void UGameUserSettings::LoadSettings(bool bForceReload)
{
	LoadConfig();
}

void UGameUserSettings::SaveSettings()
{
	SaveConfig();
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	return GEngine ? GEngine->GetGameUserSettings() : nullptr;
}
