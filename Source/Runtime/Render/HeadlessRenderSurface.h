#pragma once

#include "Render/RenderSurface.h"

#include <memory>

// An OpenGL context on EGL's surfaceless platform (Mesa): no display, no window; frames live only in the renderer's
// frame buffers, for screenshots.
class FHeadlessRenderSurface : public IRenderSurface
{
public:
	~FHeadlessRenderSurface() override;

	// Null (logged) when EGL or an OpenGL 4.5 core context is not available.
	static std::unique_ptr<FHeadlessRenderSurface> Create(const FIntPoint& InSize);

	bool MakeCurrent() override;
	FIntPoint GetSize() const override { return Size; }
	bool HasScreen() const override { return false; }
	void Present() override {}

private:
	FHeadlessRenderSurface() = default;

	void* Display = nullptr;
	void* Context = nullptr;
	FIntPoint Size;
};
