#pragma once

#include "Core/Array.h"
#include "Core/Math/Vector2D.h"
#include "Core/String.h"
#include "Slate/Fonts/SlateFontInfo.h"

#include <memory>

// One glyph of a shaped run: the font's glyph index, where its pen position lands (pixels from the run's origin on
// the baseline) and how far it advances.
struct FShapedGlyphEntry
{
	uint32 GlyphIndex = 0;
	float X = 0.0f;
	float Y = 0.0f;
	float XAdvance = 0.0f;
};

// A text run shaped in one font at one pixel size: its glyphs, its width, and the line metrics of the font.
struct FShapedGlyphSequence
{
	TArray<FShapedGlyphEntry> Glyphs;
	float Width = 0.0f;
	float Ascender = 0.0f;
	float LineHeight = 0.0f;
};

// Measures and shapes text with FreeType and HarfBuzz on the DejaVu faces standing in for the default font family.
// Sizes are in points at 96 pixels per inch, multiplied by the layout scale; results are in pixels. Shaped runs are
// cached, so laying out the same text every frame costs a lookup. Safe to call from any thread.
class FSlateFontMeasure
{
public:
	static FSlateFontMeasure& Get();
	~FSlateFontMeasure();

	// The size of the text on one line (line breaks in the text start new lines).
	FVector2D Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale = 1.0f);
	// The height of one line of the font.
	float GetMaxCharacterHeight(const FSlateFontInfo& Font, float FontScale = 1.0f);
	// The text broken into lines no wider than WrapWidth where it can be: at line breaks, after spaces, and inside a
	// word only when the word alone is wider. A WrapWidth of zero or less breaks only at line breaks.
	TArray<FString> WrapText(const FString& Text, const FSlateFontInfo& Font, float WrapWidth, float FontScale = 1.0f);
	// The glyphs of one line of text.
	std::shared_ptr<const FShapedGlyphSequence> ShapeText(const FString& Text, const FSlateFontInfo& Font, float FontScale = 1.0f);

	// The font file a typeface is drawn from, for the renderer.
	static FString GetFontFilePath(FName TypefaceName);

private:
	FSlateFontMeasure();
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
};
