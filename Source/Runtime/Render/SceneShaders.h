#pragma once

// GLSL 4.50 sources of the scene renderer's passes.
namespace SceneShaders
{
// The most local lights one surface is lit by; the renderer picks the strongest for each box or section.
inline constexpr int MaxLightsPerSurface = 4;
// The most local lights a frame's list holds (a black one first, for the lights a surface does not have): one uniform
// block of 64 KiB.
inline constexpr int MaxFrameLights = 1024;

// The surface programs there are: opaque or translucent, each without directional lights, with them, or with them and
// the first one's shadow; each of those with or without a specular highlight (per material), with or without local
// lights whose falloff is an exponent (per view), and lit by a fixed number of local lights (per draw); opaque ones
// also tone mapped as they are drawn, for views whose output they can be drawn into directly; and each with the
// view's kind of fog.
enum class ESunLighting : int
{
	None,
	Lit,
	LitAndShadowed,
};
inline constexpr int SunLightingKinds = 3;
// No fog; one layer that starts at the camera (no second layer, no start distance), whose density at the camera's
// height is worked out once per frame; or the fog in full.
enum class EFogKind : int
{
	None,
	OneLayerFromCamera,
	Full,
};
inline constexpr int FogKinds = 3;

struct FSurfaceVariant
{
	bool bTranslucent = false;
	ESunLighting Sun = ESunLighting::None;
	bool bSpecular = false;
	bool bExponentFalloff = false;
	// Translucent draws are never tone mapped in place: they blend over the linear scene. Contrast and gamma other
	// than 1 take the grading powers.
	bool bToneMapped = false;
	bool bGradingPowers = false;
	EFogKind Fog = EFogKind::Full;
	int LightCount = MaxLightsPerSurface;
	// Whether some of the frame's local lights have shadow cubes.
	bool bLocalShadows = false;
};
inline constexpr int SurfaceVariantCount = 2 * 2 * SunLightingKinds * 2 * 2 * 2 * 2 * FogKinds * (MaxLightsPerSurface + 1);
inline constexpr int SurfaceVariantIndex(const FSurfaceVariant& Variant)
{
	int Index = Variant.bLocalShadows ? 1 : 0;
	Index = Index * 2 + (Variant.bTranslucent ? 1 : 0);
	Index = Index * SunLightingKinds + static_cast<int>(Variant.Sun);
	Index = Index * 2 + (Variant.bSpecular ? 1 : 0);
	Index = Index * 2 + (Variant.bExponentFalloff ? 1 : 0);
	Index = Index * 2 + (Variant.bToneMapped ? 1 : 0);
	Index = Index * 2 + (Variant.bGradingPowers ? 1 : 0);
	Index = Index * FogKinds + static_cast<int>(Variant.Fog);
	return Index * (MaxLightsPerSurface + 1) + Variant.LightCount;
}

// Built with LIGHT_COUNT, the number of local lights of the surface program it goes with (0 for the depth passes), and
// FRAME_LIGHT_VECTORS, four for each of MaxFrameLights.
inline constexpr const char* SurfaceVertex = R"GLSL(
layout(location = 0) in vec3 InPosition;
layout(location = 1) in vec3 InNormal;
layout(location = 2) in vec4 InColor;
layout(location = 3) in vec4 InModelRow0;
layout(location = 4) in vec4 InModelRow1;
layout(location = 5) in vec4 InModelRow2;
layout(location = 6) in vec4 InNormalRow0;
layout(location = 7) in vec4 InNormalRow1;
layout(location = 8) in vec4 InNormalRow2;
// Where the surface's local lights are in the frame's list of lights.
layout(location = 9) in ivec4 InLights;
// The surface's distant lit look (DistantLightFunctions).
layout(location = 10) in vec4 InDistant;

uniform mat4 ViewProjection;
// How much nearer a surface of coplanar rank 1 (the fourth column of the second normal row) is drawn, as a share of
// its depth: coplanar faces of different boxes then never fight over pixels (0 for the sun's shadow map).
uniform float DepthNudge;

// The depth pass and the shading pass must find the very same depths.
invariant gl_Position;
out vec3 RelativePosition;
out vec3 WorldNormal;
out vec4 VertexColor;
// How much of the surface shows (the fourth column of the normal rows).
flat out float Reveal;
flat out vec4 DistantLight;

#if LIGHT_COUNT > 0
// The frame's local lights, four vectors each (as the fragment shader's LightData).
layout(std140, binding = 0) uniform FrameLights
{
	vec4 Lights[FRAME_LIGHT_VECTORS];
};
flat out vec4 LightData[LIGHT_COUNT * 4];
#endif

void main()
{
	vec4 Local = vec4(InPosition, 1.0);
	// Positions are relative to the camera, so that far cells keep their precision.
	RelativePosition = vec3(dot(InModelRow0, Local), dot(InModelRow1, Local), dot(InModelRow2, Local));
	WorldNormal = vec3(dot(InNormalRow0.xyz, InNormal), dot(InNormalRow1.xyz, InNormal), dot(InNormalRow2.xyz, InNormal));
	VertexColor = InColor;
	Reveal = InNormalRow0.w;
	DistantLight = InDistant;
	gl_Position = ViewProjection * vec4(RelativePosition, 1.0);
	gl_Position.z *= 1.0 + DepthNudge * InNormalRow1.w;
#if LIGHT_COUNT > 0
	for (int I = 0; I < LIGHT_COUNT; ++I)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			LightData[I * 4 + Row] = Lights[InLights[I] * 4 + Row];
		}
	}
