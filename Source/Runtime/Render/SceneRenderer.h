#pragma once

#include "Core/Array.h"
#include "Core/Map.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Render/GLProgram.h"
#include "Render/GPUProfiler.h"
#include "Render/LocalShadowMaps.h"
#include "Render/PostProcessChain.h"
#include "Render/SceneShaders.h"
#include "Render/SceneView.h"

#include <array>

class FRenderScene;
struct FRenderMeshSection;
class UProceduralMeshComponent;

// Draws a gathered scene with OpenGL 4.5 into frame buffers of its own: the lit scene in half floats (at
// r.ScreenPercentage of the output size), then exposed, graded and tone mapped into an 8-bit image, over which the
// post-process chain's effects make the output image, which the overlay draws on, screenshots read and a window
// shows. Needs the surface's context current.
class FSceneRenderer
{
public:
	FSceneRenderer() = default;
	~FSceneRenderer();
	FSceneRenderer(const FSceneRenderer&) = delete;
	FSceneRenderer& operator=(const FSceneRenderer&) = delete;

	// False (logged) when the shaders do not build.
	bool Initialize();
	FRenderStats Render(const FRenderScene& Scene, const FSceneView& View);

	// The output image of the last frame, bound for drawing on it.
	void BindOutput() const;
	FIntPoint GetOutputSize() const { return OutputSize; }
	// The output image, top row first, 8-bit blue, green, red, alpha (alpha 255).
	void ReadOutputPixels(TArray<FColor>& OutPixels) const;
	// Copies the output image to the surface's default frame buffer, scaled to ScreenSize.
	void CopyOutputToScreen(const FIntPoint& ScreenSize) const;

private:
	struct FTarget
	{
		uint32 Framebuffer = 0;
		uint32 Color = 0;
		uint32 Depth = 0;
		FIntPoint Size = FIntPoint(0, 0);
		// The colour seen as sRGB, for passes that write it encoded by the rasteriser.
		uint32 SrgbView = 0;
		uint32 SrgbFramebuffer = 0;
	};
	struct FSectionBuffers
	{
		uint32 VertexArray = 0;
		uint32 VertexBuffer = 0;
		uint32 IndexBuffer = 0;
		int32 IndexCount = 0;
	};
	struct FMeshCache
	{
		uint32 Revision = 0;
		TArray<FSectionBuffers> Sections;
		bool bUsed = false;
	};

	struct FFrame;
	struct FBatch;

	// The steps of a frame.
	void PrepareLights(FFrame& Frame) const;
	void PrepareShadow(FFrame& Frame) const;
	void BatchSurfaces(FFrame& Frame) const;
	// Starts the opaque or translucent draws of a pass, whose surface programs get the frame's uniforms on first use.
	void BeginSurfaces(FFrame& Frame, bool bTranslucent) const;
	void SetFrameUniforms(const FFrame& Frame, const FGLProgram& SurfaceProgram) const;
	// Makes the pass's surface program for a material (with or without a highlight), a number of local lights and
	// whether one of them has a shadow cube current, with the material's uniforms.
	void UseSurfaceProgram(FFrame& Frame, const struct FRenderMaterial& Material, int32 LightCount, bool bShadowedLight);
	bool BuildSurfaceProgram(const SceneShaders::FSurfaceVariant& Variant);
	// Built on first use, or (logged) the full fog's program for the most lights where it does not build.
	const FGLProgram& GetSurfaceProgram(const SceneShaders::FSurfaceVariant& Variant);
	void DrawBoxes(FFrame& Frame, const TArray<FBatch>& Batches, bool bShade);
	void DrawSection(FFrame& Frame, const FRenderMeshSection& Drawn);
	// Binds a section's geometry with its matrices and local lights (-1 ends the list); returns its index count.
	int32 BindSection(const FFrame& Frame, const FRenderMeshSection& Drawn, const std::array<int32, SceneShaders::MaxLightsPerSurface>& Lights);
	void DrawShadowMap(FFrame& Frame);
	// Whether one of a surface's lights (scene indices, -1 ending the list) has a shadow cube: only then do its draws
	// pay for the lookups.
	static bool HasShadowedLight(const FFrame& Frame, const std::array<int32, SceneShaders::MaxLightsPerSurface>& Lights);
	// The local lights that get shadow cubes this frame, and their cubes.
	void ChooseLocalShadows(FFrame& Frame) const;
	void DrawLocalShadowMaps(FFrame& Frame);
	// With bDepthFirst, depths are drawn before shading, so that each pixel is shaded once (worth it at full size).
	void DrawOpaque(FFrame& Frame, bool bDepthFirst);
	void DrawSky(FFrame& Frame) const;
	void DrawTranslucent(FFrame& Frame);
	// Draws a small picture of the scene and sets the frame's exposure from it, for a frame tone mapped as it is drawn.
	void MeterScene(FFrame& Frame);
	void SetToneUniforms(const FFrame& Frame, const FGLProgram& Program) const;
	void ToneMap(FFrame& Frame, const FTarget& Into);
	// The image effects from the tone-mapped picture in PostSourceTarget into the output.
	void PostProcess(FFrame& Frame, const FPostProcessChain::FPasses& Passes);
	// Whether the last frame's camera is recent enough to blur towards, and this frame's for the next.
	bool HasCameraMotion(const FSceneView& View) const;
	void RememberCamera(const FFrame& Frame);

