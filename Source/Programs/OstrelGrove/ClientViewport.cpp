/*
 * Creates the client's drawing surface and runs it frame by frame. Create tries a window, falls
 * back to headless drawing and gives up only when both fail; with a window it also subscribes to
 * display setting changes. Tick then handles window events, close requests and mouse mode before
 * it draws, so input is routed ahead of the frame.
 */
#include "ClientViewport.h"

#include "Core/Logging.h"
#include "Core/Parse.h"
#include "Core/PlatformMisc.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameUserSettings.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Render/RenderLog.h"
#include "Render/SdlWindow.h"
#include "Render/ViewportRenderer.h"

namespace
{
FIntPoint ReadResolution(const TCHAR* CommandLine)
{
	int32 Width = 1920;
	int32 Height = 1080;
	FParse::Value(CommandLine, TEXT("ResX="), Width);
	FParse::Value(CommandLine, TEXT("ResY="), Height);
	// The limits themselves are accepted. One bad side resets both, so 32x720 becomes 1920x1080
	// and not 1920x720.
	if (Width < 64 || Height < 64 || Width > 7680 || Height > 4320)
	{
		UE_LOG(LogRender, Warning, TEXT("Resolution %dx%d is out of range; using 1920x1080."), Width, Height);
		return FIntPoint(1920, 1080);
	}
	return FIntPoint(Width, Height);
}
} // namespace

// The handler added in Create holds a raw pointer to this object, so it must be removed before the
// object goes away.
FClientViewport::~FClientViewport()
{
	UGameUserSettings::OnResolutionSettingsApplied().Remove(DisplayModeHandle);
}

std::unique_ptr<FClientViewport> FClientViewport::Create(const TCHAR* CommandLine, bool bMayOpenWindow)
{
	const FIntPoint Size = ReadResolution(CommandLine);
	// The constructor is private, which rules out std::make_unique.
	std::unique_ptr<FClientViewport> Viewport(new FClientViewport());
	if (bMayOpenWindow && FSdlWindow::IsDisplayAvailable() && !FParse::Param(CommandLine, TEXT("Headless")))
	{
		Viewport->Renderer = FViewportRenderer::CreateWindowed(TEXT("Ostrel Grove"), Size);
		if (!Viewport->Renderer)
		{
			UE_LOG(LogRender, Warning, TEXT("No game window could be opened; the client draws headless."));
		}
	}
	// Covers both a client that was not to open a window and one whose window failed to open.
	if (!Viewport->Renderer)
	{
		Viewport->Renderer = FViewportRenderer::CreateHeadless(Size);
	}
	if (!Viewport->Renderer)
	{
		UE_LOG(LogRender, Error, TEXT("The client has no OpenGL 4.5 to draw with; it runs without drawing."));
		return nullptr;
	}
	if (const FSdlWindow* Window = Viewport->Renderer->GetWindow())
	{
		const FIntPoint Desktop = Window->GetDesktopSize();
		if (Desktop.X > 0 && Desktop.Y > 0)
		{
			// What the settings' Borderless mode and display choices offer.
			UGameUserSettings::SetDesktopResolution(Desktop);
		}
		// Handing the unique_ptr to the caller does not move the object, so this pointer stays
		// valid until the destructor removes the handler.
		FClientViewport* Client = Viewport.get();
		Viewport->DisplayModeHandle = UGameUserSettings::OnResolutionSettingsApplied().AddLambda([Client](FIntPoint Resolution, EWindowMode::Type Mode) {
			if (FSdlWindow* Shown = Client->Renderer->GetWindow())
			{
				Shown->SetDisplayMode(Resolution, Mode);
			}
		});
	}
	UE_LOG(LogRender, Display, TEXT("The client draws %s at %dx%d."), Viewport->HasWindow() ? TEXT("in a window") : TEXT("headless"),
		Size.X, Size.Y);
	return Viewport;
}

bool FClientViewport::HasWindow() const
{
	// Relies on Renderer being set: Create returns no viewport without one.
	return Renderer->GetWindow() != nullptr;
}

void FClientViewport::Tick()
{
	if (FSdlWindow* Window = Renderer->GetWindow())
	{
		Window->PumpEvents(&Router);
		// The second test keeps a window that stays marked as closed from requesting the exit
		// again each frame. The frame that makes the request is not drawn.
		if (Window->IsCloseRequested() && !IsEngineExitRequested())
		{
			RequestEngineExit(TEXT("window closed"));
			return;
		}
		// An unfocused window lets the pointer go, to the windows the player works in.
		Window->SetRelativeMouseMode(
			Window->HasInputFocus() && FPlayerWindowInput::WantsRelativeMouse(FPlayerWindowInput::FindLocalController()));
	}
	UGameViewportClient* GameViewport = GEngine ? GEngine->GameViewport.Get() : nullptr;
	// Without a window, a frame is drawn only while a screenshot request is pending.
	if (!GameViewport || (!HasWindow() && !FScreenshotRequest::IsScreenshotRequested()))
	{
		return;
	}
	Renderer->RenderViewport(*GameViewport);
}