#endif
}
)GLSL";

// Built with SUN_LIGHTS 1 where a directional light may brighten the fog towards it (its colour is black without one),
// and with FOG_KIND the EFogKind it works out.
inline constexpr const char* FogFunctions = R"GLSL(
uniform vec3 CameraPosition;
uniform int FogEnabled;
uniform vec4 FogLayer0;       // density, falloff, height
uniform vec4 FogLayer1;
// Each layer's density at the camera's height.
uniform vec2 FogCameraDensity;
uniform vec3 FogInscattering;
uniform vec4 FogLimits;       // max opacity, start distance, cutoff distance
uniform vec3 FogDirectionalColor;
uniform vec3 FogDirectionalParams; // exponent, start distance
uniform vec3 SunDirection;    // towards the sun

// The mean of exp2(-Falloff * z) over a ray rising RayZ, relative to its start.
float FogLayerShare(float Falloff, float RayZ)
{
	float Exponent = max(-127.0, Falloff * RayZ);
	return abs(Exponent) > 0.01 ? (1.0 - exp2(-Exponent)) / Exponent : 0.69314718 - 0.24022650 * Exponent;
}

float FogLayerIntegral(vec4 Layer, float StartZ, float RayZ, float RayLength)
{
	float Collapsed = Layer.x * exp2(-Layer.y * (StartZ - Layer.z));
	return Collapsed * FogLayerShare(Layer.y, RayZ) * RayLength;
}

// rgb: light the fog adds on the way, a: share of the surface's light that gets through.
vec4 ComputeFog(vec3 Relative, float Distance)
{
#if FOG_KIND == 0
	return vec4(0.0, 0.0, 0.0, 1.0);
#else
	if (FogEnabled == 0 || (FogLimits.z > 0.0 && Distance > FogLimits.z))
	{
		return vec4(0.0, 0.0, 0.0, 1.0);
	}
#if FOG_KIND == 1
	float Integral = FogCameraDensity.x * FogLayerShare(FogLayer0.y, Relative.z) * Distance;
#else
	float Start = min(FogLimits.y, Distance);
	float Skipped = Start / max(Distance, 1e-3);
	float StartZ = CameraPosition.z + Relative.z * Skipped;
	float RayZ = Relative.z * (1.0 - Skipped);
	float RayLength = Distance - Start;
	float Integral = FogLayerIntegral(FogLayer0, StartZ, RayZ, RayLength) + FogLayerIntegral(FogLayer1, StartZ, RayZ, RayLength);
#endif
	float Transmittance = max(clamp(exp2(-Integral), 0.0, 1.0), 1.0 - FogLimits.x);
	vec3 Inscattering = FogInscattering;
#if SUN_LIGHTS
	if (Distance > FogDirectionalParams.y)
	{
		vec3 Direction = Relative / max(Distance, 1e-3);
		Inscattering += FogDirectionalColor * pow(clamp(dot(Direction, SunDirection), 0.0, 1.0), FogDirectionalParams.x);
	}
#endif
	return vec4(Inscattering * (1.0 - Transmittance), Transmittance);
#endif
}
)GLSL";

