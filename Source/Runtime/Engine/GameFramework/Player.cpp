/*
 * Returns the player's controller, or null when a world is given and the controller is in another.
 */
#include "Engine/GameFramework/Player.h"

#include "Engine/GameFramework/PlayerController.h"

APlayerController* UPlayer::GetPlayerController(const UWorld* InWorld) const
{
	if (!InWorld || !PlayerController)
	{
		return PlayerController;
	}
	return PlayerController->GetWorld() == InWorld ? PlayerController.Get() : nullptr;
}
