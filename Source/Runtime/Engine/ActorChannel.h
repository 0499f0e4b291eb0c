#pragma once

#include "Core/Array.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/EngineTypes.h"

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
	// Client: slots whose value names actors not yet arrived, re-read as they arrive.
	TArray<int32> UnresolvedCmds;
	TArray<FRepShadowValue> UnresolvedValues;
	TArray<TArray<uint32>> UnresolvedGUIDs;
};
