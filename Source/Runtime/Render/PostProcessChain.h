#pragma once

#include "Core/Map.h"
#include "Core/Math/IntPoint.h"
#include "Engine/Rendering/SceneView.h"
#include "Render/GLProgram.h"

#include <memory>

// The image effects over the tone-mapped picture, each following its setting: bloom (a bright pass and a small mip
// chain, as long as sg.PostProcessQuality allows, scaled by the settings' BloomIntensity), camera motion blur
// (r.MotionBlurQuality samples along how far each pixel moved on screen with the camera since the last frame, times
// MotionBlurAmount), FXAA
// (sg.AntiAliasingQuality's edge search, off at 0 or with r.AntiAliasingMethod 0) and film grain
// (FilmGrainIntensity, new each frame). Needs the context current.
class FPostProcessChain
{
public:
	// What one frame runs.
	struct FPasses
	{
		int32 BloomLevels = 0;
		// Whether the first level is half the picture's size (else a quarter).
		bool bBloomFromHalfSize = true;
		float BloomIntensity = 0.0f;
		// Of the shown picture, 0 to 1.
		float BloomThreshold = 0.75f;
		int32 BlurSamples = 0;
		float BlurShare = 0.0f;
		int32 FxaaSteps = 0;
		float GrainIntensity = 0.0f;

		bool IsAnyOn() const { return BloomLevels > 0 || BlurSamples > 0 || FxaaSteps > 0 || GrainIntensity > 0.0f; }
	};

	FPostProcessChain();
	~FPostProcessChain();
	FPostProcessChain(const FPostProcessChain&) = delete;
	FPostProcessChain& operator=(const FPostProcessChain&) = delete;

	// The passes the settings, the view's anti-aliasing method and the quality levels ask for; motion blur only with
	// bCameraMotion (a last frame close enough in time to blur towards).
	static FPasses Choose(const FPostProcessSettings& Settings, EAntiAliasingMethod AntiAliasingMethod, bool bCameraMotion);

	// Runs the passes over Source (an RGBA8 texture of Size) into the frame buffer Target; Depth is the scene's
	// (reversed) depth texture and ClipToPrevious (column major) maps this frame's clip space to the last one's, for the
	// blur. Returns the draw calls, or -1 (logged) where the programs do not build and nothing was drawn.
	int32 Apply(const FPasses& Passes, uint32 Source, uint32 Depth, uint32 Target, const FIntPoint& Size, const float* ClipToPrevious);

private:
	struct FLevel;
	// The final pass's program for the passes' kinds, built on first use; null (logged once) where it does not build.
	const FGLProgram* GetFinalProgram(const FPasses& Passes);
	void ResizeLevels(const FIntPoint& Size, int32 Levels, bool bFromHalfSize);
	int32 DrawBloom(const FPasses& Passes, uint32 Source, const FIntPoint& Size);

	FGLProgram BrightProgram;
	FGLProgram DownsampleProgram;
	FGLProgram UpsampleProgram;
	TMap<int32, std::unique_ptr<FGLProgram>> FinalPrograms;
	bool bBuilt = false;
	bool bFailed = false;
	// Half size, quarter and so on.
	std::unique_ptr<FLevel[]> Levels;
	int32 LevelCount = 0;
	bool bLevelsFromHalfSize = true;
	FIntPoint LevelsFor = FIntPoint(0, 0);
	uint32 EmptyVertexArray = 0;
	uint32 FrameIndex = 0;
};
