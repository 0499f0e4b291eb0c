/*
 * Renders glyphs with FreeType on demand and packs them into one single-channel texture. FindOrAdd
 * returns a cached glyph or loads the face, renders, finds a place and uploads. Initialize must
 * have made the texture before that. Nothing is evicted, so a place once given stays valid for the
 * atlas's life.
 */
#include "Render/GlyphAtlas.h"

#include "Core/Logging.h"
#include "Render/RenderLog.h"
#include "Slate/Fonts/FontMeasure.h"

#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "Core/TypeHash.h"

#include <algorithm>
#include <cmath>

namespace
{
struct FGlyphKey
{
	FName Typeface;
	// Size in 1/64 pixel, so 12.5 pixels is 800; close float sizes that round alike share one
	// glyph.
	int32 Size64 = 0;
	uint32 GlyphIndex = 0;
	bool operator==(const FGlyphKey& Other) const = default;
};

uint32 GetTypeHash(const FGlyphKey& Key)
{
	return HashCombine(HashCombine(GetTypeHash(Key.Typeface), ::GetTypeHash(Key.Size64)), ::GetTypeHash(Key.GlyphIndex));
}
} // namespace

struct FGlyphAtlas::FImpl
{
	FT_Library Library = nullptr;
	TMap<FName, FT_Face> Faces;
	TMap<FGlyphKey, FGlyphAtlas::FGlyph> Glyphs;
	// Shelf packing: glyphs fill rows left to right; a row is as tall as its tallest glyph.
	int32 PenX = 2;
	// Both pens start at 2, and rows restart there, which keeps glyphs off the solid block that
	// Initialize writes into the corner.
	int32 PenY = 2;
	int32 RowHeight = 0;

	FT_Face GetFace(FName Typeface)
	{
		if (FT_Face* Found = Faces.Find(Typeface))
		{
			return *Found;
		}
		FT_Face Face = nullptr;
		const FString Path = FSlateFontMeasure::GetFontFilePath(Typeface);
		if (FT_New_Face(Library, Path.ToUtf8().c_str(), 0, &Face) != 0)
		{
			UE_LOG(LogRender, Warning, TEXT("The font %s could not be loaded; its text is not drawn."), *Path);
			Face = nullptr;
		}
		// A failed face is stored as null too, so the file is tried and the warning logged once
		// per typeface.
		Faces.Add(Typeface, Face);
		return Face;
	}
};

FGlyphAtlas::FGlyphAtlas() : Impl(std::make_unique<FImpl>())
{
	FT_Init_FreeType(&Impl->Library);
}

FGlyphAtlas::~FGlyphAtlas()
{
	// Faces go before the library, because FT_Done_FreeType destroys those still left and their
	// handles would then dangle.
	for (auto& Pair : Impl->Faces)
	{
		if (Pair.Value)
		{
			FT_Done_Face(Pair.Value);
		}
	}
	FT_Done_FreeType(Impl->Library);
	glDeleteTextures(1, &Texture);
}

bool FGlyphAtlas::Initialize()
{
	glGenTextures(1, &Texture);
	glBindTexture(GL_TEXTURE_2D, Texture);
	glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, Size, Size);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	const uint8 Solid[4] = {255, 255, 255, 255};
	// Rows here are 2 bytes long. At the default alignment of 4 the second row would be read from
	// past the end of Solid.
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RED, GL_UNSIGNED_BYTE, Solid);
	return Impl->Library != nullptr;
}

bool FGlyphAtlas::FindOrAdd(FName Typeface, float PixelSize, uint32 GlyphIndex, FGlyph& OutGlyph)
{
	const int32 Size64 = static_cast<int32>(std::lround(PixelSize * 64.0f));
	const FGlyphKey Key{Typeface, Size64, GlyphIndex};
	if (const FGlyph* Found = Impl->Glyphs.Find(Key))
	{
		OutGlyph = *Found;
		return true;
	}
	FT_Face Face = Impl->GetFace(Typeface);
	// At 72 dpi a point is a pixel, so Size64 passes as it is; a width of 0 means the same as the
	// height.
	if (!Face || Size64 <= 0 || FT_Set_Char_Size(Face, 0, Size64, 72, 72) != 0 || FT_Load_Glyph(Face, GlyphIndex, FT_LOAD_RENDER) != 0)
	{
		return false;
	}
	// The bitmap belongs to the face's glyph slot and is overwritten by the next load, so it is
	// uploaded before returning.
	const FT_Bitmap& Bitmap = Face->glyph->bitmap;
	FGlyph Glyph;
	Glyph.Width = static_cast<int32>(Bitmap.width);
	Glyph.Height = static_cast<int32>(Bitmap.rows);
	Glyph.Left = Face->glyph->bitmap_left;
	Glyph.Top = Face->glyph->bitmap_top;
	// One texel is left free after each glyph and row: a glyph 10 wide at 2 puts the next at 13.
	if (Impl->PenX + Glyph.Width + 1 > Size)
	{
		Impl->PenX = 2;
		Impl->PenY += Impl->RowHeight + 1;
		Impl->RowHeight = 0;
	}
	// When the atlas is full the glyph is not cached, so later calls render it again and fail
	// again.
	if (Impl->PenY + Glyph.Height + 1 > Size)
	{
		return false;
	}
	Glyph.X = Impl->PenX;
	Glyph.Y = Impl->PenY;
	// Blank glyphs such as a space skip the upload but are still cached with their empty size.
	if (Glyph.Width > 0 && Glyph.Height > 0)
	{
		glBindTexture(GL_TEXTURE_2D, Texture);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glPixelStorei(GL_UNPACK_ROW_LENGTH, Bitmap.pitch);
		glTexSubImage2D(GL_TEXTURE_2D, 0, Glyph.X, Glyph.Y, Glyph.Width, Glyph.Height, GL_RED, GL_UNSIGNED_BYTE, Bitmap.buffer);
		// Row length is context state; left set, it would skew later uploads of other textures.
		glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
	}
	Impl->PenX += Glyph.Width + 1;
	Impl->RowHeight = std::max(Impl->RowHeight, Glyph.Height);
	OutGlyph = Impl->Glyphs.Add(Key, Glyph);
	return true;
}
