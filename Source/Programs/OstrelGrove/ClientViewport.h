#pragma once

#include "Core/Delegate.h"
#include "Core/Math/IntPoint.h"
#include "Render/PlayerWindowInput.h"
#include "Render/WindowInputRouter.h"

#include <memory>

class FViewportRenderer;

// How a game client shows its world: in a window where a display exists (DISPLAY or WAYLAND_DISPLAY), headless
// otherwise. A headless client draws a frame only when a screenshot is asked for, as nothing else would see it.
// Closing the window ends the client as a requested exit does. The window's input goes to the widgets, and what they
// leave to the local player's controller. While that player plays (game-only input, no cursor) the mouse is in
// relative mode; while a menu shows it is a free cursor.
class FClientViewport
{
public:
	~FClientViewport();

	// -ResX= and -ResY= set the size (1920 x 1080 by default); -Headless, or bMayOpenWindow false, draws without a
	// window even where a display exists. Null (logged) when there is no OpenGL at all: the client then runs without
	// drawing.
	static std::unique_ptr<FClientViewport> Create(const TCHAR* CommandLine, bool bMayOpenWindow = true);

	// One frame: the window's events, then the engine's game viewport drawn and shown.
	void Tick();
	bool HasWindow() const;

private:
	FClientViewport() = default;

	std::unique_ptr<FViewportRenderer> Renderer;
	// The window follows the display the user settings apply (a display preview, its revert).
	FDelegateHandle DisplayModeHandle;
	FPlayerWindowInput PlayerInput;
	FWindowInputRouter Router{&PlayerInput};
};
