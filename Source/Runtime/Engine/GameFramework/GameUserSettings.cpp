#include "Engine/GameFramework/GameUserSettings.h"

#include "Engine/GameFramework/Engine.h"

UGameUserSettings::UGameUserSettings(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	return GEngine ? GEngine->GetGameUserSettings() : nullptr;
}
