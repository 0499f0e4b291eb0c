/*
 * Finds a subsystem's game instance through its outer object and passes on that instance's world,
 * or null without one.
 */
#include "Engine/GameFramework/GameInstanceSubsystem.h"

#include "Engine/GameFramework/GameInstance.h"

UGameInstance* UGameInstanceSubsystem::GetGameInstance() const
{
	return Cast<UGameInstance>(GetOuter());
}

UWorld* UGameInstanceSubsystem::GetWorld() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}
