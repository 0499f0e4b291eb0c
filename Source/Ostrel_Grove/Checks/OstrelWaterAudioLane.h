#pragma once

// The shallow-water lane the water audio recording walks: a straight 12 m run along +X through 10 to 40 cm of water,
// on generated floor all the way, wide enough for the survivor's capsule and clear of everything blocking. The lane
// readiness check and the network viewport audit's water lane fixture both find it here, so they hold the same rules.

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"

class AActor;
class UWorld;

namespace OstrelWaterAudioLane
{
// How far a lane runs along +X (cm).
inline constexpr double LaneLength = 1200.0;
// The water over a lane's floor: at least this deep and at most MaxWaterDepth (cm), bounds included.
inline constexpr double MinWaterDepth = 10.0;
inline constexpr double MaxWaterDepth = 40.0;
// How far the floor may differ from the lane's first floor at its far end and under every support sample (cm).
inline constexpr double FloorMatchTolerance = 2.0;

// Searches the sample grid around (CentreX, CentreY), one eighth of RoomSize apart and ReachCells cells out on each
// axis (Y outer, X inner, both from the negative end), for the first point that starts a lane; writes the lane's
// start (the capsule centre, 2 cm over the floor) and returns true, or false when no point does. IgnoredPawn's own
// collision is left out of every query.
bool FindShallowWaterLane(const UWorld& World, const AActor* IgnoredPawn, double CentreX, double CentreY, double SurfaceZ, double RoomSize,
	double CapsuleHalfHeight, double CapsuleRadius, int32 ReachCells, FVector& OutLaneStart);

// Whether a capsule of Radius standing at (X, Y) has generated walkable floor under its centre and under eight points
// on a ring 2 cm outside it, each 10 to 40 cm under the water surface and within 2 cm of ExpectedFloorZ. A missing or
// dry floor under any one of them fails the test.
bool HasWalkableSupport(
	const UWorld& World, const AActor* IgnoredPawn, double X, double Y, double SurfaceZ, double ExpectedFloorZ, double Radius);
} // namespace OstrelWaterAudioLane
