// Widget brushes over an empty (black) world: rounded boxes shaped by their corner radii with their outline, image
// brushes showing their texture's PNG with the tint, stretched over their box, and textures without an image falling
// back to the flat tint.

#include "Runtime/Render/RenderTestFixture.h"

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/Texture2D.h"
#include "Engine/Rendering/ImageUtils.h"
#include "Slate/Rendering/DrawElements.h"

namespace
{
// The clip rectangle spans far more than the picture, so only the element's own box and corner
// radii decide which pixels it covers. Tint is passed apart from the brush, so a caller that wants
// the brush's own fill colour has to hand it in again.
FSlateDrawElement MakeBoxElement(const FSlateBrush& Brush, const FVector2D& Position, const FVector2D& Size, const FLinearColor& Tint)
{
	FSlateDrawElement Element;
	Element.Type = ESlateDrawElementType::Box;
	Element.Position = Position;
	Element.Size = Size;
	Element.Brush = Brush;
	Element.Tint = Tint;
	Element.ClipRect = FSlateRect(0.0f, 0.0f, 1.0e9f, 1.0e9f);
	return Element;
}
} // namespace

// Each picture holds a single element, so a pixel shows that element or the black behind it, and
// tests can tell them apart by channel values.
class FOverlayPainterTest : public FRenderWorldTest
{
protected:
	// Takes the element over; callers pass a temporary. The list lives on this stack frame and is
	// handed on by address for the one capture.
	TArray<FColor> Draw(FSlateDrawElement&& Element)
	{
		FSlateWindowElementList Interface;
		Interface.Add(std::move(Element));
		return CaptureFrame(*Renderer, World, CornerView(), &Interface);
	}
	// Pixels are stored row by row from the top left. The index is not range checked, which is why
	// the tests assert the pixel count first.
	static const FColor& At(const TArray<FColor>& Pixels, int32 X, int32 Y) { return Pixels[Y * Width + X]; }
};

TEST_F(FOverlayPainterTest, RoundedBoxesCutTheirRoundedCornersAndDrawTheirOutline)
{
	struct FCase
	{
		const char* Name;
		// Clockwise from the top left, the same order as bCornerOpen: a 20 in the third place
		// opens only the bottom right.
		FVector4 Radii;
		// Whether each corner's outermost pixel (top left, top right, bottom right, bottom left) stays background.
		bool bCornerOpen[4];
	};
	const FCase Cases[] = {
		{"all rounded", FVector4(20.0, 20.0, 20.0, 20.0), {true, true, true, true}},
		{"square", FVector4(0.0, 0.0, 0.0, 0.0), {false, false, false, false}},
		{"top left only", FVector4(20.0, 0.0, 0.0, 0.0), {true, false, false, false}},
		{"bottom right only", FVector4(0.0, 0.0, 20.0, 0.0), {false, false, true, false}},
	};
	// Fill is pure blue and outline pure red, so R and B alone tell fill, outline and background
	// apart.
	const FLinearColor Fill(0.0f, 0.0f, 1.0f, 1.0f);
	const FLinearColor Outline(1.0f, 0.0f, 0.0f, 1.0f);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const FSlateRoundedBoxBrush Brush(Fill, Case.Radii, Outline, 4.0f);
		const TArray<FColor> Pixels = Draw(MakeBoxElement(Brush, FVector2D(100.0, 50.0), FVector2D(200.0, 100.0), Fill));
		ASSERT_EQ(Pixels.Num(), Width * Height);
		// The box starts at (100, 50) and is 200 by 100, so its last column is 299 and its last
		// row 149. With a radius of 20 the corner pixel's centre lies about 27.6 from the arc's
		// centre, well outside the curve.
		const FIntPoint Corners[4] = {{100, 50}, {299, 50}, {299, 149}, {100, 149}};
		for (int32 Corner = 0; Corner < 4; ++Corner)
		{
			const FColor& Pixel = At(Pixels, Corners[Corner].X, Corners[Corner].Y);
			if (Case.bCornerOpen[Corner])
			{
				EXPECT_LT(Pixel.R + Pixel.B, 10) << "corner " << Corner << " is background";
			}
			else
			{
				EXPECT_GT(Pixel.R, 200) << "corner " << Corner << " is the outline";
			}
		}
		// The outline runs along the edge; inside it the fill shows.
		EXPECT_GT(At(Pixels, 200, 51).R, 200);
		// Row 51 is the second row of the box, within the 4 pixel outline.
		EXPECT_LT(At(Pixels, 200, 51).B, 30);
		EXPECT_GT(At(Pixels, 200, 100).B, 200);
		EXPECT_LT(At(Pixels, 200, 100).R, 30);
		// Ten pixels in from the left edge is past the outline, and half way down is clear of the
		// rounded corners.
		EXPECT_GT(At(Pixels, 110, 100).B, 200) << "the fill reaches just inside the outline";
		EXPECT_LT(At(Pixels, 99, 100).R + At(Pixels, 99, 100).B, 10) << "nothing outside the box";
	}
}

