/*
 * Turns a playback time into a bone's local rotation by finding the bone's track and blending its
 * two neighbouring keys.
 */
#include "Engine/Assets/AnimSequence.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

bool UAnimSequence::GetBoneRotation(FName BoneName, float Time, FQuat& OutRotation) const
{
	for (const FAnimBoneTrack& Track : BoneTracks)
	{
		if (Track.BoneName != BoneName || Track.RotationKeys.IsEmpty())
		{
			continue;
		}
		const int32 Count = Track.RotationKeys.Num();
		if (Count == 1 || !(SequenceLength > 0.0f) || !FMath::IsFinite(Time))
		{
			OutRotation = Track.RotationKeys[0].Quaternion();
			return true;
		}
		// Where the time falls between two keys, the cycle wrapping round from the last to the first.
		const double Cycle = std::fmod(static_cast<double>(Time) / SequenceLength, 1.0);
		// fmod keeps the sign of Time, so a negative cycle is shifted up. With length 1.2 and two
		// keys, time 0.9 gives 1.5: halfway from the last key back to the first.
		const double KeyTime = (Cycle < 0.0 ? Cycle + 1.0 : Cycle) * Count;
		// A tiny negative cycle plus 1.0 can round to exactly 1.0, which would index one past the
		// last key.
		const int32 From = FMath::Clamp(static_cast<int32>(std::floor(KeyTime)), 0, Count - 1);
		const int32 To = (From + 1) % Count;
		OutRotation = FQuat::Slerp(Track.RotationKeys[From].Quaternion(), Track.RotationKeys[To].Quaternion(), KeyTime - From);
		return true;
	}
	return false;
}
