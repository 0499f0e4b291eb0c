/*
 * Turns text into positioned glyphs and sizes, and breaks it into lines. Measuring and wrapping
 * both go through ShapeText, which passes to FImpl::Shape. That looks a run up in a cache and, on
 * a miss, shapes it with HarfBuzz on a FreeType face, or estimates it when no face could be loaded
 * or the size is zero. One mutex covers the cache, the faces and each face's current size.
 */
#include "Slate/Fonts/FontMeasure.h"

#include "Core/Logging.h"
#include "Core/Map.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
// The DejaVu faces of the Debian package fonts-dejavu-core.
const char* const FontDirectory = "/usr/share/fonts/truetype/dejavu/";

// Unknown names fall back to the regular face. The file name is also the key of Faces, so such
// names share one loaded face.
const char* GetFontFileName(const FString& Typeface)
{
	if (Typeface.Equals(TEXT("Bold"), ESearchCase::IgnoreCase))
	{
		return "DejaVuSans-Bold.ttf";
	}
	if (Typeface.Equals(TEXT("Light"), ESearchCase::IgnoreCase))
	{
		return "DejaVuSans-ExtraLight.ttf";
	}
	return "DejaVuSans.ttf";
}

// Points at 96 pixels per inch.
float ToPixelSize(const FSlateFontInfo& Font, float FontScale)
{
	// 24 points at scale 1 give 32 pixels. A negative size becomes 0, which Shape sends to
	// EstimateRun.
	return std::max(0.0f, Font.Size * FontScale) * 96.0f / 72.0f;
}

// Shaped runs kept at most; the cache starts over when it is full (menus show far fewer distinct texts).
constexpr size_t MaxCachedRuns = 8192;
} // namespace

struct FSlateFontMeasure::FImpl
{
	struct FFace
	{
		FT_Face Face = nullptr;
		hb_font_t* Font = nullptr;
		// The size the face is set to now. No clamped size equals -1, so the first SetPixelSize
		// always takes effect.
		float CurrentPixelSize = -1.0f;
	};

	std::mutex Lock;
	FT_Library Library = nullptr;
	std::unordered_map<std::string, FFace> Faces;
	std::unordered_map<std::u16string, std::shared_ptr<const FShapedGlyphSequence>> Runs;

	FImpl()
	{
		if (FT_Init_FreeType(&Library) != 0)
		{
			UE_LOG(LogTemp, Error, TEXT("Text: FreeType could not start; text is measured with estimated metrics."));
			Library = nullptr;
		}
	}

	~FImpl()
	{
		// The HarfBuzz font holds a reference to its face, and the faces belong to the library, so
		// they are released in that order.
		for (auto& [Name, Face] : Faces)
		{
			if (Face.Font)
			{
				hb_font_destroy(Face.Font);
			}
			if (Face.Face)
			{
				FT_Done_Face(Face.Face);
			}
		}
		if (Library)
		{
			FT_Done_FreeType(Library);
		}
	}

	// The face of a typeface, loaded on first use; a face whose file is missing stays empty and text in it is
	// measured with estimated metrics.
	FFace& FindFace(const FString& Typeface)
	{
		const std::string FileName = GetFontFileName(Typeface);
		auto Found = Faces.find(FileName);
		if (Found != Faces.end())
		{
			return Found->second;
		}
		// The entry is added before loading, so a failed load is remembered: the file is not tried
		// again and the error is logged once per file.
		FFace& Entry = Faces[FileName];
		const std::string Path = std::string(FontDirectory) + FileName;
		if (Library && FT_New_Face(Library, Path.c_str(), 0, &Entry.Face) == 0)
		{
			Entry.Font = hb_ft_font_create_referenced(Entry.Face);
		}
		else
		{
			Entry.Face = nullptr;
			UE_LOG(LogTemp, Error, TEXT("Text: the font file %s could not be read (install fonts-dejavu-core); text is measured with estimated metrics."),
				*FString(Path.c_str()));
		}
		return Entry;
	}

	void SetPixelSize(FFace& Face, float PixelSize)
	{
		if (Face.CurrentPixelSize == PixelSize)
		{
			return;
		}
		// FreeType takes 1/64 units, and at 72 dpi a point is a pixel: 32 pixels are passed as
		// 2048.
		FT_Set_Char_Size(Face.Face, 0, static_cast<FT_F26Dot6>(std::lround(PixelSize * 64.0f)), 72, 72);
		// HarfBuzz keeps its own scale taken from the face and must be told when the size changes,
		// or advances would stay at the old size.
		hb_ft_font_changed(Face.Font);
		Face.CurrentPixelSize = PixelSize;
	}

