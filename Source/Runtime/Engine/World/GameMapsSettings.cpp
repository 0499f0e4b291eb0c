/*
 * Picks the startup map and the fallback game mode by kind of process, reading both from the
 * settings class's default object.
 */
#include "Engine/World/GameMapsSettings.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/EngineTypes.h"

FString UGameMapsSettings::GetGameDefaultMap()
{
	const UGameMapsSettings* Settings = GetDefault<UGameMapsSettings>();
	return IsRunningDedicatedServer() ? Settings->ServerDefaultMap : Settings->GameDefaultMap;
}

FString UGameMapsSettings::GetGlobalDefaultGameMode()
{
	const UGameMapsSettings* Settings = GetDefault<UGameMapsSettings>();
	// Only the game mode falls back; an empty ServerDefaultMap is returned as it is.
	if (IsRunningDedicatedServer() && !Settings->GlobalDefaultServerGameMode.IsEmpty())
	{
		return Settings->GlobalDefaultServerGameMode;
	}
	return Settings->GlobalDefaultGameMode;
}
