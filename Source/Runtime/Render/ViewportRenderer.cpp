/*
 * Builds a renderer on a headless or a window surface and drives each frame through it. Both
 * factories end in Finish, which gives up the renderer if any part fails to start. RenderViewport
 * works out size, world, widgets and view and passes them to RenderFrame, which draws the scene,
 * the fade and the interface into the scene renderer's output and only then copies that output to
 * a screen. Screenshots are read from the same output between those steps, so the order of the
 * steps decides what a picture contains.
 */
#include "Render/ViewportRenderer.h"

#include "Core/ConsoleManager.h"
#include "Core/Crc.h"
#include "Core/FileHelper.h"
#include "Core/FileManager.h"
#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/World/World.h"
#include "Render/HeadlessRenderSurface.h"
#include "Engine/Rendering/ImageUtils.h"
#include "Render/RenderLog.h"
#include "Render/RenderScene.h"
#include "Render/SdlWindow.h"
#include "Slate/Layout/Geometry.h"
#include "Slate/Rendering/DrawElements.h"
#include "Slate/Styling/CoreStyle.h"

#include <epoxy/gl.h>

namespace
{
bool ScreenshotDelegateEnabled()
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenshotDelegate"));
	// An unregistered variable counts as on; only an explicit 0 turns the delegate off.
	return !Variable || Variable->GetInt() != 0;
}

bool SavePng(const FString& Filename, int32 Width, int32 Height, const TArray<FColor>& Pixels)
{
	TArray<uint8> Png;
	if (!FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png))
	{
		UE_LOG(LogRender, Error, TEXT("The screenshot %s could not be encoded as PNG."), *Filename);
		return false;
	}
	IFileManager::Get().MakeDirectory(*FPaths::GetPath(Filename), true);
	if (!FFileHelper::SaveArrayToFile(Png, *Filename))
	{
		UE_LOG(LogRender, Error, TEXT("The screenshot %s could not be written."), *Filename);
		return false;
	}
	return true;
}
} // namespace

FViewportRenderer::~FViewportRenderer()
{
	// The renderer's objects go with the context, which must be current for that.
	if (Surface)
	{
		// This body runs before the members are destroyed, and Surface, declared ahead of
		// SceneRenderer and OverlayPainter, is destroyed after them, so the context outlives their
		// objects.
		Surface->MakeCurrent();
	}
}

std::unique_ptr<FViewportRenderer> FViewportRenderer::CreateHeadless(const FIntPoint& Size)
{
	std::unique_ptr<FViewportRenderer> Renderer(new FViewportRenderer());
	Renderer->Surface = FHeadlessRenderSurface::Create(Size);
	Renderer->HeadlessSize = Size;
	return Finish(std::move(Renderer));
}

std::unique_ptr<FViewportRenderer> FViewportRenderer::CreateWindowed(const FString& Title, const FIntPoint& Size)
{
	std::unique_ptr<FViewportRenderer> Renderer(new FViewportRenderer());
	std::unique_ptr<FSdlWindow> Window = FSdlWindow::Create(Title, Size);
	// A borrowed pointer, taken before the move hands ownership to Surface. It is null when the
	// window could not be made, and Finish then rejects the renderer.
	Renderer->Window = Window.get();
	Renderer->Surface = std::move(Window);
	Renderer->HeadlessSize = Size;
	return Finish(std::move(Renderer));
}

std::unique_ptr<FViewportRenderer> FViewportRenderer::Finish(std::unique_ptr<FViewportRenderer> Renderer)
{
	// The surface is tested first, so neither Initialize runs without one. On failure the
	// half-built renderer is destroyed on return, through the destructor that makes the context
	// current.
	if (!Renderer->Surface || !Renderer->SceneRenderer.Initialize() || !Renderer->OverlayPainter.Initialize())
	{
		return nullptr;
	}
	return Renderer;
}

FSceneView FViewportRenderer::MakePlayerView(UWorld* World, const FIntPoint& Size, const FEngineShowFlags& ShowFlags)
{
	const FSceneViewFamily Family = FSceneViewFamily::ForWorld(World, ShowFlags);
	APlayerController* Controller = World && GEngine ? GEngine->GetFirstLocalPlayerController(World) : nullptr;
	if (!Controller)
	{
		// With no world, engine or local player the view still carries size, time and show flags,
		// so a frame can be drawn with just the interface on it.
		FSceneView View;
		View.Size = Size;
		View.TimeSeconds = Family.CurrentWorldTime;
		View.EngineShowFlags = ShowFlags;
		return View;
	}
	return FSceneView::ForPlayerController(*Controller, Family, Size);
}

FRenderStats FViewportRenderer::RenderViewport(UGameViewportClient& Viewport)
{
	const FIntPoint Size = Surface->HasScreen() ? Surface->GetSize() : HeadlessSize;
	// The viewport must know the size before its widgets are painted below, so that they are laid
	// out for this frame and not for the last one.
	Viewport.SetViewportSize(FVector2D(Size.X, Size.Y));
	UWorld* World = Viewport.bDisableWorldRendering ? nullptr : Viewport.GetWorld();
	FSlateWindowElementList Interface;
	Viewport.PaintViewportWidgets(Interface);
	return RenderFrame(World, MakePlayerView(World, Size, Viewport.EngineShowFlags), &Interface);
}