	std::shared_ptr<const FShapedGlyphSequence> Shape(const FString& Text, const FSlateFontInfo& Font, float FontScale)
	{
		const float PixelSize = ToPixelSize(Font, FontScale);
		const FString Typeface = Font.TypefaceFontName.ToString();
		// The key is the typeface, a separator, the exact bits of the pixel size in two units,
		// then the text. The text comes last because its length varies.
		std::u16string Key = Typeface.GetStd();
		Key += u'\x1f';
		uint32 SizeBits = 0;
		std::memcpy(&SizeBits, &PixelSize, sizeof(SizeBits));
		Key += static_cast<char16_t>(SizeBits & 0xffff);
		Key += static_cast<char16_t>(SizeBits >> 16);
		Key += Text.GetStd();

		// Held through shaping as well as the lookup, since shaping resizes a face that other runs
		// share.
		std::lock_guard<std::mutex> Guard(Lock);
		auto Cached = Runs.find(Key);
		if (Cached != Runs.end())
		{
			return Cached->second;
		}
		FFace& Face = FindFace(Typeface);
		auto Sequence = std::make_shared<FShapedGlyphSequence>();
		if (Face.Face && PixelSize > 0.0f)
		{
			ShapeWithFace(Face, PixelSize, Text, *Sequence);
		}
		else
		{
			EstimateRun(PixelSize, Text, *Sequence);
		}
		if (Runs.size() >= MaxCachedRuns)
		{
			// Callers that still hold a sequence keep it alive through their shared pointer.
			Runs.clear();
		}
		Runs.emplace(std::move(Key), Sequence);
		return Sequence;
	}

	void ShapeWithFace(FFace& Face, float PixelSize, const FString& Text, FShapedGlyphSequence& Out)
	{
		SetPixelSize(Face, PixelSize);
		// Set before the empty text returns, because GetMaxCharacterHeight reads the line height
		// from an empty run.
		Out.Ascender = static_cast<float>(Face.Face->size->metrics.ascender) / 64.0f;
		Out.LineHeight = static_cast<float>(Face.Face->size->metrics.height) / 64.0f;
		if (Text.IsEmpty())
		{
			return;
		}
		hb_buffer_t* Buffer = hb_buffer_create();
		hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(Text.GetStd().data()), Text.Len(), 0, Text.Len());
		hb_buffer_guess_segment_properties(Buffer);
		hb_shape(Face.Font, Buffer, nullptr, 0);
		unsigned int Count = 0;
		const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
		const hb_glyph_position_t* Positions = hb_buffer_get_glyph_positions(Buffer, &Count);
		float PenX = 0.0f;
		for (unsigned int Index = 0; Index < Count; ++Index)
		{
			FShapedGlyphEntry Glyph;
			Glyph.GlyphIndex = Infos[Index].codepoint;
			// An offset shifts this glyph alone; only the advance moves the pen. HarfBuzz's y
			// points up, so it is negated below.
			Glyph.X = PenX + static_cast<float>(Positions[Index].x_offset) / 64.0f;
			Glyph.Y = -static_cast<float>(Positions[Index].y_offset) / 64.0f;
			Glyph.XAdvance = static_cast<float>(Positions[Index].x_advance) / 64.0f;
			PenX += Glyph.XAdvance;
			Out.Glyphs.Add(Glyph);
		}
		Out.Width = PenX;
		hb_buffer_destroy(Buffer);
	}

	static void EstimateRun(float PixelSize, const FString& Text, FShapedGlyphSequence& Out)
	{
		// At 32 pixels each UTF-16 unit advances 17.6, so "abc" is 52.8 wide. Glyph index 0 stands
		// in for every unit.
		Out.Ascender = PixelSize * 0.93f;
		Out.LineHeight = PixelSize * 1.17f;
		float PenX = 0.0f;
		for (int32 Index = 0; Index < Text.Len(); ++Index)
		{
			Out.Glyphs.Add(FShapedGlyphEntry{0, PenX, 0.0f, PixelSize * 0.55f});
			PenX += PixelSize * 0.55f;
		}
		Out.Width = PenX;
	}
};

