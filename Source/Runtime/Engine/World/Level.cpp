#include "Engine/World/Level.h"

#include "Engine/GameFramework/Actor.h"

AWorldSettings* ULevel::GetWorldSettings(bool bChecked) const
{
	if (bChecked)
	{
		check(WorldSettings != nullptr);
	}
	return WorldSettings;
}

void ULevel::RouteActorInitialize()
{
	// Indexed: initialisation may spawn actors (a game mode spawns its game state), which join the end of the list.
	for (int32 Index = 0; Index < Actors.Num(); ++Index)
	{
		AActor* Actor = Actors[Index];
		if (IsValid(Actor) && !Actor->IsActorInitialized() && Actor->IsSpawnFinished())
		{
			Actor->RunActorInitialization();
		}
	}
}
