#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "Render/GLProgram.h"

// Draws the user interface over a finished frame, in pixels from the top left corner: filled rectangles in a colour
// (brushes tinted), clipped by a stack of clip rectangles (each inside the one before). The widget toolkit's paint
// pass turns its display list into these calls; the renderer calls Begin before and End after.
class FOverlayPainter
{
public:
	FOverlayPainter() = default;
	~FOverlayPainter();
	FOverlayPainter(const FOverlayPainter&) = delete;
	FOverlayPainter& operator=(const FOverlayPainter&) = delete;

	bool Initialize();
	void Begin(const FVector2D& InTargetSize);
	void DrawRect(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Color);
	void PushClip(const FVector2D& Position, const FVector2D& Size);
	void PopClip();
	// Draws what was painted since Begin; returns the draw calls used.
	int32 End();

private:
	struct FOverlayVertex
	{
		float Position[2];
		float Color[4];
	};
	struct FClipRect
	{
		FVector2D Min;
		FVector2D Max;
	};
	struct FRun
	{
		FClipRect Clip;
		int32 FirstVertex;
		int32 VertexCount;
	};

	FClipRect CurrentClip() const;

	FGLProgram Program;
	uint32 VertexArray = 0;
	uint32 VertexBuffer = 0;
	FVector2D TargetSize = FVector2D(0.0, 0.0);
	TArray<FOverlayVertex> Vertices;
	TArray<FRun> Runs;
	TArray<FClipRect> Clips;
};
