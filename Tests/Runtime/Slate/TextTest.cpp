// Text is measured from the real DejaVu glyphs, wraps by words at the width it is given and paints one text run
// per line.

#include "Runtime/Slate/SlateTestSupport.h"

#include "Slate/Fonts/FontMeasure.h"
#include "Slate/Widgets/SBox.h"
#include "Slate/Widgets/SOverlay.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
const FSlateFontInfo Regular24(FName(TEXT("Regular")), 24.0f);
const FString Sentence(TEXT("Stay out of the rooms"));

TEST(SlateText, MeasuresTheFontsRealGlyphs)
{
	FSlateFontMeasure& Measure = FSlateFontMeasure::Get();
	// Both strings have ten characters, so the difference in width comes from the glyphs alone.
	// Equal advances would make the two widths the same.
	const double Narrow = Measure.Measure(TEXT("iiiiiiiiii"), Regular24).X;
	const double Wide = Measure.Measure(TEXT("WWWWWWWWWW"), Regular24).X;
	EXPECT_GT(Wide, Narrow * 2.5) << "a proportional face: W is far wider than i";
	EXPECT_GT(Measure.Measure(Sentence, FSlateFontInfo(FName(TEXT("Bold")), 24.0f)).X, Measure.Measure(Sentence, Regular24).X)
		<< "bold glyphs are wider";
	// The tolerance is 5% of the single width, so small deviations from exact doubling are
	// accepted.
	EXPECT_NEAR(Measure.Measure(Sentence, FSlateFontInfo(FName(TEXT("Regular")), 48.0f)).X, 2.0 * Measure.Measure(Sentence, Regular24).X,
		0.05 * Measure.Measure(Sentence, Regular24).X)
		<< "twice the size, twice the width";
	// 24 points at 96 pixels per inch is a 32 pixel em; DejaVu's line is about 1.16 em.
	EXPECT_NEAR(Measure.GetMaxCharacterHeight(Regular24), 37.25, 1.5);
	// A line break in the text counts without any wrap width being given: two lines, twice the
	// line height.
	EXPECT_NEAR(Measure.Measure(TEXT("a\nb"), Regular24).Y, 2.0 * Measure.GetMaxCharacterHeight(Regular24), 1e-3);
}

TEST(SlateText, ShapedRunsCarryTheirGlyphs)
{
	const auto Run = FSlateFontMeasure::Get().ShapeText(TEXT("AVA"), Regular24);
	ASSERT_EQ(Run->Glyphs.Num(), 3);
	// Index 0 is the font's missing-glyph entry, so a non-zero index shows that the letter was
	// really found.
	EXPECT_NE(Run->Glyphs[0].GlyphIndex, 0u) << "the face has a glyph for A";
	EXPECT_EQ(Run->Glyphs[0].GlyphIndex, Run->Glyphs[2].GlyphIndex);
	float Advances = 0.0f;
	for (const FShapedGlyphEntry& Glyph : Run->Glyphs)
	{
		Advances += Glyph.XAdvance;
	}
	// The width has to be the sum of the advances, so any spacing adjustment between A and V must
	// already be contained in them.
	EXPECT_FLOAT_EQ(Run->Width, Advances);
}

TEST(SlateText, ALineThatFitsAt400WrapsAt200)
{
	const double Width = FSlateFontMeasure::Get().Measure(Sentence, Regular24).X;
	// The two bounds are what the test stands on: the sentence must be too long for 200 and fit in
	// 400. With another font or size the test stops here instead of checking a wrap that never
	// happens.
	ASSERT_GT(Width, 200.0);
	ASSERT_LT(Width, 400.0);
	const float LineHeight = FSlateFontMeasure::Get().GetMaxCharacterHeight(Regular24);

	float WrapAt = 400.0f;
	const TSharedRef<STextBlock> Text =
		SNew(STextBlock).Text(FText::FromString(Sentence)).Font(Regular24).WrapTextAt_Lambda([&WrapAt]() { return WrapAt; });
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[Text];

	FSlateWindowElementList Elements = PaintTree(Root, FVector2D(1000, 1000));
	EXPECT_NEAR(Text->GetDesiredSize().X, Width, 1e-3);
	EXPECT_NEAR(Text->GetDesiredSize().Y, LineHeight, 1e-3);
	ASSERT_EQ(Elements.FindTexts(Sentence).Num(), 1);

	WrapAt = 200.0f;
	Elements = PaintTree(Root, FVector2D(1000, 1000));
	// The argument gives no width to wrap at, so the two or more lines must come from the bound
	// WrapTextAt, which now yields 200.
	const TArray<FString> Lines = Text->ComputeLines(0.0f);
	ASSERT_GE(Lines.Num(), 2);
	EXPECT_NEAR(Text->GetDesiredSize().Y, LineHeight * Lines.Num(), 1e-3);
	EXPECT_LE(Text->GetDesiredSize().X, 200.0);
	FString Joined;
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		EXPECT_LE(FSlateFontMeasure::Get().Measure(Lines[Index], Regular24).X, 200.0) << Lines[Index].ToUtf8();
		// The space at a break belongs to neither line, so putting one back between lines must
		// restore the sentence exactly. A word split in two would gain a space and fail the
		// comparison.
		Joined += (Index > 0 ? TEXT(" ") : TEXT("")) + Lines[Index];
		// Also guards the [0] on the next line, which needs at least one match.
		ASSERT_EQ(Elements.FindTexts(Lines[Index]).Num(), 1) << "one text run per line";
		EXPECT_NEAR(Elements.FindTexts(Lines[Index])[0]->Position.Y, LineHeight * Index, 1e-3);
	}
	EXPECT_TRUE(Joined.Equals(Sentence, ESearchCase::CaseSensitive)) << "lines break between words";
}

