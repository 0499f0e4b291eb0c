#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"

class UMaterialInterface;
class UPrimitiveComponent;
struct FRenderLight;

// The distant lit look of indoor levels. Past the rooms that stream in, and on the cheap distant scenery drawn beyond
// them, no room light reaches: a surface that asks for it is drawn as if it stood under the lights of the rooms
// around the viewer instead of going black. A surface asks through its custom primitive data (slot 28 where the blend
// starts, 29 where it ends, both distances in cm, 30 the share of light its room gives, 0 in a blackout) or through
// its material ("DistantLightEnabled" the share of light, "BlendStart" and "BlendEnd"; without those two the whole
// surface may have the look, which never darkens what its own lights give it).
struct FRenderDistantLight
{
	float BlendStart = 0.0f;
	float BlendEnd = 0.0f;
	// Negative: the surface has no distant look.
	float Light = -1.0f;

	static constexpr int32 BlendStartDataSlot = 28;
	static constexpr int32 BlendEndDataSlot = 29;
	static constexpr int32 LightDataSlot = 30;

	bool IsEnabled() const { return Light >= 0.0f; }

	// What a material asks for; none when it has no "DistantLightEnabled".
	static FRenderDistantLight FromMaterial(const UMaterialInterface* Material);
	// The component's custom data where it gives a blend range (its end past its start), else what its material asks
	// for.
	static FRenderDistantLight Resolve(const UPrimitiveComponent& Primitive, const FRenderDistantLight& MaterialDistant);

	// Illuminance over pi the distant look gives an albedo of 1: a share of what the frame's local lights give the floor
	// under the viewer, so far rooms look lit as the viewer's own (and go dark with it in a blackout).
	static FLinearColor ComputeIlluminance(const TArray<FRenderLight>& Lights, const FVector& ViewLocation);
};

namespace SceneShaders
{
// ApplyDistantLight (lit colour, albedo, distance): the colour blended towards the distant look over the surface's
// blend range, never darker than its own lighting. DistantLight comes from the vertex shader per surface.
inline constexpr const char* DistantLightFunctions = R"GLSL(
flat in vec4 DistantLight;     // blend start, blend end, light share (negative: none)
uniform vec3 DistantIlluminance;
vec3 ApplyDistantLight(vec3 Lit, vec3 Albedo, float Distance)
{
	float Share = DistantLight.y > DistantLight.x ? smoothstep(DistantLight.x, DistantLight.y, Distance) : 1.0;
	Share = DistantLight.z < 0.0 ? 0.0 : Share;
	return mix(Lit, max(Lit, Albedo * DistantIlluminance * max(DistantLight.z, 0.0)), Share);
}
)GLSL";
} // namespace SceneShaders
