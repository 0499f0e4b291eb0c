/*
 * Rounds vector components to whole steps of 1/ScaleFactor and carries the steps as packed
 * integers. Quantize and the saving side of Serialize share ToSteps, while Quantize and the
 * loading side both end in FromSteps, so a locally quantized vector equals the one read back.
 */
#include "Engine/NetQuantizedVector.h"

#include "Core/Serialization/Archive.h"

#include <cmath>
#include <limits>

namespace
{
int32 ToSteps(double Component, int32 ScaleFactor)
{
	if (!std::isfinite(Component))
	{
		return 0;
	}
	const double Steps = std::round(Component * ScaleFactor);
	constexpr double Limit = static_cast<double>(std::numeric_limits<int32>::max());
	return static_cast<int32>(Steps > Limit ? Limit : (Steps < -Limit ? -Limit : Steps));
}

double FromSteps(int32 Steps, int32 ScaleFactor)
{
	return static_cast<double>(Steps) / ScaleFactor;
}

uint32 ZigZag(int32 Value)
{
	// The sign moves to the lowest bit: -1.5 at scale 10 is -15 steps, which packs as 29, while 15
	// packs as 30.
	return (static_cast<uint32>(Value) << 1) ^ static_cast<uint32>(Value >> 31);
}

int32 UnZigZag(uint32 Value)
{
	return static_cast<int32>((Value >> 1) ^ (0u - (Value & 1u)));
}
} // namespace

namespace NetQuantizedVector
{
FVector Quantize(const FVector& V, int32 ScaleFactor)
{
	return FVector(FromSteps(ToSteps(V.X, ScaleFactor), ScaleFactor), FromSteps(ToSteps(V.Y, ScaleFactor), ScaleFactor),
		FromSteps(ToSteps(V.Z, ScaleFactor), ScaleFactor));
}

void Serialize(FArchive& Ar, FVector& V, int32 ScaleFactor)
{
	if (Ar.IsSaving())
	{
		for (double Component : {V.X, V.Y, V.Z})
		{
			uint32 Packed = ZigZag(ToSteps(Component, ScaleFactor));
			Ar.SerializeIntPacked(Packed);
		}
		return;
	}
	double Components[3] = {};
	for (double& Component : Components)
	{
		uint32 Packed = 0;
		Ar.SerializeIntPacked(Packed);
		Component = FromSteps(UnZigZag(Packed), ScaleFactor);
	}
	// A failure part way also discards the components already read.
	V = Ar.IsError() ? FVector::ZeroVector : FVector(Components[0], Components[1], Components[2]);
}
} // namespace NetQuantizedVector