// Built in variants (TRANSLUCENT, SUN_LIGHTS, SUN_SHADOW, SPECULAR, EXPONENT_FALLOFF, TONE_MAPPED for opaque draws
// straight into the output, GRADING_POWERS, FOG_KIND, LIGHT_COUNT, LOCAL_SHADOWS): what a draw does not need is left out of its
// program, since the software rasteriser runs both sides of a branch, even one on a uniform, and so pays for code that
// never takes effect, too; and a loop of a fixed count costs it less than one of a uniform count.
inline constexpr const char* SurfaceFragment = R"GLSL(
// The local lights of the surface, four vectors each: position relative to the camera (cm) and one over the squared
// radius; linear colour times candelas over square centimetres per square metre (so that over a squared distance in
// cm it gives lux) and specular scale; the reverse of where it shines and whether its cone's edge is smooth (1, a
// spot) or linear (0), plus twice one more than its shadow cube's layer where it has one; the cone as a scale and offset of the cosine to the light's direction (0 and 1 for a point
// light, which has none), the falloff exponent (-1 for the inverse square law) and the share of its light that comes
// back from the room, over pi (the bounce). They come from the vertices unchanged over a triangle, as each instance
// of a draw has lights of its own.
#if LIGHT_COUNT > 0
flat in vec4 LightData[LIGHT_COUNT * 4];
#endif

uniform vec4 BaseColor;
uniform vec3 EmissiveColor;
uniform vec4 Surface;          // roughness, metallic, specular, opacity
uniform vec4 Water;            // is water, wave speed, wave scale, normal intensity
uniform vec4 DeepColor;        // rgb, fresnel power
uniform float WaterReflection; // 1 while water reflects the sky, 0 with its reflections turned off
uniform float TimeSeconds;
uniform int DirectionalCount;
uniform vec3 DirectionalDirection[2];   // where the light travels
uniform vec3 DirectionalIlluminance[2];
// The first directional light's shadow map: camera-relative positions to its texture and depth.
uniform mat4 ShadowMatrix;
uniform sampler2DShadow ShadowMap;
#if LOCAL_SHADOWS
// The shadowed local lights' cubes of distances (over each light's radius), by layer.
uniform samplerCubeArrayShadow LocalShadowMaps;
#endif
uniform vec3 AmbientUpper;
uniform vec3 AmbientLower;
uniform vec3 SkyZenith;
uniform float SpecularPower;
uniform vec2 InverseOutputSize;

in vec3 RelativePosition;
in vec3 WorldNormal;
in vec4 VertexColor;

#if TRANSLUCENT
// Translucent surfaces blend as what they add (OutColor) plus what they let through of the scene behind, per colour
// (OutTransmission): water lets its own tint through.
layout(location = 0, index = 0) out vec4 OutColor;
layout(location = 0, index = 1) out vec4 OutTransmission;
#else
layout(location = 0) out vec4 OutColor;
#endif

const float Pi = 3.14159265;

// Diffuse is the albedo's diffuse share over pi, F0 the reflectance head on.
vec3 Shade(vec3 Diffuse, vec3 F0, vec3 N, vec3 V, vec3 L, vec3 Illuminance, float SpecularScale)
{
	float NoL = max(dot(N, L), 0.0);
	vec3 Lit = Diffuse;
	// Rough surfaces (most walls and floors) have no highlight worth its cost.
#if SPECULAR
	float NoH = max(dot(N, normalize(L + V)), 0.0);
	Lit += F0 * ((SpecularPower + 8.0) / (8.0 * Pi)) * exp2(SpecularPower * log2(max(NoH, 1e-4))) * SpecularScale;
#endif
	return Lit * Illuminance * NoL;
}

