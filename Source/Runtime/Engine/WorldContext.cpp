/*
 * Sets the context's world through a weak pointer, without owning it.
 */
#include "Engine/WorldContext.h"

#include "Engine/World.h"

void FWorldContext::SetCurrentWorld(UWorld* World)
{
	ThisCurrentWorld = World;
}
