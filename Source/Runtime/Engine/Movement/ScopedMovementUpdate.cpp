/*
 * Snapshots a component's world transform on construction and can teleport it back on request.
 * Nothing is undone when the scope ends, so the caller has to call RevertMove itself.
 */
#include "Engine/Movement/ScopedMovementUpdate.h"

#include "Engine/Components/SceneComponent.h"

FScopedMovementUpdate::FScopedMovementUpdate(USceneComponent* Component, EScopedUpdate ScopeBehavior)
	: Owner(Component), bDeferUpdates(ScopeBehavior == EScopedUpdate::DeferredUpdates)
{
	if (Component)
	{
		InitialLocation = Component->GetComponentLocation();
		InitialRotation = Component->GetComponentQuat();
	}
}

void FScopedMovementUpdate::RevertMove()
{
	USceneComponent* Component = Owner.Get();
	if (Component && HasMoved())
	{
		Component->SetWorldLocationAndRotation(InitialLocation, InitialRotation, false, nullptr, ETeleportType::TeleportPhysics);
	}
}

bool FScopedMovementUpdate::HasMoved() const
{
	const USceneComponent* Component = Owner.Get();
	// The tolerance is zero, so that even a tiny move counts and is reverted.
	return Component && (!Component->GetComponentLocation().Equals(InitialLocation, 0.0) ||
							!Component->GetComponentQuat().Equals(InitialRotation, 0.0));
}
