#pragma once

#include "PhysicsCore/Private/ConvexCore.h"

namespace PhysicsCore
{
// Shapes closer than this (cm) touch; only deeper contact is an overlap or a start inside.
inline constexpr double ContactTolerance = 1e-4;

// Where two shapes meet. Normal is unit and points from B toward A (against A's motion in a cast); ImpactPoint lies
// on B's surface.
struct FCoreContact
{
	double Time = 0.0;
	FVector Normal = FVector::UpVector;
	FVector ImpactPoint = FVector::ZeroVector;
	double PenetrationDepth = 0.0;
	bool bStartPenetrating = false;
};

// A moves by Time * Delta for Time in [0, MaxTime] while B stays: the first contact, found by conservative
// advancement (each step moves by the current gap over the closing speed, so it never passes the contact and lands
// on flat faces in one step). Shapes already overlapping at the start give a start-penetrating contact at Time 0; shapes
// that merely touch give a contact at Time 0 only when the motion closes on them.
bool CastCores(const FConvexCore& A, const FVector& Delta, const FConvexCore& B, double MaxTime, FCoreContact& OutContact);

// True when A and B share more than ContactTolerance of depth; the contact then says how to push A out.
bool OverlapCores(const FConvexCore& A, const FConvexCore& B, FCoreContact* OutContact);
} // namespace PhysicsCore