#if LIGHT_COUNT > 0
// Adds a local light to what the albedo diffuses of it, over pi and bounce included (Diffused), and to the light of
// its highlight (Highlight), so that the albedo and the reflectance are applied once for all lights. DiffuseShare is
// the albedo's diffuse share over pi. Out of reach, the window and so the light are 0.
void AddLocalLight(int Index, vec3 N, vec3 V, float DiffuseShare, inout vec3 Diffused, inout vec3 Highlight)
{
	vec4 PositionRadius = LightData[Index * 4];
	vec4 ColorSpecular = LightData[Index * 4 + 1];
	vec4 DirectionSmooth = LightData[Index * 4 + 2];
	vec4 Shape = LightData[Index * 4 + 3];
	vec3 ToLight = PositionRadius.xyz - RelativePosition;
	float DistanceSquared = max(dot(ToLight, ToLight), 1.0);
	// The light's reach comes as its inverse square, so that no pixel divides by it.
	float Ratio = DistanceSquared * PositionRadius.w;
	float InverseDistance = inversesqrt(DistanceSquared);
	float Window = clamp(1.0 - Ratio * Ratio, 0.0, 1.0);
	float Attenuation = Window * Window * (InverseDistance * InverseDistance);
#if EXPONENT_FALLOFF
	if (Shape.z >= 0.0)
	{
		// The colour's scale to lux belongs to the inverse square law alone.
		Attenuation = Ratio < 1.0 ? pow(1.0 - Ratio, Shape.z) * 1e-4 : 0.0;
	}
#endif
	// Light that bounced once off the room reaches surfaces turned away from the light (and out of its cone) too,
	// as much as the light sends out: all around for a point light, a half space for a rect light, its cone for a spot.
	// The cosines come from the way to the light as it is, scaled by its inverse length.
	float Cone = clamp(dot(ToLight, DirectionSmooth.xyz) * (InverseDistance * Shape.x) + Shape.y, 0.0, 1.0);
#if LOCAL_SHADOWS
	Cone = mix(Cone, Cone * Cone * (3.0 - 2.0 * Cone), mod(DirectionSmooth.w, 2.0));
	float ShadowLayer = floor(DirectionSmooth.w * 0.5) - 1.0;
	if (ShadowLayer >= 0.0)
	{
		// Pushed off the surface along its normal so that it does not shadow itself; distances over the radius.
		vec3 FromLight = RelativePosition + N * (1.5 + 0.004 * DistanceSquared * InverseDistance) - PositionRadius.xyz;
		float Reference = length(FromLight) * sqrt(PositionRadius.w) - 0.002;
		Cone *= texture(LocalShadowMaps, vec4(FromLight, ShadowLayer), Reference);
	}
#else
	Cone = mix(Cone, Cone * Cone * (3.0 - 2.0 * Cone), DirectionSmooth.w);
#endif
	float Direct = Attenuation * Cone * max(dot(N, ToLight) * InverseDistance, 0.0);
	Diffused += ColorSpecular.rgb * (Direct * DiffuseShare + Attenuation * Shape.w);
#if SPECULAR
	vec3 L = ToLight * InverseDistance;
	float NoH = max(dot(N, normalize(L + V)), 0.0);
	Highlight += ColorSpecular.rgb * (Direct * ColorSpecular.w * exp2(SpecularPower * log2(max(NoH, 1e-4))));
#endif
}
#endif

