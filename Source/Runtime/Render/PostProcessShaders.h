#pragma once

// GLSL 4.50 sources of the post-process chain, which works on the tone-mapped picture (its sRGB-encoded values, as
// shown): the bloom's bright pass and mip chain, then one pass over every pixel for motion blur or anti-aliasing, the
// bloom and the grain.
namespace PostProcessShaders
{
// Keeps what is brighter than Threshold (0 to 1 of the picture), softly, into a target half (or a quarter) the size;
// four bilinear taps Spread texels off the centre average that much of the source.
inline constexpr const char* BrightFragment = R"GLSL(
uniform sampler2D Source;
uniform vec2 SourceTexel;
uniform float Threshold;
uniform float Spread;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;
void main()
{
	vec3 Sum = vec3(0.0);
	for (int I = 0; I < 4; ++I)
	{
		vec2 Offset = vec2((I & 1) == 0 ? -Spread : Spread, (I & 2) == 0 ? -Spread : Spread) * SourceTexel;
		vec3 Color = textureLod(Source, ScreenUV + Offset, 0.0).rgb;
		float Bright = max(max(Color.r, Color.g), Color.b);
		// A soft knee: colours just over the threshold add little.
		float Kept = max(Bright - Threshold, 0.0);
		Sum += Color * (Kept * Kept / max(Bright * (1.0 - Threshold) * (1.0 - Threshold), 1e-4));
	}
	OutColor = vec4(Sum * 0.25, 1.0);
}
)GLSL";

// Halves a bloom level, four bilinear taps.
inline constexpr const char* DownsampleFragment = R"GLSL(
uniform sampler2D Source;
uniform vec2 SourceTexel;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;
void main()
{
	vec3 Sum = vec3(0.0);
	for (int I = 0; I < 4; ++I)
	{
		vec2 Offset = vec2((I & 1) == 0 ? -1.0 : 1.0, (I & 2) == 0 ? -1.0 : 1.0) * SourceTexel;
		Sum += textureLod(Source, ScreenUV + Offset, 0.0).rgb;
	}
	OutColor = vec4(Sum * 0.25, 1.0);
}
)GLSL";

// Blends a smaller bloom level half and half into the next larger one: four bilinear taps half a texel off its
// centre make a tent over three by three of its texels.
inline constexpr const char* UpsampleFragment = R"GLSL(
uniform sampler2D Source;
uniform vec2 SourceTexel;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;
void main()
{
	vec3 Sum = vec3(0.0);
	for (int I = 0; I < 4; ++I)
	{
		vec2 Offset = vec2((I & 1) == 0 ? -0.5 : 0.5, (I & 2) == 0 ? -0.5 : 0.5) * SourceTexel;
		Sum += textureLod(Source, ScreenUV + Offset, 0.0).rgb;
	}
	OutColor = vec4(Sum * 0.25, 1.0);
}
)GLSL";

// The last pass, built with MOTION_BLUR (samples along the camera's motion), FXAA (0 none, 1 the quick form of the
// four nearest pixels, more its edge search steps), BLOOM and GRAIN (0 or 1). Where the camera moved a pixel sees the
// blur in place of the anti-aliasing.
inline constexpr const char* FinalFragment = R"GLSL(
uniform sampler2D Source;
uniform sampler2D Bloom;
// The scene's depth, reversed (1 at the near plane, 0 infinitely far).
uniform sampler2D SceneDepth;
uniform vec2 InverseSize;
uniform float BloomIntensity;
uniform float GrainIntensity;
uniform float GrainSeed;
// This frame's clip space to the last frame's, for where the pixel's point was then; and the blur's share of the way
// and its longest reach (screen fractions).
uniform mat4 ClipToPreviousClip;
uniform float BlurShare;
uniform float BlurMax;
in vec2 ScreenUV;
layout(location = 0) out vec4 OutColor;

float Luma(vec3 Color)
{
	return dot(Color, vec3(0.299, 0.587, 0.114));
}

