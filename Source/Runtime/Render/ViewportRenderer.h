#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/String.h"
#include "Render/OverlayPainter.h"
#include "Render/RenderFeatureScalability.h"
#include "Render/RenderSurface.h"
#include "Render/SceneRenderer.h"
#include "Render/SceneView.h"

#include <memory>

class FSdlWindow;
class FSlateWindowElementList;
class UGameViewportClient;
class UWorld;

// Shows worlds: owns the surface (a window or a headless context), the scene renderer and the overlay painter. A
// frame is drawn, then the user interface over it, then a pending screenshot (FScreenshotRequest) is taken, before or
// after the interface as it asked, and the frame is shown.
class FViewportRenderer
{
public:
	~FViewportRenderer();

	// Null (logged) when no OpenGL 4.5 context can be made or the shaders do not build.
	static std::unique_ptr<FViewportRenderer> CreateHeadless(const FIntPoint& Size);
	static std::unique_ptr<FViewportRenderer> CreateWindowed(const FString& Title, const FIntPoint& Size);

	// The window, when this renderer has one.
	FSdlWindow* GetWindow() const { return Window; }
	bool HasScreen() const { return Surface->HasScreen(); }

	// One frame of the world as seen from View (its size is taken from the surface when it has a screen), with the
	// user interface's display list, when given, drawn over it.
	FRenderStats RenderFrame(UWorld* World, FSceneView View, const FSlateWindowElementList* Interface = nullptr);
	// One frame of the game viewport's world through its first local player's camera, with the viewport's widgets
	// over it; the viewport learns the size.
	FRenderStats RenderViewport(UGameViewportClient& Viewport);

	// The view of a world's first local player (its camera manager and the view target's camera), sized Size, with
	// the show flags.
	static FSceneView MakePlayerView(UWorld* World, const FIntPoint& Size, const FEngineShowFlags& ShowFlags = FEngineShowFlags());

private:
	FViewportRenderer() = default;
	static std::unique_ptr<FViewportRenderer> Finish(std::unique_ptr<FViewportRenderer> Renderer);

	void TakeScreenshot();
	void ReportGLErrors();

	std::unique_ptr<IRenderSurface> Surface;
	FSdlWindow* Window = nullptr;
	FSceneRenderer SceneRenderer;
	FOverlayPainter OverlayPainter;
	// While it lives, a preset's render features are this renderer's to write.
	FRenderFeatureScalability ScalabilityStep;
	FIntPoint HeadlessSize = FIntPoint(1920, 1080);
	TArray<uint32> ReportedGLErrors;
};
