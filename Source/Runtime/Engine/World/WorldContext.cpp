/*
 * Holds the context's world through a weak pointer, so a context never keeps it alive.
 */
#include "Engine/World/WorldContext.h"

#include "Engine/World/World.h"

void FWorldContext::SetCurrentWorld(UWorld* World)
{
	ThisCurrentWorld = World;
}

UWorld* FWorldContext::World() const
{
	return ThisCurrentWorld.Get();
}

UWorld* FWorldContext::WorldEvenIfGarbage() const
{
	return ThisCurrentWorld.Get(true);
}
