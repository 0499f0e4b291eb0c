#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Engine/Assets/SoundAttenuation.h"

namespace AudioSpatialization
{
// The volume factor, 0 to 1, of a sound at SourceTransform heard at ListenerLocation: 1 inside the attenuation shape,
// falling by the distance model to 0 at FalloffDistance beyond its edge. Sphere: radius Extents.X; box: half sizes
// Extents in the source's frame; capsule: half height Extents.X along the source's up axis, radius Extents.Y; a cone
// is heard as a sphere of radius Extents.X.
float ComputeAttenuationGain(const FSoundAttenuationSettings& Settings, const FTransform& SourceTransform, const FVector& ListenerLocation);

// Stereo gains placing a sound left or right of the listener's view: 1 and 1 straight ahead, behind or above, down to
// 0 on the far side for a sound fully to one side.
void ComputeStereoGains(const FVector& SourceLocation, const FVector& ListenerLocation, const FRotator& ListenerRotation,
	float& OutLeft, float& OutRight);
} // namespace AudioSpatialization