TEST(SlateText, AutoWrapFollowsTheWidthGiven)
{
	const TSharedRef<STextBlock> Text = SNew(STextBlock).Text(FText::FromString(Sentence)).Font(Regular24).AutoWrapText(true);
	const TSharedRef<SWidget> Root = SNew(SOverlay) + SOverlay::Slot().HAlign(HAlign_Left).VAlign(VAlign_Top)[SNew(SBox).WidthOverride(150.0f)[Text]];
	FSlateWindowElementList Elements = PaintTree(Root, FVector2D(1000, 1000));
	// The first layout learns the width; the next one measures with it.
	Elements = PaintTree(Root, FVector2D(1000, 1000));
	// The width passed here must equal the box's override of 150, or the lines counted would not
	// be those behind the desired height checked below.
	EXPECT_GE(Text->ComputeLines(150.0f).Num(), 2);
	EXPECT_NEAR(Text->GetDesiredSize().Y, FSlateFontMeasure::Get().GetMaxCharacterHeight(Regular24) * Text->ComputeLines(150.0f).Num(), 1e-3);
}

TEST(SlateText, AWordWiderThanTheLineBreaksInside)
{
	// The word has no space to break at, so wrapping by words alone would return a single line
	// wider than 100.
	const TArray<FString> Lines = FSlateFontMeasure::Get().WrapText(TEXT("Unbreakablecorridor"), Regular24, 100.0f);
	ASSERT_GE(Lines.Num(), 2);
	for (const FString& Line : Lines)
	{
		EXPECT_LE(FSlateFontMeasure::Get().Measure(Line, Regular24).X, 100.0);
	}
}

TEST(SlateText, PaintedTextCarriesFontSizeAndColour)
{
	// Painted as the root, without an overlay slot around it, so the box spans the whole 400 px
	// window and the text's centre is expected at 200.
	const TSharedRef<SWidget> Root = SNew(SBox)[SNew(STextBlock)
													.Text(FText::FromString(TEXT("Level 0")))
													.Font(FSlateFontInfo(FName(TEXT("Bold")), 28.0f))
													.ColorAndOpacity(FLinearColor(1.0f, 0.5f, 0.25f, 0.75f))
													.Justification(ETextJustify::Center)];
	const FSlateWindowElementList Elements = PaintTree(Root, FVector2D(400, 100));
	const TArray<const FSlateDrawElement*> Found = Elements.FindTexts(TEXT("Level 0"));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Found[0]->Font.TypefaceFontName, FName(TEXT("Bold")));
	EXPECT_FLOAT_EQ(Found[0]->Font.Size, 28.0f);
	EXPECT_EQ(Found[0]->Tint, FLinearColor(1.0f, 0.5f, 0.25f, 0.75f));
	EXPECT_NEAR(Found[0]->Position.X + Found[0]->Size.X / 2.0, 200.0, 0.5) << "centred in its width";
}
} // namespace

TEST(SlateToolTip, ABoundToolTipFollowsItsSourceAndNoneIsEmpty)
{
	FString Name = TEXT("Ann");
	const TSharedRef<STextBlock> Account =
		SNew(STextBlock).Text(FText::FromString(TEXT("ACCOUNT"))).ToolTipText(TAttribute<FText>::CreateLambda([&Name] { return FText::FromString(Name); }));
	EXPECT_EQ(Account->GetToolTipText().ToString(), TEXT("Ann"));
	Name = TEXT("Bea");
	EXPECT_EQ(Account->GetToolTipText().ToString(), TEXT("Bea"));
	const TSharedRef<STextBlock> Plain = SNew(STextBlock);
	EXPECT_TRUE(Plain->GetToolTipText().IsEmpty());
}