TEST_F(FOverlayPainterTest, ImageBrushesShowTheirTexturesPngTintedAndStretched)
{
	UTexture2D* Icon = LoadObject<UTexture2D>(nullptr, TEXT("/Game/Ostrel/Items/T_AlmondWater.T_AlmondWater"));
	// This asset must load too: the last case is about a texture that exists but has no image, not
	// about a null one.
	UTexture2D* Backdrop = LoadObject<UTexture2D>(nullptr, TEXT("/Game/Ostrel/UI/T_MainMenuLevel0.T_MainMenuLevel0"));
	ASSERT_NE(Icon, nullptr);
	ASSERT_NE(Backdrop, nullptr);
	// The icon's own colours, read from its file: the almond label across its middle, clear around the bottle.
	TArray<uint8> Png;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Png, *(FAssetLoader::GetContentDir() + TEXT("Ostrel/Items/T_AlmondWater.png"))));
	int32 IconWidth = 0;
	int32 IconHeight = 0;
	TArray<FColor> IconPixels;
	FString Error;
	ASSERT_TRUE(FImageUtils::PNGDecompressImage(Png, IconWidth, IconHeight, IconPixels, Error)) << Error.ToUtf8();
	// The sample places below and Scale are both based on a width of 128.
	ASSERT_EQ(IconWidth, 128);
	const FColor Label = IconPixels[75 * IconWidth + 64];
	// An opaque label keeps its own colour over the background, while the clear corner lets the
	// black through.
	ASSERT_EQ(Label.A, 255);
	ASSERT_EQ(IconPixels[2 * IconWidth + 2].A, 0);

	struct FCase
	{
		const char* Name;
		UTexture2D* Texture;
		FVector2D Size;
		FLinearColor Tint;
		// The picture's pixel at the label's place (the icon's (64, 75) scaled to the box) and at its top left corner.
		FColor Expected;
		FColor ExpectedCorner;
	};
	const FColor Black(0, 0, 0, 255);
	// The tint multiplies the stored 8-bit values, so 0.5 halves them; integer division loses at
	// most half a step, within the tolerance of 3.
	const FCase Cases[] = {
		{"as painted", Icon, FVector2D(128.0, 128.0), FLinearColor::White, Label, Black},
		{"tinted", Icon, FVector2D(128.0, 128.0), FLinearColor(0.5f, 0.5f, 0.5f, 1.0f),
			FColor(static_cast<uint8>(Label.R / 2), static_cast<uint8>(Label.G / 2), static_cast<uint8>(Label.B / 2), 255), Black},
		{"stretched to its box", Icon, FVector2D(64.0, 64.0), FLinearColor::White, Label, Black},
		{"no image: the flat tint", Backdrop, FVector2D(128.0, 128.0), FLinearColor(0.0f, 1.0f, 0.0f, 1.0f), FColor(0, 255, 0, 255),
			FColor(0, 255, 0, 255)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FSlateImageBrush Brush(FName(TEXT("Icon")), Case.Size);
		Brush.SetResourceObject(Case.Texture);
		const FVector2D Position(40.0, 40.0);
		const TArray<FColor> Pixels = Draw(MakeBoxElement(Brush, Position, Case.Size, Case.Tint));
		ASSERT_EQ(Pixels.Num(), Width * Height);
		// At half size Scale is 0.5, so the label is read at 40 + 32.25 and 40 + 37.75, pixel (72,
		// 77). The added half aims at the middle of the icon's pixel.
		const double Scale = Case.Size.X / 128.0;
		const FColor& Shown = At(Pixels, static_cast<int32>(Position.X + 64.5 * Scale), static_cast<int32>(Position.Y + 75.5 * Scale));
		EXPECT_NEAR(Shown.R, Case.Expected.R, 3);
		EXPECT_NEAR(Shown.G, Case.Expected.G, 3);
		EXPECT_NEAR(Shown.B, Case.Expected.B, 3);
		const FColor& Corner = At(Pixels, static_cast<int32>(Position.X) + 1, static_cast<int32>(Position.Y) + 1);
		// Green alone separates the two outcomes here: 0 for the clear corner, 255 for the flat
		// tint.
		EXPECT_NEAR(Corner.G, Case.ExpectedCorner.G, 3);
	}
}

TEST(ImageUtilsTest, PngsDecodeToThePixelsEncodedAndBrokenOnesSayWhy)
{
	TArray<FColor> Pixels;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		// Alpha runs from 0 to 250, so the first pixel is fully clear yet must come back with its
		// green of 255. No channel overflows: the largest index gives 200, 55 and 250.
		Pixels.Add(FColor(static_cast<uint8>(Index * 40), static_cast<uint8>(255 - Index * 40), 7, static_cast<uint8>(Index * 50)));
	}
	TArray<uint8> Png;
	ASSERT_TRUE(FImageUtils::PNGCompressImageArray(3, 2, Pixels, Png));
	int32 Width = 0;
	int32 Height = 0;
	TArray<FColor> Decoded;
	FString Error;
	ASSERT_TRUE(FImageUtils::PNGDecompressImage(Png, Width, Height, Decoded, Error)) << Error.ToUtf8();
	EXPECT_EQ(Width, 3);
	EXPECT_EQ(Height, 2);
	ASSERT_EQ(Decoded.Num(), 6);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		// PNG is lossless, so the match is exact.
		EXPECT_EQ(Decoded[Index], Pixels[Index]) << Index;
	}
	TArray<uint8> Cut = Png;
	// Half the file still begins with a valid PNG signature, so this one fails further in, while
	// the other fails at its first bytes.
	Cut.SetNum(Png.Num() / 2);
	TArray<uint8> NotPng;
	NotPng.Add('G');
	NotPng.Add('I');
	NotPng.Add('F');
	for (const TArray<uint8>* Broken : {&Cut, &NotPng})
	{
		// Emptied before each attempt, so the message found afterwards comes from this call.
		Error.Empty();
		EXPECT_FALSE(FImageUtils::PNGDecompressImage(*Broken, Width, Height, Decoded, Error));
		EXPECT_FALSE(Error.IsEmpty());
		// On the first pass Decoded still holds the six good pixels, so a failed decode has to
		// clear them.
		EXPECT_TRUE(Decoded.IsEmpty());
	}
}
