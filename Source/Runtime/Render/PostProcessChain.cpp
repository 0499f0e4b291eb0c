#include "Render/PostProcessChain.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/PostProcessSettings.h"
#include "Render/GLTexture.h"
#include "Render/PostProcessShaders.h"
#include "Render/RenderQuality.h"
#include "Render/RenderLog.h"
#include "Render/SceneShaders.h"

#include <epoxy/gl.h>

#include <string>

namespace
{
using RenderQuality::ByQuality;
using RenderQuality::GetInt;
constexpr const char* Version = "#version 450 core\n";
constexpr int32 MaxBloomLevels = 5;
// Bloom levels by post-process quality (Low has none), motion blur samples by its quality, and by anti-aliasing
// quality the FXAA: its quick form (1) or the steps of its edge search.
constexpr int32 BloomLevelsByQuality[] = {0, 2, 4, 5};
constexpr int32 BlurSamplesByQuality[] = {0, 4, 6, 8, 12};
constexpr int32 FxaaStepsByQuality[] = {0, 1, 6, 10};
// The longest blur, as a share of the screen.
constexpr float BlurMax = 0.05f;

void DrawFullscreen(uint32 VertexArray)
{
	glBindVertexArray(VertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
}
} // namespace

struct FPostProcessChain::FLevel
{
	uint32 Texture = 0;
	uint32 Framebuffer = 0;
	FIntPoint Size = FIntPoint(0, 0);
};

FPostProcessChain::FPostProcessChain() = default;

FPostProcessChain::~FPostProcessChain()
{
	ResizeLevels(FIntPoint(0, 0), 0, true);
	glDeleteVertexArrays(1, &EmptyVertexArray);
}

FPostProcessChain::FPasses FPostProcessChain::Choose(const FPostProcessSettings& Settings, EAntiAliasingMethod AntiAliasingMethod, bool bCameraMotion)
{
	FPasses Passes;
	if (Settings.BloomIntensity > 0.0f)
	{
		const int32 Quality = GetInt(TEXT("sg.PostProcessQuality"), 3);
		Passes.BloomLevels = ByQuality(BloomLevelsByQuality, Quality);
		// Balanced starts its glow at a quarter of the picture's size, cheaper and a little coarser.
		Passes.bBloomFromHalfSize = Quality >= 2;
		Passes.BloomIntensity = FMath::Min(Settings.BloomIntensity, 8.0f);
		// The threshold is given in the scene's brightness; the picture's is its tone mapped share.
		const float Threshold = Settings.BloomThreshold;
		Passes.BloomThreshold = Threshold < 0.0f ? 0.75f : FMath::Clamp(Threshold / (1.0f + Threshold), 0.5f, 0.95f);
	}
	if (bCameraMotion && Settings.MotionBlurAmount > 0.0f)
	{
		Passes.BlurSamples = ByQuality(BlurSamplesByQuality, GetInt(TEXT("r.MotionBlurQuality"), 0));
		Passes.BlurShare = FMath::Min(Settings.MotionBlurAmount, 1.0f);
	}
	if (AntiAliasingMethod != AAM_None)
	{
		Passes.FxaaSteps = ByQuality(FxaaStepsByQuality, GetInt(TEXT("sg.AntiAliasingQuality"), 3));
	}
	Passes.GrainIntensity = FMath::Clamp(Settings.FilmGrainIntensity, 0.0f, 2.0f);
	return Passes;
}

const FGLProgram* FPostProcessChain::GetFinalProgram(const FPasses& Passes)
{
	const bool bBloom = Passes.BloomLevels > 0;
	const bool bGrain = Passes.GrainIntensity > 0.0f;
	const int32 Key = ((Passes.BlurSamples * 16 + Passes.FxaaSteps) * 2 + (bBloom ? 1 : 0)) * 2 + (bGrain ? 1 : 0);
	if (const std::unique_ptr<FGLProgram>* Found = FinalPrograms.Find(Key))
	{
		return Found->get();
	}
	std::unique_ptr<FGLProgram>& Program = FinalPrograms.Add(Key, std::make_unique<FGLProgram>());
	const std::string Defines = "#define MOTION_BLUR " + std::to_string(Passes.BlurSamples) + "\n#define FXAA " + std::to_string(Passes.FxaaSteps)
		+ "\n#define BLOOM " + (bBloom ? "1" : "0") + "\n#define GRAIN " + (bGrain ? "1" : "0") + "\n";
	if (!Program->Build(TEXT("the post-processing"), {SceneShaders::FullscreenVertex}, {Version, Defines.c_str(), PostProcessShaders::FinalFragment}))
	{
		Program.reset();
	}
	return Program.get();
}

void FPostProcessChain::ResizeLevels(const FIntPoint& Size, int32 Count, bool bFromHalfSize)
{
	if (LevelsFor == Size && LevelCount == Count && bLevelsFromHalfSize == bFromHalfSize)
	{
		return;
	}
	for (int32 Index = 0; Index < LevelCount; ++Index)
	{
		glDeleteFramebuffers(1, &Levels[Index].Framebuffer);
		glDeleteTextures(1, &Levels[Index].Texture);
	}
	Levels.reset(Count > 0 ? new FLevel[Count] : nullptr);
	LevelCount = Count;
	bLevelsFromHalfSize = bFromHalfSize;
	LevelsFor = Size;
	FIntPoint LevelSize = bFromHalfSize ? Size : FIntPoint(FMath::Max(Size.X / 2, 1), FMath::Max(Size.Y / 2, 1));
	for (int32 Index = 0; Index < Count; ++Index)
	{
		LevelSize = FIntPoint(FMath::Max(LevelSize.X / 2, 1), FMath::Max(LevelSize.Y / 2, 1));
		FLevel& Level = Levels[Index];
		Level.Size = LevelSize;
		// The glow of a picture stays within its range: eight bits, cheaper to draw and read than floats.
		Level.Texture = MakeClampedTexture2D(GL_RGBA8, LevelSize.X, LevelSize.Y, GL_LINEAR);
		glGenFramebuffers(1, &Level.Framebuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, Level.Framebuffer);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Level.Texture, 0);
	}
}

