/*
 * Works out how loud a sound is from its distance, and how it is split between left and right from
 * its direction. For loudness, the listener is moved into the source's frame, measured against the
 * edge of the shape, and the distance beyond it is scaled to 0 to 1 and fed to a falloff curve.
 * Panning is computed separately from the listener's rotation, and neither half keeps any state.
 */
#include "Audio/SoundAttenuationGain.h"

#include "Core/Math/MathUtility.h"

#include <cmath>

namespace AudioSpatialization
{
namespace
{
// Distance beyond the edge of the shape (0 inside it).
double DistanceOutsideShape(const FSoundAttenuationSettings& Settings, const FTransform& SourceTransform, const FVector& ListenerLocation)
{
	const FVector Extents = Settings.AttenuationShapeExtents;
	// Scale is left out, so the extents and the result stay in world units.
	const FVector Local = SourceTransform.InverseTransformPositionNoScale(ListenerLocation);
	switch (Settings.AttenuationShape.GetValue())
	{
	case EAttenuationShape::Box:
	{
		// Axes on which the listener is within the box count as 0. With extents 100, 50, 50 and a
		// local position of 130, 90, 0, the excess is 30, 40, 0 and the distance 50.
		const FVector Outside(FMath::Max(std::fabs(Local.X) - Extents.X, 0.0), FMath::Max(std::fabs(Local.Y) - Extents.Y, 0.0),
			FMath::Max(std::fabs(Local.Z) - Extents.Z, 0.0));
		return Outside.Size();
	}
	case EAttenuationShape::Capsule:
	{
		// Distance to the axis segment less the radius. With Extents.X 100, Extents.Y 30 and a
		// local position of 40, 0, 130, the segment is 50 away and the result is 20.
		const double AlongAxis = FMath::Max(std::fabs(Local.Z) - Extents.X, 0.0);
		const double Radial = std::sqrt(Local.X * Local.X + Local.Y * Local.Y);
		return FMath::Max(std::sqrt(AlongAxis * AlongAxis + Radial * Radial) - Extents.Y, 0.0);
	}
	default:
		return FMath::Max(Local.Size() - Extents.X, 0.0);
	}
}

// Each curve gives 1 at the shape's edge (T = 0) and 0 at the end of the falloff (T = 1).
float ApplyDistanceModel(EAttenuationDistanceModel Model, float T)
{
	switch (Model)
	{
	case EAttenuationDistanceModel::Logarithmic:
		return 1.0f - std::log10(1.0f + 9.0f * T);
	case EAttenuationDistanceModel::Inverse:
		return (1.0f - T) / (1.0f + 9.0f * T);
	case EAttenuationDistanceModel::LogReverse:
		return std::log10(10.0f - 9.0f * T);
	case EAttenuationDistanceModel::NaturalSound:
		// 60 dB down over the falloff, reaching silence at its end.
		return (std::pow(10.0f, -3.0f * T) - 0.001f) / 0.999f;
	default:
		return 1.0f - T;
	}
}
} // namespace

float ComputeAttenuationGain(const FSoundAttenuationSettings& Settings, const FTransform& SourceTransform, const FVector& ListenerLocation)
{
	if (!Settings.bAttenuate)
	{
		return 1.0f;
	}
	const double Outside = DistanceOutsideShape(Settings, SourceTransform, ListenerLocation);
	if (Outside <= 0.0)
	{
		return 1.0f;
	}
	// A falloff that is zero, negative or NaN cuts the sound off right at the edge, and the
	// division below never sees it.
	if (!(Settings.FalloffDistance > 0.0f) || Outside >= Settings.FalloffDistance)
	{
		return 0.0f;
	}
	const float T = static_cast<float>(Outside / Settings.FalloffDistance);
	return FMath::Clamp(ApplyDistanceModel(Settings.DistanceAlgorithm, T), 0.0f, 1.0f);
}

void ComputeStereoGains(const FVector& SourceLocation, const FVector& ListenerLocation, const FRotator& ListenerRotation, float& OutLeft, float& OutRight)
{
	const FVector Local = ListenerRotation.UnrotateVector(SourceLocation - ListenerLocation);
	const double Distance = Local.Size();
	// Y is the listener's right.
	const float Pan = Distance > UE_KINDA_SMALL_NUMBER ? static_cast<float>(FMath::Clamp(Local.Y / Distance, -1.0, 1.0)) : 0.0f;
	// Only the far side is turned down. A sound 30 degrees to the right has Pan 0.5, giving left
	// 0.5 and right 1.
	OutLeft = FMath::Min(1.0f, 1.0f - Pan);
	OutRight = FMath::Min(1.0f, 1.0f + Pan);
}
} // namespace AudioSpatialization
