#pragma once

#include "Core/Math/Vector.h"

class FArchive;

// Vectors on the movement wire: each component rounded to 1/ScaleFactor of a unit (10 for accelerations, 100 for
// locations), sent as a packed zig-zag integer so small values stay short. Both ends simulate with the rounded
// values, so what the client predicts with is exactly what the server receives.
namespace NetQuantizedVector
{
// The steps per unit of each kind of vector on the movement wire.
inline constexpr int32 AccelerationScale = 10;
inline constexpr int32 VelocityScale = 10;
inline constexpr int32 LocationScale = 100;

// The value Serialize would deliver for V: non-finite components become 0, components beyond the range of a 32-bit
// count of steps are clamped to it.
FVector Quantize(const FVector& V, int32 ScaleFactor);
// Writes or reads V (a reader leaves V at zero when the archive fails).
void Serialize(FArchive& Ar, FVector& V, int32 ScaleFactor);
} // namespace NetQuantizedVector
