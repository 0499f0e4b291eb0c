/*
 * Adds a fading sine-wave shake to a camera view. StartShake stores the settings and rewinds the
 * clock; UpdateAndApply then advances it and adds offsets computed from the total elapsed time, so
 * only the clock carries over between calls.
 */
#include "Engine/Camera/CameraShakeBase.h"

#include "Core/Math/MathUtility.h"

void UCameraShakeBase::StartShake(float InScale, ECameraShakePlaySpace InPlaySpace, const FRotator& InUserPlaySpaceRotation)
{
	Scale = InScale;
	PlaySpace = InPlaySpace;
	UserPlaySpaceRotation = InUserPlaySpaceRotation;
	Elapsed = 0.0f;
}

void UCameraShakeBase::UpdateAndApply(float DeltaSeconds, FVector& InOutLocation, FRotator& InOutRotation)
{
	if (IsFinished())
	{
		return;
	}
	// Negative steps count as zero, and stopping at Duration keeps Fade from going below 0.
	Elapsed = FMath::Min(Elapsed + FMath::Max(DeltaSeconds, 0.0f), Duration);
	// Falls linearly from 1 to 0: 0.5 seconds into a 2 second shake it is 0.75.
	const double Fade = Duration > 0.0f ? 1.0 - Elapsed / Duration : 0.0;
	const double Phase = UE_DOUBLE_TWO_PI * Frequency * Elapsed;
	// Each axis swings at its own phase, so the view wanders rather than nodding along one line.
	const double Weight = Scale * Fade;
	const FRotator Turn(RotationAmplitude.Pitch * FMath::Sin(Phase) * Weight, RotationAmplitude.Yaw * FMath::Sin(Phase * 1.3 + 1.0) * Weight,
		RotationAmplitude.Roll * FMath::Sin(Phase * 0.7 + 2.0) * Weight);
	const FVector Shift(LocationAmplitude.X * FMath::Sin(Phase + 0.5) * Weight, LocationAmplitude.Y * FMath::Sin(Phase * 1.1 + 1.5) * Weight,
		LocationAmplitude.Z * FMath::Sin(Phase * 0.9 + 2.5) * Weight);
	switch (PlaySpace)
	{
	case ECameraShakePlaySpace::CameraLocal:
		// Uses the rotation as passed in; Turn is added after the switch so that it does not skew
		// this shift.
		InOutLocation += InOutRotation.RotateVector(Shift);
		break;
	case ECameraShakePlaySpace::World:
		InOutLocation += Shift;
		break;
	case ECameraShakePlaySpace::UserDefined:
		InOutLocation += UserPlaySpaceRotation.RotateVector(Shift);
		break;
	}
	InOutRotation += Turn;
}
