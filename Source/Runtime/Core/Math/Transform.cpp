/*
 * Composes, inverts and prints transforms made of a quaternion, a translation and a per-axis
 * scale. Inverse and GetRelativeTransform both take their scale through GetSafeScaleReciprocal, so
 * a flattened axis yields zeros instead of infinities.
 */
#include "Core/Math/Transform.h"

FTransform FTransform::operator*(const FTransform& Other) const
{
	FTransform Result;
	Result.Rotation = Other.Rotation * Rotation;
	Result.Scale3D = Scale3D * Other.Scale3D;
	Result.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
	return Result;
}

FTransform FTransform::Inverse() const
{
	const FQuat InverseRotation = Rotation.Inverse();
	const FVector InverseScale = GetSafeScaleReciprocal(Scale3D);
	// Undoes the steps in reverse: with scale 2, no rotation and translation 10, the result has
	// scale 0.5 and translation 0.5 * -10 = -5, so 1 goes to 12 and back to 1.
	return FTransform(InverseRotation, InverseRotation.RotateVector(InverseScale * -Translation), InverseScale);
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
	const FVector InverseScale = GetSafeScaleReciprocal(Other.Scale3D);
	const FQuat InverseRotation = Other.Rotation.Inverse();
	FTransform Result;
	Result.Scale3D = Scale3D * InverseScale;
	Result.Rotation = InverseRotation * Rotation;
	Result.Translation = InverseRotation.RotateVector(Translation - Other.Translation) * InverseScale;
	return Result;
}

FVector FTransform::GetSafeScaleReciprocal(const FVector& InScale, double Tolerance)
{
	// With Tolerance 0.01, a scale of 0.005 gives 0 and a scale of -4 gives -0.25.
	const auto Reciprocal = [Tolerance](double Value) { return FMath::Abs(Value) <= Tolerance ? 0.0 : 1.0 / Value; };
	return FVector(Reciprocal(InScale.X), Reciprocal(InScale.Y), Reciprocal(InScale.Z));
}

FString FTransform::ToString() const
{
	const FRotator R = Rotator();
	return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"), Translation.X, Translation.Y, Translation.Z, R.Pitch, R.Yaw, R.Roll,
		Scale3D.X, Scale3D.Y, Scale3D.Z);
}