void main()
{
	if (IsRevealHidden())
	{
		discard;
	}
	float Distance = length(RelativePosition);
	vec3 V = -RelativePosition / max(Distance, 1e-3);
	vec3 N = normalize(WorldNormal);
	if (!gl_FrontFacing)
	{
		N = -N;
	}
	vec4 Albedo = BaseColor * VertexColor;
	float Opacity = Surface.w * Albedo.a;
#if TRANSLUCENT
	vec3 Transmission = vec3(1.0);
	if (Water.x > 0.5)
	{
		// Gentle moving ripples tilt the surface normal.
		vec2 P = (RelativePosition.xy + CameraPosition.xy) * 0.01 * Water.z;
		float T = TimeSeconds * Water.y;
		N = normalize(N + Water.w * vec3(sin(P.x * 3.1 + T * 1.7) + sin(P.y * 2.3 - T * 1.3), cos(P.y * 3.7 + T) + cos(P.x * 1.9 - T * 2.1), 0.0) * 0.25);
		float Fresnel = pow(1.0 - max(dot(N, V), 0.0), DeepColor.w);
		Transmission = Albedo.rgb;
		Albedo.rgb = mix(DeepColor.rgb, Albedo.rgb, clamp(dot(N, V), 0.0, 1.0));
		// The reflection covers what lies under the surface the more, the flatter the view.
		Opacity = mix(Opacity, 1.0, Fresnel * WaterReflection);
	}
#endif
	vec3 Color = EmissiveColor + Albedo.rgb * mix(AmbientLower, AmbientUpper, N.z * 0.5 + 0.5);
	vec3 Diffuse = Albedo.rgb * ((1.0 - Surface.y) / Pi);
	vec3 F0 = mix(vec3(0.08 * Surface.z), Albedo.rgb, Surface.y);
#if SUN_LIGHTS
	for (int I = 0; I < DirectionalCount; ++I)
	{
		float Lit = 1.0;
#if SUN_SHADOW
		if (I == 0)
		{
			// Pushed off the surface along its normal so that it does not shadow itself.
			vec4 Shadow = ShadowMatrix * vec4(RelativePosition + N * (2.0 + Distance * 0.002), 1.0);
			if (all(greaterThan(Shadow.xyz, vec3(0.0))) && all(lessThan(Shadow.xyz, vec3(1.0))))
			{
				Lit = texture(ShadowMap, Shadow.xyz);
			}
		}
#endif
		Color += Lit * Shade(Diffuse, F0, N, V, -DirectionalDirection[I], DirectionalIlluminance[I], 1.0);
	}
#endif
	vec3 Diffused = vec3(0.0);
	vec3 Highlight = vec3(0.0);
#if LIGHT_COUNT > 0
	for (int I = 0; I < LIGHT_COUNT; ++I)
	{
		AddLocalLight(I, N, V, (1.0 - Surface.y) / Pi, Diffused, Highlight);
	}
#endif
	Color += Albedo.rgb * Diffused;
#if SPECULAR
	Color += F0 * ((SpecularPower + 8.0) / (8.0 * Pi)) * Highlight;
#endif
#if TRANSLUCENT
	if (Water.x > 0.5)
	{
		float Fresnel = pow(1.0 - max(dot(N, V), 0.0), DeepColor.w);
		Color += Fresnel * SkyZenith * WaterReflection;
	}
#endif
	Color = ApplyDistantLight(Color, Albedo.rgb, Distance);
	vec4 Fog = ComputeFog(RelativePosition, Distance);
#if TONE_MAPPED
	OutColor = vec4(ToneMap((Color * Fog.a + Fog.rgb) * Opacity, gl_FragCoord.xy * InverseOutputSize), 1.0);
#else
	OutColor = vec4((Color * Fog.a + Fog.rgb) * Opacity, Opacity);
#endif
#if TRANSLUCENT
	OutTransmission = vec4(Transmission * (1.0 - Opacity), 1.0 - Opacity);
#endif
}
)GLSL";

// A surface part-way revealed (a streamed wall fading in) shows that share of its pixels in a fixed 4 x 4 pattern on
// the screen, the same in the depth and shading passes.
inline constexpr const char* RevealFunctions = R"GLSL(
flat in float Reveal;
bool IsRevealHidden()
{
	if (Reveal >= 1.0)
	{
		return false;
	}
	const float Pattern[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
	ivec2 Cell = ivec2(gl_FragCoord.xy) & 3;
	return Reveal * 16.0 <= Pattern[Cell.y * 4 + Cell.x];
}
)GLSL";

// The depth pass writes depth only: shading then runs once per visible pixel.
inline constexpr const char* DepthFragment = R"GLSL(
void main()
{
	if (IsRevealHidden())
	{
		discard;
	}
}
)GLSL";

