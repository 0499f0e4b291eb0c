#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/EngineTypes.h"

class AActor;

// What travels on an actor channel, first in every payload.
enum class EActorChannelMessage : uint8
{
	// The actor's state: on a channel's first payload its GUID, class and spawn transform too.
	Update,
	RemoteCall,
};

// One property slot's value as last sent (server) or as received with references still unresolved (client).
struct FRepShadowValue
{
	bool bValid = false;
	TArray<uint8> Bytes;
	int64 NumBits = 0;
};

// A property slot whose received value names actors not yet arrived: re-read as they arrive. Subobject is
// NAME_None for the actor's own slots, else the name of the component that holds the slot.
struct FRepUnresolvedSlot
{
	FName Subobject;
	int32 Cmd = 0;
	FRepShadowValue Value;
	TArray<uint32> GUIDs;
};

// One replicated actor on one connection: the channel that carries it and what the other side already has. The
// transport owns the channel itself; this is found by the channel's index.
struct FActorChannel
{
	uint32 ChIndex = 0;
	TWeakObjectPtr<AActor> Actor;
	uint32 NetGUID = 0;
	bool bInitialSent = false;
	ENetRole SentRole = ROLE_None;
	// Server: per slot of the class's FRepLayout, the value last sent.
	TArray<FRepShadowValue> Shadow;
	FRepShadowValue MovementShadow;
	// Replicated movement's location travels as the change from the last one this channel carried (server: sent,
	// client: received), which both ends hold in whole centimetres.
	bool bHasMovementBase = false;
	FVector MovementBase = FVector::ZeroVector;
	// Server: per replicated component (by name), the value last sent of each slot of its class's FRepLayout; a
	// component without an entry has not been sent yet, so its class goes along on its first update.
	TMap<FName, TArray<FRepShadowValue>> SubobjectShadows;
	// Client: slots whose value names actors not yet arrived.
	TArray<FRepUnresolvedSlot> Unresolved;
};