#if FXAA == 1
// The quick form: from the four nearest pixels alone, the pixel takes a share of the two that run along its edge and,
// when it is unlike all four (a thin feature, a stair step's corner), of their mean; straight-line code of four
// fetches that the software rasteriser runs at one small cost for every pixel.
vec3 AntiAlias(vec2 UV, vec3 Center)
{
	ivec2 Pixel = ivec2(gl_FragCoord.xy);
	vec3 North = texelFetch(Source, Pixel + ivec2(0, 1), 0).rgb;
	vec3 South = texelFetch(Source, Pixel + ivec2(0, -1), 0).rgb;
	vec3 East = texelFetch(Source, Pixel + ivec2(1, 0), 0).rgb;
	vec3 West = texelFetch(Source, Pixel + ivec2(-1, 0), 0).rgb;
	float LumaM = Luma(Center);
	float LumaN = Luma(North);
	float LumaS = Luma(South);
	float LumaE = Luma(East);
	float LumaW = Luma(West);
	float Max = max(LumaM, max(max(LumaN, LumaS), max(LumaE, LumaW)));
	float Min = min(LumaM, min(min(LumaN, LumaS), min(LumaE, LumaW)));
	float Range = Max - Min;
	// A luma that changes up and down runs along a row: its neighbours in the row lie along the edge.
	vec3 Along = abs(LumaN - LumaS) >= abs(LumaE - LumaW) ? East + West : North + South;
	vec3 Blended = (Along + Center) / 3.0;
	float Subpixel = clamp(abs((LumaN + LumaS + LumaE + LumaW) * 0.25 - LumaM) / max(Range, 1e-4), 0.0, 1.0);
	Subpixel = Subpixel * Subpixel * (3.0 - 2.0 * Subpixel);
	Blended = mix(Blended, (North + South + East + West) * 0.25, Subpixel * Subpixel * 0.75);
	float Edge = clamp((Range - max(0.05, Max * 0.125)) * 8.0, 0.0, 1.0);
	return mix(Center, Blended, Edge);
}
#elif FXAA > 1
// Finds the edge through the pixel, how far along it the pixel lies, and samples across it there.
vec3 AntiAlias(vec2 UV, vec3 Center)
{
	float LumaM = Luma(Center);
	float LumaS = Luma(textureLodOffset(Source, UV, 0.0, ivec2(0, -1)).rgb);
	float LumaN = Luma(textureLodOffset(Source, UV, 0.0, ivec2(0, 1)).rgb);
	float LumaW = Luma(textureLodOffset(Source, UV, 0.0, ivec2(-1, 0)).rgb);
	float LumaE = Luma(textureLodOffset(Source, UV, 0.0, ivec2(1, 0)).rgb);
	float Max = max(LumaM, max(max(LumaN, LumaS), max(LumaE, LumaW)));
	float Min = min(LumaM, min(min(LumaN, LumaS), min(LumaE, LumaW)));
	float Range = Max - Min;
	if (Range < max(0.0312, Max * 0.125))
	{
		return Center;
	}
	float LumaSW = Luma(textureLodOffset(Source, UV, 0.0, ivec2(-1, -1)).rgb);
	float LumaNE = Luma(textureLodOffset(Source, UV, 0.0, ivec2(1, 1)).rgb);
	float LumaNW = Luma(textureLodOffset(Source, UV, 0.0, ivec2(-1, 1)).rgb);
	float LumaSE = Luma(textureLodOffset(Source, UV, 0.0, ivec2(1, -1)).rgb);
	float Vertical = LumaS + LumaN;
	float Across = LumaW + LumaE;
	float WestCorners = LumaSW + LumaNW;
	float SouthCorners = LumaSW + LumaSE;
	float EastCorners = LumaSE + LumaNE;
	float NorthCorners = LumaNE + LumaNW;
	float EdgeHorizontal = abs(-2.0 * LumaW + WestCorners) + abs(-2.0 * LumaM + Vertical) * 2.0 + abs(-2.0 * LumaE + EastCorners);
	float EdgeVertical = abs(-2.0 * LumaN + NorthCorners) + abs(-2.0 * LumaM + Across) * 2.0 + abs(-2.0 * LumaS + SouthCorners);
	bool bHorizontal = EdgeHorizontal >= EdgeVertical;
	float Luma1 = bHorizontal ? LumaS : LumaW;
	float Luma2 = bHorizontal ? LumaN : LumaE;
	float Gradient1 = Luma1 - LumaM;
	float Gradient2 = Luma2 - LumaM;
	bool bSteepest1 = abs(Gradient1) >= abs(Gradient2);
	float GradientScaled = 0.25 * max(abs(Gradient1), abs(Gradient2));
	float Step = bHorizontal ? InverseSize.y : InverseSize.x;
	float LocalAverage = 0.5 * ((bSteepest1 ? Luma1 : Luma2) + LumaM);
	Step = bSteepest1 ? -Step : Step;
	vec2 Along = bHorizontal ? vec2(InverseSize.x, 0.0) : vec2(0.0, InverseSize.y);
	vec2 Start = UV + (bHorizontal ? vec2(0.0, Step * 0.5) : vec2(Step * 0.5, 0.0));
	// Walk both ways along the edge until its contrast ends.
	vec2 UV1 = Start - Along;
	vec2 UV2 = Start + Along;
	float End1 = 0.0;
	float End2 = 0.0;
	bool bReached1 = false;
	bool bReached2 = false;
	for (int I = 0; I < FXAA; ++I)
	{
		if (!bReached1)
		{
			End1 = Luma(textureLod(Source, UV1, 0.0).rgb) - LocalAverage;
			bReached1 = abs(End1) >= GradientScaled;
			UV1 -= bReached1 ? vec2(0.0) : Along * (I < 2 ? 1.0 : 2.0);
		}
		if (!bReached2)
		{
			End2 = Luma(textureLod(Source, UV2, 0.0).rgb) - LocalAverage;
			bReached2 = abs(End2) >= GradientScaled;
			UV2 += bReached2 ? vec2(0.0) : Along * (I < 2 ? 1.0 : 2.0);
		}
		if (bReached1 && bReached2)
		{
			break;
		}
	}
	float Distance1 = bHorizontal ? UV.x - UV1.x : UV.y - UV1.y;
	float Distance2 = bHorizontal ? UV2.x - UV.x : UV2.y - UV.y;
	bool bNearer1 = Distance1 < Distance2;
	float PixelOffset = 0.5 - min(Distance1, Distance2) / max(Distance1 + Distance2, 1e-6);
	bool bCenterDarker = LumaM < LocalAverage;
	float Offset = (((bNearer1 ? End1 : End2) < 0.0) != bCenterDarker) ? PixelOffset : 0.0;
	// Thin features (a pixel wide) blend by how much the pixel differs from its neighbourhood.
	float Average = (2.0 * (Vertical + Across) + WestCorners + EastCorners) / 12.0;
	float Subpixel = clamp(abs(Average - LumaM) / Range, 0.0, 1.0);
	Subpixel = (-2.0 * Subpixel + 3.0) * Subpixel * Subpixel;
	Offset = max(Offset, Subpixel * Subpixel * 0.75);
	vec2 Final = UV + (bHorizontal ? vec2(0.0, Offset * Step) : vec2(Offset * Step, 0.0));
	return textureLod(Source, Final, 0.0).rgb;
}
#endif