	static void ResizeTarget(FTarget& Target, const FIntPoint& Size, uint32 ColorFormat, bool bDepth);
	void ResizeShadowMap(int32 Size);
	static void AddSrgbView(FTarget& Target);
	static void DeleteTarget(FTarget& Target);
	static void DeleteSections(FMeshCache& Cache);
	const FSectionBuffers* GetSection(const UProceduralMeshComponent& Component, int32 SectionIndex);
	void EvictUnusedMeshes();
	// The exposure for the picture of the scene in SceneColor.
	float MeasureExposure(const struct FPostProcessSettings& Settings, uint32 SceneColor);
	// The exposure without eye adaptation: the bias alone.
	static float FixedExposure(const struct FPostProcessSettings& Settings);

	// Times the passes of a frame when "profilegpu" asks.
	FGPUProfiler Profiler;
	FGLProgram DepthProgram;
	FGLProgram SurfacePrograms[SceneShaders::SurfaceVariantCount];
	bool bSurfaceProgramFailed[SceneShaders::SurfaceVariantCount] = {};
	FGLProgram LuminanceProgram;
	// Into the linear scene, tone mapped into the output, and that with the grading powers.
	FGLProgram SkyPrograms[3];
	// Without and with the contrast and gamma powers; for a scene of another size than the output and of the same.
	FGLProgram TonemapPrograms[2][2];
	uint32 CubeVertexArray = 0;
	uint32 CubeVertexBuffer = 0;
	uint32 CubeIndexBuffer = 0;
	uint32 InstanceBuffer = 0;
	// The frame's local lights, for the surface programs' vertex shaders.
	uint32 LightBuffer = 0;
	uint32 EmptyVertexArray = 0;
	FTarget SceneTarget;
	FTarget OutputTarget;
	FTarget LuminanceTarget;
	FTarget MeteringTarget;
	// The tone-mapped picture the post-process chain reads, in frames that have effects.
	FTarget PostSourceTarget;
	FPostProcessChain PostProcessChain;
	// The last frame's camera: its view projection (camera relative), place and time.
	float PreviousViewProjection[16] = {};
	FVector PreviousLocation = FVector::ZeroVector;
	float PreviousTime = 0.0f;
	bool bHasPreviousCamera = false;
	// The output's sRGB view with the scene's depth, for frames tone mapped as they are drawn.
	uint32 DirectFramebuffer = 0;
	uint32 ShadowFramebuffer = 0;
	uint32 ShadowMap = 0;
	int32 ShadowMapSize = 0;
	FLocalShadowMaps LocalShadowMaps;
	FIntPoint OutputSize = FIntPoint(0, 0);
	TMap<const UProceduralMeshComponent*, FMeshCache> MeshCaches;
};
