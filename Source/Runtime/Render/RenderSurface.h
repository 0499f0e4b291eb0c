#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"

// Where frames end up: an OpenGL 4.5 core context and, for a window, the image shown on screen. The renderer draws
// into frame buffers of its own and copies the finished frame to the surface's default frame buffer.
class IRenderSurface
{
public:
	virtual ~IRenderSurface() = default;

	// Makes the surface's context current on this thread.
	virtual bool MakeCurrent() = 0;
	// The size frames are drawn at: a window's drawable size, or the size a headless surface was given.
	virtual FIntPoint GetSize() const = 0;
	// Whether the default frame buffer (0) is shown anywhere; a headless surface has none.
	virtual bool HasScreen() const = 0;
	// Shows the finished frame (nothing for a headless surface).
	virtual void Present() = 0;
};
