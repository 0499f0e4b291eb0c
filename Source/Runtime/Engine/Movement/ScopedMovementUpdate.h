#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/WeakObjectPtr.h"

class USceneComponent;

// How a scoped movement update treats the moves made inside it.
enum class EScopedUpdate : uint8
{
	// Every move takes effect (and is seen by overlaps and children) as it happens.
	ImmediateUpdates,
	// The moves are tentative: the scope may put the component back where it began (RevertMove).
	DeferredUpdates,
};

// Remembers where a component stood when a trial move began, so a move that turns out not to work (a step up onto
// something too high) can be taken back in one piece. Scopes nest: an inner revert returns to the inner start.
class FScopedMovementUpdate
{
public:
	FScopedMovementUpdate(USceneComponent* Component, EScopedUpdate ScopeBehavior = EScopedUpdate::DeferredUpdates);
	FScopedMovementUpdate(const FScopedMovementUpdate&) = delete;
	FScopedMovementUpdate& operator=(const FScopedMovementUpdate&) = delete;

	bool IsDeferringUpdates() const { return bDeferUpdates; }
	// Puts the component back to the transform it had when the scope began (without sweeping).
	void RevertMove();
	// The component moved since the scope began.
	bool HasMoved() const;
	const FVector& GetInitialLocation() const { return InitialLocation; }

private:
	TWeakObjectPtr<USceneComponent> Owner;
	FVector InitialLocation = FVector::ZeroVector;
	FQuat InitialRotation = FQuat::Identity;
	bool bDeferUpdates = false;
};
