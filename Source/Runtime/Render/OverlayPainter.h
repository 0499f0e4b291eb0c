#pragma once

#include "Core/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector2D.h"
#include "Render/BrushTextures.h"
#include "Render/GLProgram.h"
#include "Render/GlyphAtlas.h"

class FSlateWindowElementList;
struct FSlateDrawElement;

// Draws the widget toolkit's display list over a finished frame, in window pixels from the top left corner: image
// brushes stretched over their box and tinted (a brush without an image, or whose texture has none, fills its box
// with the tint), rounded boxes with their corner radii and outline, other outlines as a frame, and text runs from
// their shaped glyphs, each inside its clip rectangle. Needs the context current and the target frame buffer bound.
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
	// What a quad's pixels show (the shader's Params.y).
	enum class EQuadKind : uint8
	{
		Coverage,
		RoundedBox,
		Image,
	};
	// A rounded box's shape: its centre and half size (pixels), corner radii, outline colour and width.
	struct FRoundedShape
	{
		FVector2D Center;
		FVector2D HalfSize;
		float Radii[4];
		FLinearColor OutlineColor;
		float OutlineWidth;
	};
	struct FOverlayVertex
	{
		float Position[2];
		float TexCoord[2];
		float Color[4];
		// Pixel from the rounded box's centre and its half size.
		float Shape[4];
		float Radii[4];
		float OutlineColor[4];
		// Outline width and the quad's kind.
		float Params[2];
	};
	struct FClipRect
	{
		FVector2D Min;
		FVector2D Max;
	};
	struct FRun
	{
		FClipRect Clip;
		// The image texture its image quads sample (0 for none).
		uint32 Image;
		int32 FirstVertex;
		int32 VertexCount;
	};

	void AddBox(const FSlateDrawElement& Element);
	void AddRoundedBox(const FSlateDrawElement& Element);
	void AddImage(const FSlateDrawElement& Element, uint32 Image);
	void AddText(const FSlateDrawElement& Element);
	// Starts a run where the clip rectangle or the image changes.
	void BeginQuad(uint32 Image);
	// A quad over [Min, Max] showing the texels [TexMin, TexMax] (atlas texels, or 0 to 1 over an image).
	void AddQuad(const FVector2D& Min, const FVector2D& Max, const FVector2D& TexMin, const FVector2D& TexMax, const FLinearColor& Color,
		EQuadKind Kind = EQuadKind::Coverage, const FRoundedShape* Rounded = nullptr);
	void AddRect(const FVector2D& Min, const FVector2D& Max, const FLinearColor& Color);

	FGLProgram Program;
	FGlyphAtlas Atlas;
	FBrushTextures BrushTextures;
	uint32 VertexArray = 0;
	uint32 VertexBuffer = 0;
	TArray<FOverlayVertex> Vertices;
	TArray<FRun> Runs;
	FClipRect Clip;
};
