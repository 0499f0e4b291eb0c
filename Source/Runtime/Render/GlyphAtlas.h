#pragma once

#include "Core/Map.h"
#include "Core/Name.h"

#include <memory>

// Glyphs rasterised with FreeType into one coverage texture, from the same font files and at the same pixel sizes
// the widget toolkit shapes its text with; the texel at (0, 0) is solid, for filled rectangles.
class FGlyphAtlas
{
public:
	static constexpr int32 Size = 2048;

	// A glyph's place in the atlas (texels) and its offset from the pen on the baseline (pixels, y down).
	struct FGlyph
	{
		int32 X = 0;
		int32 Y = 0;
		int32 Width = 0;
		int32 Height = 0;
		int32 Left = 0;
		int32 Top = 0;
	};

	FGlyphAtlas();
	~FGlyphAtlas();
	FGlyphAtlas(const FGlyphAtlas&) = delete;
	FGlyphAtlas& operator=(const FGlyphAtlas&) = delete;

	// Makes the texture; needs the context current.
	bool Initialize();
	uint32 GetTexture() const { return Texture; }
	// False for a glyph that cannot be drawn (no font file, a full atlas); blank glyphs (spaces) have no size.
	bool FindOrAdd(FName Typeface, float PixelSize, uint32 GlyphIndex, FGlyph& OutGlyph);

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
	uint32 Texture = 0;
};
