#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "Render/GLProgram.h"
#include "Render/GlyphAtlas.h"

class FSlateWindowElementList;
struct FSlateDrawElement;

// Draws the widget toolkit's display list over a finished frame, in window pixels from the top left corner: boxes
// filled with their brush's tint (brushes have no images here; an outline is drawn as a frame), text runs from their
// shaped glyphs, each inside its clip rectangle. Needs the context current and the target frame buffer bound.
class FOverlayPainter
{
public:
	FOverlayPainter() = default;
	~FOverlayPainter();
	FOverlayPainter(const FOverlayPainter&) = delete;
	FOverlayPainter& operator=(const FOverlayPainter&) = delete;

	bool Initialize();
	// Returns the draw calls used.
	int32 Draw(const FSlateWindowElementList& Elements, const FVector2D& TargetSize);

private:
	struct FOverlayVertex
	{
		float Position[2];
		float TexCoord[2];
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

	void AddBox(const FSlateDrawElement& Element);
	void AddText(const FSlateDrawElement& Element);
	// A quad over [Min, Max] showing the atlas texels [TexMin, TexMax].
	void AddQuad(const FVector2D& Min, const FVector2D& Max, const FVector2D& TexMin, const FVector2D& TexMax, const FLinearColor& Color);
	void AddRect(const FVector2D& Min, const FVector2D& Max, const FLinearColor& Color);

	FGLProgram Program;
	FGlyphAtlas Atlas;
	uint32 VertexArray = 0;
	uint32 VertexBuffer = 0;
	TArray<FOverlayVertex> Vertices;
	TArray<FRun> Runs;
	FClipRect Clip;
};
