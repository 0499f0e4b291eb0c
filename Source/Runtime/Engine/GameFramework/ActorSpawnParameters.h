#pragma once

#include "Core/Name.h"
#include "CoreUObject/ObjectFlags.h"
#include "Engine/GameFramework/EngineTypes.h"

class AActor;
class APawn;
class ULevel;

// The optional parts of a spawn.
struct FActorSpawnParameters
{
	// The name to give the actor; none makes a unique "<Class>_<N>". What happens when it is taken is NameMode's.
	FName Name;
	// An actor of the same class whose reflected property values the new actor starts from.
	AActor* Template = nullptr;
	AActor* Owner = nullptr;
	APawn* Instigator = nullptr;
	// The level to spawn into; the world's persistent level when null.
	ULevel* OverrideLevel = nullptr;
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
	ESpawnActorNameMode NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
	// The spawn stops after OnConstruction would run; FinishSpawning completes it.
	bool bDeferConstruction = false;
	// Spawn even where the collision handling would refuse.
	bool bNoFail = false;
	// Replicated from a server (client worlds): the local role is then a proxy's.
	bool bRemoteOwned = false;
	EObjectFlags ObjectFlags = RF_Transactional;
};
