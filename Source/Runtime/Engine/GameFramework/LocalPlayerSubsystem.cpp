/*
 * Reaches the owning local player through the subsystem's outer and takes the world from that
 * player, so both are null without one.
 */
#include "Engine/GameFramework/LocalPlayerSubsystem.h"

#include "Engine/GameFramework/LocalPlayer.h"

ULocalPlayer* ULocalPlayerSubsystem::GetLocalPlayer() const
{
	return Cast<ULocalPlayer>(GetOuter());
}

UWorld* ULocalPlayerSubsystem::GetWorld() const
{
	const ULocalPlayer* LocalPlayer = GetLocalPlayer();
	return LocalPlayer ? LocalPlayer->GetWorld() : nullptr;
}
