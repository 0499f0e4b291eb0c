#pragma once

#include "Core/String.h"
#include "Render/RenderSurface.h"
#include "Render/WindowInputEvent.h"

#include <memory>

// A game window with SDL2: an OpenGL 4.5 core context, its keyboard, mouse and game controllers. Events reach the
// sink given to PumpEvents; closing the window is remembered for the caller to end the game.
class FSdlWindow : public IRenderSurface
{
public:
	~FSdlWindow() override;

	// Whether a display to open a window on is named (DISPLAY or WAYLAND_DISPLAY).
	static bool IsDisplayAvailable();
	// Null (logged) when SDL has no video or no OpenGL 4.5 core context.
	static std::unique_ptr<FSdlWindow> Create(const FString& Title, const FIntPoint& InSize);

	bool MakeCurrent() override;
	FIntPoint GetSize() const override;
	// The size of the desktop of the display the window is on; zero when SDL cannot tell.
	FIntPoint GetDesktopSize() const;
	// Shows the window as the user settings' window mode asks: 0 fullscreen at Size, 1 borderless over the desktop
	// (Size unused), any other value a window of Size.
	void SetDisplayMode(const FIntPoint& Size, int32 WindowMode);
	bool HasScreen() const override { return true; }
	void Present() override;

	// Hands every waiting event to Sink (which may be null: the events are then only drained).
	void PumpEvents(IWindowInputSink* Sink);
	// True once the window's close button (or the window manager) asked the window to close.
	bool IsCloseRequested() const { return bCloseRequested; }
	// Relative mouse mode: the cursor hidden and held in the window, motion reported without bounds (while playing);
	// off, a free cursor (while a menu shows).
	void SetRelativeMouseMode(bool bRelative);
	bool IsRelativeMouseMode() const { return bRelativeMouse; }
	// Whether the window has the keyboard focus.
	bool HasInputFocus() const;

private:
	FSdlWindow() = default;

	void HandleEvent(const union SDL_Event& Event, IWindowInputSink* Sink);
	void OpenController(int32 DeviceIndex);

	struct SDL_Window* Window = nullptr;
	void* Context = nullptr;
	bool bCloseRequested = false;
	bool bRelativeMouse = false;
	FVector2D MousePosition = FVector2D(0.0, 0.0);
};
