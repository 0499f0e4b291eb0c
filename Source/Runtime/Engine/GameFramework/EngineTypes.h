#pragma once

#include "Core/CoreTypes.h"
#include "CoreUObject/ObjectMacros.h"

#include "EngineTypes.generated.h"

// The role a world plays in a network game. Logged as a number: 0 standalone, 1 dedicated server, 2 listen server,
// 3 client.
enum ENetMode : uint8
{
	NM_Standalone,
	NM_DedicatedServer,
	NM_ListenServer,
	NM_Client,
	NM_MAX,
};

// How much of an actor this machine controls.
UENUM()
enum ENetRole : uint8
{
	ROLE_None,
	ROLE_SimulatedProxy,
	ROLE_AutonomousProxy,
	ROLE_Authority,
	ROLE_MAX,
};

// Why an actor or component stops playing.
UENUM()
namespace EEndPlayReason
{
enum Type : uint8
{
	// Destroyed explicitly (DestroyActor, DestroyComponent).
	Destroyed,
	// The world is replaced by another map.
	LevelTransition,
	EndPlayInEditor,
	// The world or level the actor is in goes away (a private world being destroyed).
	RemovedFromWorld,
	// The process is shutting down.
	Quit,
};
} // namespace EEndPlayReason

// The stages of a world tick, in order. Tick functions run in their group, after their prerequisites.
enum ETickingGroup : uint8
{
	TG_PrePhysics,
	TG_StartPhysics,
	TG_DuringPhysics,
	TG_EndPhysics,
	TG_PostPhysics,
	TG_PostUpdateWork,
	TG_LastDemotable,
	TG_NewlySpawned,
	TG_MAX,
};

// What a world tick does.
enum ELevelTick : uint8
{
	// Only advances the world's time.
	LEVELTICK_TimeOnly = 0,
	// Only what ticks even in viewports-only mode (player controllers and camera managers).
	LEVELTICK_ViewportsOnly = 1,
	LEVELTICK_All = 2,
	LEVELTICK_PauseTick = 3,
};

// How a move treats the physics of what it moves: a teleport does not sweep velocity along.
enum class ETeleportType : uint8
{
	None,
	TeleportPhysics,
	ResetPhysics,
};

inline ETeleportType TeleportFlagToEnum(bool bTeleport)
{
	return bTeleport ? ETeleportType::TeleportPhysics : ETeleportType::None;
}

// What a spawn does when the new actor would overlap blocking geometry.
UENUM()
enum class ESpawnActorCollisionHandlingMethod : uint8
{
	// The actor class's own setting (AActor::SpawnCollisionHandlingMethod).
	Undefined,
	AlwaysSpawn,
	AdjustIfPossibleButAlwaysSpawn,
	AdjustIfPossibleButDontSpawnIfColliding,
	DontSpawnIfColliding,
};

// What a spawn does when the requested name is taken.
enum class ESpawnActorNameMode : uint8
{
	// Fails the spawn with an error.
	Required_Fatal,
	Required_ErrorAndReturnNull,
	Required_ReturnNull,
	// Takes a unique name made from the requested one.
	Requested,
};

// Whether a scene component may move once the game has begun.
UENUM()
namespace EComponentMobility
{
enum Type : uint8
{
	Static,
	Stationary,
	Movable,
};
} // namespace EComponentMobility

// Kinds of worlds.
namespace EWorldType
{
enum Type : uint8
{
	None,
	Game,
	Editor,
	PIE,
	EditorPreview,
	GamePreview,
	GameRPC,
	Inactive,
};
} // namespace EWorldType

// Which local player a pawn or actor takes input from by itself.
UENUM()
namespace EAutoReceiveInput
{
enum Type : uint8
{
	Disabled,
	Player0,
	Player1,
	Player2,
	Player3,
	Player4,
	Player5,
	Player6,
	Player7,
};
} // namespace EAutoReceiveInput

// When a pawn makes its own AI controller.
UENUM()
enum class EAutoPossessAI : uint8
{
	Disabled,
	PlacedInWorld,
	Spawned,
	PlacedInWorldOrSpawned,
};

// How the parts of a transform follow a new attach parent.
UENUM()
enum class EAttachmentRule : uint8
{
	// The relative value stays; the world value follows the parent.
	KeepRelative,
	// The world value stays; the relative value is recomputed.
	KeepWorld,
	// The component moves to the parent (socket): relative location zero, rotation zero, scale one.
	SnapToTarget,
};

UENUM()
enum class EDetachmentRule : uint8
{
	// The relative value becomes the world value.
	KeepRelative,
	// The world value stays (and becomes the relative value).
	KeepWorld,
};

// How a travel URL combines with the current one.
enum ETravelType : uint8
{
	TRAVEL_Absolute,
	TRAVEL_Partial,
	TRAVEL_Relative,
};

// Whether a dedicated server runs in this process: "-server" on the command line.
bool IsRunningDedicatedServer();