int32 FPostProcessChain::DrawBloom(const FPasses& Passes, uint32 Source, const FIntPoint& Size)
{
	const int32 Count = FMath::Min(Passes.BloomLevels, MaxBloomLevels);
	ResizeLevels(Size, Count, Passes.bBloomFromHalfSize);
	int32 DrawCalls = 0;
	// Down: the bright part at half size, then halved again level by level.
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FGLProgram& Program = Index == 0 ? BrightProgram : DownsampleProgram;
		const FIntPoint From = Index == 0 ? Size : Levels[Index - 1].Size;
		Program.Use();
		glBindFramebuffer(GL_FRAMEBUFFER, Levels[Index].Framebuffer);
		glViewport(0, 0, Levels[Index].Size.X, Levels[Index].Size.Y);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, Index == 0 ? Source : Levels[Index - 1].Texture);
		glUniform1i(Program.Uniform("Source"), 0);
		glUniform2f(Program.Uniform("SourceTexel"), 1.0f / From.X, 1.0f / From.Y);
		glUniform1f(Program.Uniform("Threshold"), Passes.BloomThreshold);
		// The first level averages as much of the picture as its size takes in.
		glUniform1f(Program.Uniform("Spread"), Passes.bBloomFromHalfSize ? 1.0f : 2.0f);
		DrawFullscreen(EmptyVertexArray);
		++DrawCalls;
	}
	// Up: each level takes half of the blurred smaller one, so the largest ends with every width of glow, the
	// narrow ones strongest.
	UpsampleProgram.Use();
	glUniform1i(UpsampleProgram.Uniform("Source"), 0);
	glEnable(GL_BLEND);
	glBlendColor(0.0f, 0.0f, 0.0f, 0.5f);
	glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
	for (int32 Index = Count - 2; Index >= 0; --Index)
	{
		glBindFramebuffer(GL_FRAMEBUFFER, Levels[Index].Framebuffer);
		glViewport(0, 0, Levels[Index].Size.X, Levels[Index].Size.Y);
		glBindTexture(GL_TEXTURE_2D, Levels[Index + 1].Texture);
		glUniform2f(UpsampleProgram.Uniform("SourceTexel"), 1.0f / Levels[Index + 1].Size.X, 1.0f / Levels[Index + 1].Size.Y);
		DrawFullscreen(EmptyVertexArray);
		++DrawCalls;
	}
	glDisable(GL_BLEND);
	return DrawCalls;
}

int32 FPostProcessChain::Apply(const FPasses& Passes, uint32 Source, uint32 Depth, uint32 Target, const FIntPoint& Size, const float* ClipToPrevious)
{
	if (!bBuilt && !bFailed)
	{
		bFailed = !BrightProgram.Build(TEXT("the bloom"), {SceneShaders::FullscreenVertex}, {Version, PostProcessShaders::BrightFragment})
			|| !DownsampleProgram.Build(TEXT("the bloom"), {SceneShaders::FullscreenVertex}, {Version, PostProcessShaders::DownsampleFragment})
			|| !UpsampleProgram.Build(TEXT("the bloom"), {SceneShaders::FullscreenVertex}, {Version, PostProcessShaders::UpsampleFragment});
		bBuilt = !bFailed;
		glGenVertexArrays(1, &EmptyVertexArray);
	}
	const FGLProgram* Final = bBuilt ? GetFinalProgram(Passes) : nullptr;
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_FRAMEBUFFER_SRGB);
	if (!Final)
	{
		return -1;
	}
	int32 DrawCalls = Passes.BloomLevels > 0 ? DrawBloom(Passes, Source, Size) : 0;
	glBindFramebuffer(GL_FRAMEBUFFER, Target);
	glViewport(0, 0, Size.X, Size.Y);
	Final->Use();
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, Passes.BloomLevels > 0 ? Levels[0].Texture : Source);
	glActiveTexture(GL_TEXTURE2);
	glBindTexture(GL_TEXTURE_2D, Depth);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, Source);
	glUniform1i(Final->Uniform("Source"), 0);
	glUniform1i(Final->Uniform("Bloom"), 1);
	glUniform1i(Final->Uniform("SceneDepth"), 2);
	glUniform2f(Final->Uniform("InverseSize"), 1.0f / Size.X, 1.0f / Size.Y);
	// A wide bright area glows a quarter of the intensity over itself.
	glUniform1f(Final->Uniform("BloomIntensity"), Passes.BloomIntensity * 0.25f);
	glUniform1f(Final->Uniform("GrainIntensity"), Passes.GrainIntensity);
	// A new pattern each frame, kept small so the hash stays exact in floats.
	FrameIndex = (FrameIndex + 1) % 997;
	glUniform1f(Final->Uniform("GrainSeed"), static_cast<float>(FrameIndex) * 7.31f + 1.0f);
	static constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
	glUniformMatrix4fv(Final->Uniform("ClipToPreviousClip"), 1, GL_FALSE, ClipToPrevious ? ClipToPrevious : Identity);
	glUniform1f(Final->Uniform("BlurShare"), Passes.BlurShare);
	glUniform1f(Final->Uniform("BlurMax"), BlurMax);
	DrawFullscreen(EmptyVertexArray);
	glBindVertexArray(0);
	return DrawCalls + 1;
}
