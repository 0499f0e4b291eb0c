/*
 * Finds a straight run of shallow water by brute force, using world queries. The search walks a
 * square grid of start points and hands each to one test, which probes the floor at both ends,
 * checks footing at stations between them and last tries the capsule against blocking geometry.
 * The first point to pass ends the search. Nothing is kept between calls, so an answer holds only
 * for the geometry loaded at that moment.
 */
#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"

namespace OstrelWaterAudioLane
{
namespace
{
// Every floor probe runs from just over the water surface to well under the deepest lane floor.
constexpr double ProbeAbove = 30.0;
constexpr double ProbeBelow = 70.0;
// The capsule's bottom clears the floor by this much along the lane (cm).
constexpr double FeetClearance = 2.0;
constexpr int32 SamplesPerCell = 8;
// Both ends are sampled, so nine samples leave eight gaps of 150 cm over the 1200 cm lane.
constexpr int32 LaneSupportSamples = 9;
constexpr int32 RingPoints = 8;
const FName WalkableTag(TEXT("GeneratedWalkable"));

// The first blocking hit straight down through the water at (X, Y).
bool ProbeFloor(const UWorld& World, const AActor* IgnoredPawn, const TCHAR* Query, double X, double Y, double SurfaceZ, FHitResult& OutHit)
{
	const FCollisionQueryParams Params(FName(Query), false, IgnoredPawn);
	return World.LineTraceSingleByChannel(OutHit, FVector(X, Y, SurfaceZ + ProbeAbove), FVector(X, Y, SurfaceZ - ProbeBelow), ECC_Visibility, Params);
}

bool IsShallowWaterFloor(double FloorZ, double SurfaceZ)
{
	// Positive below the surface. With the surface at 100, a floor at 75 gives 25 and passes,
	// while a dry floor at 105 gives -5 and fails.
	const double Depth = SurfaceZ - FloorZ;
	return Depth >= MinWaterDepth && Depth <= MaxWaterDepth;
}

// The lane that would start at the sample point (X, Y), when every rule holds there.
bool TryLaneAt(const UWorld& World, const AActor* IgnoredPawn, double X, double Y, double SurfaceZ, double CapsuleHalfHeight, double CapsuleRadius,
	FVector& OutLaneStart)
{
	FHitResult Start;
	if (!ProbeFloor(World, IgnoredPawn, TEXT("NetworkWaterAudioPath"), X, Y, SurfaceZ, Start) || !IsShallowWaterFloor(Start.ImpactPoint.Z, SurfaceZ))
	{
		return false;
	}
	const double FloorZ = Start.ImpactPoint.Z;
	const FVector LaneStart(Start.ImpactPoint.X, Start.ImpactPoint.Y, FloorZ + CapsuleHalfHeight + FeetClearance);
	// The run is level, so FeetClearance must absorb any rise that FloorMatchTolerance allows;
	// raising the tolerance alone would let the sweep strike floor that the support test accepts.
	const FVector LaneEnd = LaneStart + FVector(LaneLength, 0.0, 0.0);
	FHitResult End;
	// Depth is not tested here because the last support sample lands on this same point and tests
	// it.
	if (!ProbeFloor(World, IgnoredPawn, TEXT("NetworkWaterAudioPath"), LaneEnd.X, LaneEnd.Y, SurfaceZ, End) ||
		FMath::Abs(End.ImpactPoint.Z - FloorZ) > FloorMatchTolerance)
	{
		return false;
	}
	for (int32 Sample = 0; Sample < LaneSupportSamples; ++Sample)
	{
		const FVector Point = LaneStart + (LaneEnd - LaneStart) * (static_cast<double>(Sample) / (LaneSupportSamples - 1));
		// Each sample is held to the start's floor, not its predecessor's, so small steps cannot
		// add up to a slope.
		if (!HasWalkableSupport(World, IgnoredPawn, Point.X, Point.Y, SurfaceZ, FloorZ, CapsuleRadius))
		{
			return false;
		}
	}
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(static_cast<float>(CapsuleRadius), static_cast<float>(CapsuleHalfHeight));
	const FCollisionQueryParams Params(FName(TEXT("NetworkWaterAudioLaneClearance")), false, IgnoredPawn);
	FHitResult Blocked;
	if (World.OverlapBlockingTestByChannel(LaneStart, FQuat::Identity, ECC_Pawn, Capsule, Params) ||
		World.SweepSingleByChannel(Blocked, LaneStart, LaneEnd, FQuat::Identity, ECC_Pawn, Capsule, Params))
	{
		return false;
	}
	// Written only on success, so a failed search leaves the caller's value alone.
	OutLaneStart = LaneStart;
	return true;
}
} // namespace

bool FindShallowWaterLane(const UWorld& World, const AActor* IgnoredPawn, double CentreX, double CentreY, double SurfaceZ, double RoomSize,
	double CapsuleHalfHeight, double CapsuleRadius, int32 ReachCells, FVector& OutLaneStart)
{
	// With a RoomSize of 800 and ReachCells of 1, points lie 100 cm apart and 8 steps out each
	// way: 17 by 17, or 289 starts.
	const double Spacing = RoomSize / SamplesPerCell;
	const int32 Reach = ReachCells * SamplesPerCell;
	for (int32 StepY = -Reach; StepY <= Reach; ++StepY)
	{
		for (int32 StepX = -Reach; StepX <= Reach; ++StepX)
		{
			if (TryLaneAt(World, IgnoredPawn, CentreX + StepX * Spacing, CentreY + StepY * Spacing, SurfaceZ, CapsuleHalfHeight, CapsuleRadius, OutLaneStart))
			{
				return true;
			}
		}
	}
	return false;
}

bool HasWalkableSupport(
	const UWorld& World, const AActor* IgnoredPawn, double X, double Y, double SurfaceZ, double ExpectedFloorZ, double Radius)
{
	const double RingRadius = Radius + FeetClearance;
	for (int32 Point = -1; Point < RingPoints; ++Point)
	{
		// The centre first, then the ring from +X round through +Y.
		const double Angle = FMath::DegreesToRadians(45.0 * Point);
		const double PointX = Point < 0 ? X : X + RingRadius * FMath::Cos(Angle);
		const double PointY = Point < 0 ? Y : Y + RingRadius * FMath::Sin(Angle);
		FHitResult Hit;
		const UPrimitiveComponent* Floor = ProbeFloor(World, IgnoredPawn, TEXT("NetworkWaterAudioSupport"), PointX, PointY, SurfaceZ, Hit) ? Hit.GetComponent() : nullptr;
		// Both height tests are needed: with 39 cm of water expected, a floor at 41 cm is within
		// tolerance but too deep.
		if (!Floor || !Floor->ComponentHasTag(WalkableTag) || !IsShallowWaterFloor(Hit.ImpactPoint.Z, SurfaceZ) ||
			FMath::Abs(Hit.ImpactPoint.Z - ExpectedFloorZ) > FloorMatchTolerance)
		{
			return false;
		}
	}
	return true;
}
} // namespace OstrelWaterAudioLane