// A local light's shadow cube face: each texel keeps the nearest caster's distance from the light over its radius.
inline constexpr const char* ShadowDistanceFragment = R"GLSL(
uniform vec3 ShadowLight;
uniform float ShadowInverseRadius;
in vec3 RelativePosition;
void main()
{
	if (IsRevealHidden())
	{
		discard;
	}
	gl_FragDepth = clamp(length(RelativePosition - ShadowLight) * ShadowInverseRadius, 0.0, 1.0);
}
)GLSL";

// A triangle over the whole screen, from gl_VertexID alone.
inline constexpr const char* FullscreenVertex = R"GLSL(
#version 450 core
out vec2 ScreenUV;
void main()
{
	vec2 Corner = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
	ScreenUV = Corner;
	gl_Position = vec4(Corner * 2.0 - 1.0, 0.0, 1.0);
}
)GLSL";

inline constexpr const char* SkyFragment = R"GLSL(
uniform mat4 ClipToRelative;
uniform int HasAtmosphere;
uniform vec3 SkyZenith;
uniform vec3 SkyHorizon;
uniform vec3 SunLuminance;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;
void main()
{
	vec4 Far = ClipToRelative * vec4(ScreenUV * 2.0 - 1.0, 1e-6, 1.0);
	vec3 Direction = normalize(Far.xyz / Far.w);
	vec3 Color = vec3(0.0);
	if (HasAtmosphere != 0)
	{
		float Up = clamp(Direction.z, 0.0, 1.0);
		Color = mix(SkyHorizon, SkyZenith, pow(Up, 0.5));
		if (Direction.z < 0.0)
		{
			Color = SkyHorizon * 0.3;
		}
		// The sun's disc, about half a degree across.
		Color += SunLuminance * smoothstep(0.99996, 0.99999, dot(Direction, SunDirection));
	}
	const float SkyDistance = 1.0e7;
	vec4 Fog = ComputeFog(Direction * SkyDistance, SkyDistance);
#if TONE_MAPPED
	OutColor = vec4(ToneMap(Color * Fog.a + Fog.rgb, ScreenUV), 1.0);
#else
	OutColor = vec4(Color * Fog.a + Fog.rgb, 1.0);
#endif
}
)GLSL";

// The scene's log luminance over blocks of pixels, sampled sparsely: what the auto exposure adapts to.
inline constexpr const char* LuminanceFragment = R"GLSL(
#version 450 core
uniform sampler2D SceneColor;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;
void main()
{
	vec2 Block = 1.0 / vec2(64.0, 36.0);
	float Sum = 0.0;
	for (int Y = 0; Y < 4; ++Y)
	{
		for (int X = 0; X < 4; ++X)
		{
			vec2 UV = ScreenUV - Block * 0.5 + Block * (vec2(X, Y) + 0.5) / 4.0;
			vec3 Color = textureLod(SceneColor, UV, 0.0).rgb;
			Sum += log2(max(dot(Color, vec3(0.2126, 0.7152, 0.0722)), 1e-4));
		}
	}
	OutColor = vec4(Sum / 16.0, 0.0, 0.0, 1.0);
}
)GLSL";

// Exposure, grading and the film curve. Built with GRADING_POWERS 1 for contrast or gamma other than 1, whose powers
// cost more than the rest. The result is linear: the output is written through an sRGB view.
inline constexpr const char* ToneFunctions = R"GLSL(
// Each grading vector comes times its overall scale; the vignette as the share it darkens the corners by.
uniform vec3 SceneScale;      // exposure times tint
uniform vec3 Saturation;
uniform vec4 Contrast;
uniform vec4 Gamma;
uniform vec3 Gain;
uniform vec3 Offset;
uniform float Vignette;

vec3 Filmic(vec3 X)
{
	// A fit of the ACES film curve.
	return clamp((X * (2.51 * X + 0.03)) / (X * (2.43 * X + 0.59) + 0.14), 0.0, 1.0);
}