FRenderStats FViewportRenderer::RenderFrame(UWorld* World, FSceneView View, const FSlateWindowElementList* Interface)
{
	if (!Surface->MakeCurrent())
	{
		// Nothing is drawn or presented without the context, and a pending screenshot request
		// stays pending for a later frame.
		return FRenderStats();
	}
	if (Surface->HasScreen())
	{
		// The surface's size replaces whatever the caller put in the view; a headless frame keeps
		// the caller's.
		View.Size = Surface->GetSize();
	}
	// The same final settings a check reads from the player's fresh view.
	View.SetupFinalPostProcess(World);
	FRenderScene Scene;
	Scene.Gather(World, View.Location, View.ViewActor);
	FRenderStats Stats = SceneRenderer.Render(Scene, View);
	if (View.FadeAmount > 0.0f)
	{
		// The fade belongs to the picture of the world, so a screenshot without the interface shows it.
		FSlateWindowElementList Fade;
		FLinearColor Tint = View.FadeColor;
		Tint.A = FMath::Clamp(View.FadeAmount, 0.0f, 1.0f);
		const FVector2D Size(SceneRenderer.GetOutputSize().X, SceneRenderer.GetOutputSize().Y);
		FSlateDrawElement::MakeBox(Fade, 0, FGeometry::MakeRoot(Size), FCoreStyle::Get().GetBrush(FName(TEXT("WhiteBrush"))), Tint);
		SceneRenderer.BindOutput();
		Stats.DrawCalls += OverlayPainter.Draw(Fade, Size);
	}
	// Read before any shot is taken, so a request first made while the interface is being drawn
	// waits for the next frame.
	const bool bScreenshot = FScreenshotRequest::IsScreenshotRequested();
	if (bScreenshot && !FScreenshotRequest::ShouldShowUI())
	{
		TakeScreenshot();
	}
	if (Interface)
	{
		SceneRenderer.BindOutput();
		Stats.DrawCalls += OverlayPainter.Draw(*Interface, FVector2D(SceneRenderer.GetOutputSize().X, SceneRenderer.GetOutputSize().Y));
	}
	// Asked again because a shot taken before the interface has normally cleared its request by
	// now, while one that wants the interface is still pending.
	if (bScreenshot && FScreenshotRequest::IsScreenshotRequested())
	{
		TakeScreenshot();
	}
	if (Surface->HasScreen())
	{
		SceneRenderer.CopyOutputToScreen(Surface->GetSize());
		Surface->Present();
	}
	ReportGLErrors();
	return Stats;
}

// glGetError returns and clears one recorded error per call, so the loop runs until none is left;
// a leftover would otherwise be blamed on a later frame.
void FViewportRenderer::ReportGLErrors()
{
	// Each kind of error once: a frame that fails the same way every time should not fill the log.
	for (GLenum Error = glGetError(); Error != GL_NO_ERROR; Error = glGetError())
	{
		if (!ReportedGLErrors.Contains(Error))
		{
			ReportedGLErrors.Add(Error);
			UE_LOG(LogRender, Warning, TEXT("OpenGL reported error 0x%x while drawing a frame."), Error);
		}
	}
}

void FViewportRenderer::TakeScreenshot()
{
	// Kept as a copy, because a listener may put in a new request while the pixels are being
	// broadcast, and the end of this method compares against the old name.
	const FString Filename = FScreenshotRequest::GetFilename();
	const FIntPoint Size = SceneRenderer.GetOutputSize();
	TArray<FColor> Pixels;
	SceneRenderer.ReadOutputPixels(Pixels);
	// Taken over the raw pixels and not the PNG, so two pictures can be compared from the log even
	// when no file is written.
	const uint32 PixelCrc = FCrc::MemCrc32(Pixels.GetData(), Pixels.Num() * static_cast<int32>(sizeof(FColor)), 0);
	UE_LOG(LogRender, Log, TEXT("Screenshot %s: %dx%d, pixel CRC-32 %08x."), *Filename, Size.X, Size.Y, PixelCrc);
	// The listeners see the request until they have the pixels, so that they can tell it is theirs.
	if (UGameViewportClient::OnScreenshotCaptured().IsBound() && ScreenshotDelegateEnabled())
	{
		UGameViewportClient::OnScreenshotCaptured().Broadcast(Size.X, Size.Y, Pixels);
	}
	else
	{
		SavePng(Filename, Size.X, Size.Y, Pixels);
	}
	// Only this request is cleared: if a listener has meanwhile asked for a shot under another
	// name, that one survives.
	if (FScreenshotRequest::GetFilename() == Filename)
	{
		FScreenshotRequest::Reset();
	}
}