// A hash of the pixel and the frame, 0 to 1.
float Noise(vec2 Pixel, float Seed)
{
	vec3 P = fract(vec3(Pixel, Seed) * vec3(0.1031, 0.1030, 0.0973));
	P += dot(P, P.yzx + 33.33);
	return fract((P.x + P.y) * P.z);
}

void main()
{
	vec3 Color = texelFetch(Source, ivec2(gl_FragCoord.xy), 0).rgb;
	bool bBlurred = false;
#if MOTION_BLUR > 0
	float Depth = max(textureLod(SceneDepth, ScreenUV, 0.0).r, 1e-6);
	vec4 Previous = ClipToPreviousClip * vec4(ScreenUV * 2.0 - 1.0, Depth, 1.0);
	vec2 Motion = Previous.w > 0.0 ? (ScreenUV - (Previous.xy / Previous.w * 0.5 + 0.5)) * BlurShare : vec2(BlurMax);
	float Reach = length(Motion);
	Motion *= Reach > BlurMax ? BlurMax / Reach : 1.0;
	if (length(Motion / InverseSize) > 0.5)
	{
		vec3 Sum = vec3(0.0);
		for (int I = 0; I < MOTION_BLUR; ++I)
		{
			Sum += textureLod(Source, ScreenUV + Motion * ((float(I) + 0.5) / float(MOTION_BLUR) - 0.5), 0.0).rgb;
		}
		Color = Sum / float(MOTION_BLUR);
		bBlurred = true;
	}
#endif
#if FXAA > 0
	if (!bBlurred)
	{
		Color = AntiAlias(ScreenUV, Color);
	}
#endif
#if BLOOM
	Color += textureLod(Bloom, ScreenUV, 0.0).rgb * BloomIntensity;
#endif
#if GRAIN
	// Strongest in the mid-tones, as film's is.
	float Tone = Luma(min(Color, vec3(1.0)));
	Color += (Noise(gl_FragCoord.xy, GrainSeed) - 0.5) * GrainIntensity * 0.16 * (0.35 + 2.6 * Tone * (1.0 - Tone));
#endif
	OutColor = vec4(clamp(Color, 0.0, 1.0), 1.0);
}
)GLSL";
} // namespace PostProcessShaders
