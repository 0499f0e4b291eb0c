#pragma once

#include "PhysicsCore/HitResult.h"

// What the floor query under a character found: the sweep (or, on an edge, line) hit below the capsule and how far
// the capsule's bottom is above it. Only a walkable floor within reach carries the character on the ground.
struct FFindFloorResult
{
	// A blocking hit within the query's reach.
	bool bBlockingHit = false;
	// The hit surface is walkable (normal Z at least the walkable floor Z) and close enough to stand on.
	bool bWalkableFloor = false;
	// The result comes from the line trace that confirms a sweep hit on an edge.
	bool bLineTrace = false;
	// Distance from the capsule's bottom to the floor, measured by the sweep.
	float FloorDist = 0.0f;
	// Distance from the capsule's bottom to the floor, measured by the line trace (when bLineTrace).
	float LineDist = 0.0f;
	FHitResult HitResult;

	bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
	void Clear() { *this = FFindFloorResult(); }
	float GetDistanceToFloor() const { return bLineTrace ? LineDist : FloorDist; }

	void SetFromSweep(const FHitResult& InHit, float InSweepFloorDist, bool bIsWalkableFloor)
	{
		bBlockingHit = InHit.IsValidBlockingHit();
		bWalkableFloor = bIsWalkableFloor;
		bLineTrace = false;
		FloorDist = InSweepFloorDist;
		LineDist = 0.0f;
		HitResult = InHit;
	}

	void SetFromLineTrace(const FHitResult& InHit, float InSweepFloorDist, float InLineDist, bool bIsWalkableFloor)
	{
		// Keep the sweep's hit but take the line's surface: the line tells what lies straight below the centre.
		if (!HitResult.bBlockingHit || !InHit.bBlockingHit)
		{
			return;
		}
		const FHitResult OldHit = HitResult;
		HitResult = InHit;
		HitResult.Time = OldHit.Time;
		HitResult.ImpactPoint = OldHit.ImpactPoint;
		HitResult.Location = OldHit.Location;
		HitResult.TraceStart = OldHit.TraceStart;
		HitResult.TraceEnd = OldHit.TraceEnd;
		bLineTrace = true;
		FloorDist = InSweepFloorDist;
		LineDist = InLineDist;
		bWalkableFloor = bIsWalkableFloor;
	}
};
