/*
 * Finds the game instance as the subsystem's outer and the world through it; without one both are
 * null.
 */
#include "Engine/GameInstanceSubsystem.h"

#include "Engine/GameInstance.h"

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
	return Cast<UGameInstance>(GetOuter());
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}