FSlateFontMeasure& FSlateFontMeasure::Get()
{
	static FSlateFontMeasure Measure;
	return Measure;
}

FSlateFontMeasure::FSlateFontMeasure() : Impl(std::make_unique<FImpl>()) {}

FSlateFontMeasure::~FSlateFontMeasure() = default;

std::shared_ptr<const FShapedGlyphSequence> FSlateFontMeasure::ShapeText(const FString& Text, const FSlateFontInfo& Font, float FontScale)
{
	return Impl->Shape(Text, Font, FontScale);
}

// The width is that of the widest line, trailing spaces included. Empty text still counts as one
// line high.
FVector2D FSlateFontMeasure::Measure(const FString& Text, const FSlateFontInfo& Font, float FontScale)
{
	TArray<FString> Lines;
	Text.ParseIntoArray(Lines, TEXT("\n"), false);
	if (Lines.IsEmpty())
	{
		Lines.Add(FString());
	}
	float Width = 0.0f;
	for (const FString& Line : Lines)
	{
		Width = std::max(Width, ShapeText(Line, Font, FontScale)->Width);
	}
	return FVector2D(Width, GetMaxCharacterHeight(Font, FontScale) * Lines.Num());
}

float FSlateFontMeasure::GetMaxCharacterHeight(const FSlateFontInfo& Font, float FontScale)
{
	return ShapeText(FString(), Font, FontScale)->LineHeight;
}

namespace
{
// The line without the spaces that end it: a wrapped line's trailing space takes no room.
FString TrimmedEnd(const FString& Line)
{
	int32 End = Line.Len();
	while (End > 0 && Line[End - 1] == TEXT(' '))
	{
		--End;
	}
	return Line.Left(End);
}
} // namespace

TArray<FString> FSlateFontMeasure::WrapText(const FString& Text, const FSlateFontInfo& Font, float WrapWidth, float FontScale)
{
	TArray<FString> Paragraphs;
	Text.ParseIntoArray(Paragraphs, TEXT("\n"), false);
	if (Paragraphs.IsEmpty())
	{
		Paragraphs.Add(FString());
	}
	if (WrapWidth <= 0.0f)
	{
		return Paragraphs;
	}
	// Shapes the whole candidate line rather than adding up word widths, so kerning between words
	// counts.
	const auto Fits = [&](const FString& Candidate) { return ShapeText(TrimmedEnd(Candidate), Font, FontScale)->Width <= WrapWidth; };

	TArray<FString> Lines;
	for (const FString& Paragraph : Paragraphs)
	{
		FString Line;
		int32 Start = 0;
		while (Start < Paragraph.Len())
		{
			// The next word with the spaces after it.
			int32 End = Start;
			while (End < Paragraph.Len() && Paragraph[End] != TEXT(' '))
			{
				++End;
			}
			while (End < Paragraph.Len() && Paragraph[End] == TEXT(' '))
			{
				++End;
			}
			const FString Word = Paragraph.Mid(Start, End - Start);
			Start = End;
			// With room for five letters of equal width, "aa bb cc" becomes "aa bb" and "cc": the
			// space after "bb" is trimmed before measuring.
			if (Fits(Line + Word))
			{
				Line += Word;
				continue;
			}
			if (!Line.IsEmpty())
			{
				Lines.Add(TrimmedEnd(Line));
				Line.Empty();
			}
			// A word wider than the whole line is broken between characters.
			for (int32 Index = 0; Index < Word.Len(); ++Index)
			{
				FString Longer = Line;
				Longer += Word[Index];
				// A line takes at least one character even if that alone is too wide, so the loop
				// always moves on. A word that fits a line of its own passes through here
				// unbroken.
				if (!Line.IsEmpty() && !Fits(Longer))
				{
					Lines.Add(TrimmedEnd(Line));
					Line.Empty();
					Line += Word[Index];
				}
				else
				{
					Line = Longer;
				}
			}
		}
		// An empty paragraph skips the loop and adds an empty line here, which keeps blank lines.
		Lines.Add(TrimmedEnd(Line));
	}
	return Lines;
}

// Uses the same name mapping as FindFace, so the glyph indices of a shaped run match this file.
FString FSlateFontMeasure::GetFontFilePath(FName TypefaceName)
{
	return FString(FontDirectory) + FString(GetFontFileName(TypefaceName.ToString()));
}
