#pragma once

// A production player driven by hand in a check world, as a real player walks: its movement runs physics without a
// controller, and each frame updates its water state, feeds a full movement input and ticks the movement at 60 Hz.

#include "Core/Math/Vector.h"

class AOstrelLevelGenerator;
class AOstrelPlayer;
class UClass;
class UOstrelCharacterMovement;
class UWorld;

namespace OstrelChecks
{
class FCheckWalker
{
public:
	static constexpr float FrameSeconds = 1.0f / 60.0f;

	// Spawns the player class at a location (zero rotation, always spawned) bound to the generator; IsValid tells
	// whether it has the game's movement.
	FCheckWalker(UWorld& World, UClass* PlayerClass, AOstrelLevelGenerator& Generator, const FVector& Location);

	bool IsValid() const { return Movement != nullptr; }
	AOstrelPlayer* GetPlayer() const { return Player; }
	UOstrelCharacterMovement* GetMovement() const { return Movement; }
	double GetHalfHeight() const;
	FVector GetLocation() const;
	double GetFeetZ() const;

	// Teleports without a sweep, stops the pawn and sets it walking.
	void PlaceAt(const FVector& Location) const;
	// Teleports so the feet stand at FeetZ.
	void PlaceFeetAt(double X, double Y, double FeetZ) const;
	// One frame walking along a direction.
	void Step(const FVector& Direction) const;
	// Frames along a direction until Reached holds (checked after each frame) or MaxFrames ran out; whether it did.
	template <typename PredicateType>
	bool WalkUntil(const FVector& Direction, int32 MaxFrames, PredicateType&& Reached) const
	{
		for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
		{
			Step(Direction);
			if (Reached())
			{
				return true;
			}
		}
		return false;
	}

private:
	AOstrelPlayer* Player = nullptr;
	UOstrelCharacterMovement* Movement = nullptr;
};
} // namespace OstrelChecks