// ScreenUV runs from 0 to 1 over the output.
vec3 ToneMap(vec3 Scene, vec2 ScreenUV)
{
	vec3 Color = Scene * SceneScale;
	float Luma = dot(Color, vec3(0.2126, 0.7152, 0.0722));
	Color = max(mix(vec3(Luma), Color, Saturation), 0.0);
#if GRADING_POWERS
	Color = pow(Color / 0.18, Contrast.rgb * Contrast.a) * 0.18;
	Color = pow(Color, 1.0 / max(Gamma.rgb * Gamma.a, vec3(0.01)));
#endif
	Color = Color * Gain + Offset;
	vec2 FromCentre = ScreenUV - 0.5;
	Color *= 1.0 - Vignette * smoothstep(0.15, 0.75, dot(FromCentre, FromCentre) * 2.0);
	return Filmic(max(Color, 0.0));
}
)GLSL";

// Built with SAME_SIZE 1 for a scene as large as the output (full screen percentage), where each output pixel is one
// scene pixel and needs no filtering.
inline constexpr const char* TonemapFragment = R"GLSL(
uniform sampler2D SceneColor;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;

void main()
{
#if SAME_SIZE
	vec3 Scene = texelFetch(SceneColor, ivec2(gl_FragCoord.xy), 0).rgb;
#else
	vec3 Scene = texture(SceneColor, ScreenUV).rgb;
#endif
	OutColor = vec4(ToneMap(Scene, ScreenUV), 1.0);
}
)GLSL";

inline constexpr const char* OverlayVertex = R"GLSL(
#version 450 core
layout(location = 0) in vec2 InPosition;
layout(location = 1) in vec2 InTexCoord;
layout(location = 2) in vec4 InColor;
layout(location = 3) in vec4 InShape;
layout(location = 4) in vec4 InRadii;
layout(location = 5) in vec4 InOutlineColor;
layout(location = 6) in vec2 InParams;
uniform vec2 TargetSize;
out vec2 TexCoord;
out vec4 Color;
out vec4 Shape;
flat out vec4 Radii;
flat out vec4 OutlineColor;
flat out vec2 Params;
void main()
{
	TexCoord = InTexCoord;
	Color = InColor;
	Shape = InShape;
	Radii = InRadii;
	OutlineColor = InOutlineColor;
	Params = InParams;
	gl_Position = vec4(InPosition.x / TargetSize.x * 2.0 - 1.0, 1.0 - InPosition.y / TargetSize.y * 2.0, 0.0, 1.0);
}
)GLSL";

// Three kinds of quad (Params.y): glyphs and flat boxes sample the atlas's coverage (its solid texel for boxes); a
// rounded box is shaped by its distance to the edge, pixel from the box's centre (Shape.xy) against its half size
// (Shape.zw) and corner radii (top left, top right, bottom right, bottom left), with an outline Params.x wide; an image
// samples its texture, tinted.
inline constexpr const char* OverlayFragment = R"GLSL(
#version 450 core
uniform sampler2D Coverage;
uniform sampler2D Image;
in vec2 TexCoord;
in vec4 Color;
in vec4 Shape;
flat in vec4 Radii;
flat in vec4 OutlineColor;
flat in vec2 Params;
layout(location = 0) out vec4 OutColor;

// Signed distance (pixels, negative inside) from a box whose y runs down.
float RoundedBoxDistance(vec2 P, vec2 Half, vec4 R)
{
	float Radius = P.x < 0.0 ? (P.y < 0.0 ? R.x : R.w) : (P.y < 0.0 ? R.y : R.z);
	Radius = min(Radius, min(Half.x, Half.y));
	vec2 Q = abs(P) - Half + Radius;
	return min(max(Q.x, Q.y), 0.0) + length(max(Q, 0.0)) - Radius;
}

void main()
{
	if (Params.y < 0.5)
	{
		OutColor = vec4(Color.rgb, Color.a * texture(Coverage, TexCoord).r);
	}
	else if (Params.y < 1.5)
	{
		float Distance = RoundedBoxDistance(Shape.xy, Shape.zw, Radii);
		float Outer = clamp(0.5 - Distance, 0.0, 1.0);
		float Band = Params.x > 0.0 ? 1.0 - clamp(0.5 - (Distance + Params.x), 0.0, 1.0) : 0.0;
		vec4 Mixed = mix(Color, OutlineColor, Band);
		OutColor = vec4(Mixed.rgb, Mixed.a * Outer);
	}
	else
	{
		OutColor = texture(Image, TexCoord) * Color;
	}
}
)GLSL";
} // namespace SceneShaders
