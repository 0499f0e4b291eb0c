/*
 * Checks how a screenshot request ends as pixels for a listener or as a PNG file. A test files a
 * request and the next RenderFrame serves it: a registered listener gets the pixels while
 * r.ScreenshotDelegate is 1, otherwise the image is written to the requested path. The fixture
 * clears a scratch folder around a test and resets the variable, but a test that adds a listener
 * has to remove it itself.
 */
#include "Runtime/Render/RenderTestFixture.h"

#include "Core/ConsoleManager.h"
#include "Core/Crc.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Slate/Rendering/DrawElements.h"

#include <stb_image.h>

#include <filesystem>

#include <unistd.h>

namespace
{
// The PNG's pixels as blue, green, red, alpha, decoded by an independent reader.
TArray<FColor> DecodePng(const std::filesystem::path& File, int32& OutWidth, int32& OutHeight)
{
	TArray<FColor> Pixels;
	int Channels = 0;
	// The final 4 makes stb_image return four bytes per pixel whatever the file stores, which the
	// stride in the loop relies on; Channels only receives the file's own count.
	stbi_uc* Data = stbi_load(File.string().c_str(), &OutWidth, &OutHeight, &Channels, 4);
	if (!Data)
	{
		// A missing or unreadable file gives an empty array, which cannot match the captured pixel
		// count.
		return Pixels;
	}
	for (int32 Index = 0; Index < OutWidth * OutHeight; ++Index)
	{
		const stbi_uc* Pixel = Data + Index * 4;
		Pixels.Add(FColor(Pixel[0], Pixel[1], Pixel[2], Pixel[3]));
	}
	stbi_image_free(Data);
	return Pixels;
}

// Adds a scratch folder to the render world fixture, with paths into it for the requests.
class FScreenshotTest : public FRenderWorldTest
{
protected:
	void SetUp() override
	{
		// A fatal failure in the base returns from the base only, so Folder is still set below and
		// TearDown has a valid path to remove.
		FRenderWorldTest::SetUp();
		// One folder per process: CTest runs these tests side by side, and the suffix rule reads what a folder holds.
		Folder = std::filesystem::temp_directory_path() / ("render-screenshots-" + std::to_string(::getpid()));
		// Clears what an earlier test in this process left. The folder is not created here, so the
		// tests rely on the screenshot write to make it.
		std::filesystem::remove_all(Folder);
	}
	void TearDown() override
	{
		std::filesystem::remove_all(Folder);
		// The variable is shared by the whole process, so it goes back to 1 even when a test
		// stopped while it was 0.
		IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenshotDelegate"))->Set(TEXT("1"));
		FRenderWorldTest::TearDown();
	}
	FString PathOf(const char* Name) const { return FString((Folder / Name).string().c_str()); }

	std::filesystem::path Folder;
};
} // namespace

TEST_F(FScreenshotTest, WrittenPngHoldsTheCapturedPixels)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	// The same frame twice: once handed to a listener, once (with nobody listening) written to the file.
	const TArray<FColor> Captured = Capture(CornerView());
	// The name has no extension; the file is expected as room.png.
	FScreenshotRequest::RequestScreenshot(PathOf("room"), false, false);
	Renderer->RenderFrame(World, CornerView());
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	int32 PngWidth = 0;
	int32 PngHeight = 0;
	const TArray<FColor> Written = DecodePng(Folder / "room.png", PngWidth, PngHeight);
	ASSERT_EQ(PngWidth, Width);
	ASSERT_EQ(PngHeight, Height);
	ASSERT_EQ(Written.Num(), Captured.Num());
	// Exact equality can be asked for because PNG is lossless and both frames show the same
	// unchanged world from the same view.
	EXPECT_TRUE(Written == Captured) << "the PNG holds exactly the captured pixels";
	EXPECT_NE(FCrc::MemCrc32(Written.GetData(), Written.Num() * 4), 0u);
}

TEST_F(FScreenshotTest, SuffixedNamesNeverOverwrite)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	for (int32 Shot = 0; Shot < 2; ++Shot)
	{
		// The last argument asks for a number before the extension. The first shot finds no
		// earlier file and becomes shot_00000.png; the second finds that one and becomes
		// shot_00001.png.
		FScreenshotRequest::RequestScreenshot(PathOf("shot.png"), true, true);
		Renderer->RenderFrame(World, CornerView());
	}
	EXPECT_TRUE(std::filesystem::exists(Folder / "shot_00000.png"));
	EXPECT_TRUE(std::filesystem::exists(Folder / "shot_00001.png"));
}

TEST_F(FScreenshotTest, ListenersGetThePixelsOnlyWhileTheConsoleVariableIsSet)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	int32 Deliveries = 0;
	FString SeenName;
	// The lambda refers to this test's locals while the event outlives the test, so the handle has
	// to be removed before the test ends.
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda([&](int32, int32, const TArray<FColor>&) {
		++Deliveries;
		// Read during the delivery, while the request being served still has its name.
		SeenName = FScreenshotRequest::GetFilename();
	});
	FScreenshotRequest::RequestScreenshot(PathOf("mine"), false, false);
	Renderer->RenderFrame(World, CornerView());
	EXPECT_EQ(Deliveries, 1);
	EXPECT_EQ(SeenName, PathOf("mine.png")) << "the listener can tell the image is the one it asked for";
	EXPECT_FALSE(std::filesystem::exists(Folder / "mine.png")) << "the listener's image is not written by the engine";

	// The listener stays registered, so only the variable decides here: the count stays at 1 and
	// the file appears instead.
	IConsoleManager::Get().FindConsoleVariable(TEXT("r.ScreenshotDelegate"))->Set(TEXT("0"));
	FScreenshotRequest::RequestScreenshot(PathOf("saved"), false, false);
	Renderer->RenderFrame(World, CornerView());
	EXPECT_EQ(Deliveries, 1);
	EXPECT_TRUE(std::filesystem::exists(Folder / "saved.png"));
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);

	Renderer->RenderFrame(World, CornerView());
	EXPECT_EQ(Deliveries, 1) << "no request, no screenshot";
}

TEST_F(FScreenshotTest, TheInterfaceIsInTheScreenshotOnlyWhenAskedFor)
{
	ASSERT_TRUE(Rooms.Build(World, 1));
	// The widget toolkit's display list: a green panel across the top, clipped to the left half, and a line of white
	// text on a black bar at the bottom.
	FSlateWindowElementList Interface;
	Interface.Reset(FSlateRect(0.0f, 0.0f, Width, Height));
	const FGeometry Root = FGeometry::MakeRoot(FVector2D(Width, Height));
	FSlateBrush Brush;
	// The clip is 240 pixels wide while the box below is laid out across all 480, so only clipping
	// can keep green out of the right half.
	Interface.PushClip(FSlateRect(0.0f, 0.0f, Width / 2.0f, Height));
	FSlateDrawElement::MakeBox(Interface, 0, Root.MakeChild(FVector2D(0.0, 0.0), FVector2D(Width, Height * 0.25)), &Brush,
		FLinearColor(0.0f, 1.0f, 0.0f, 1.0f));
	// Popped before the bar is added, so that the bar spans the full width.
	Interface.PopClip();
	const FGeometry Bar = Root.MakeChild(FVector2D(0.0, Height * 0.75), FVector2D(Width, Height * 0.25));
	FSlateDrawElement::MakeBox(Interface, 1, Bar, &Brush, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
	// Layer 2 puts the text over the bar on layer 1. It starts 10 pixels in, while the margin
	// measured below ends at 0.015 x 480 = 7.2 pixels, so that strip holds bar only.
	FSlateDrawElement::MakeText(Interface, 2, Bar.MakeChild(FVector2D(10.0, 10.0), FVector2D(Width - 20.0, 40.0)), TEXT("OSTREL GROVE"),
		FSlateFontInfo(TEXT("Bold"), 24.0f), FLinearColor::White);

	TArray<FColor> Pixels;
	// One listener serves both requests below; the second capture replaces the first in Pixels.
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
		[&Pixels](int32, int32, const TArray<FColor>& Captured) { Pixels = Captured; });
	FScreenshotRequest::RequestScreenshot(PathOf("ui"), true, false);
	Renderer->RenderFrame(World, CornerView(), &Interface);
	const FRegionColor Panel = Region(Pixels, 0.0, 0.0, 0.5, 0.25);
	const FRegionColor Clipped = Region(Pixels, 0.5, 0.0, 1.0, 0.25);
	EXPECT_GT(Panel.G, 250.0);
	EXPECT_LT(Panel.R, 5.0);
	EXPECT_LT(Clipped.G, 250.0) << "the clip rectangle keeps the panel out of the right half";
	// The text: some white glyph pixels on the black bar, right of its left margin only.
	const FRegionColor Text = Region(Pixels, 0.02, 0.78, 0.6, 0.92);
	const FRegionColor Margin = Region(Pixels, 0.0, 0.78, 0.015, 0.92);
	EXPECT_GT(Text.Luma(), 15.0);
	EXPECT_LT(Text.Luma(), 200.0) << "glyphs, not a filled box";
	EXPECT_LT(Margin.Luma(), 1.0);

	// The same display list is passed again and only the second argument changes, so a missing
	// panel and bar come from the request, not from an empty interface.
	FScreenshotRequest::RequestScreenshot(PathOf("noui"), false, false);
	Renderer->RenderFrame(World, CornerView(), &Interface);
	EXPECT_LT(Region(Pixels, 0.0, 0.0, 0.5, 0.25).G, 250.0);
	EXPECT_GT(Region(Pixels, 0.0, 0.78, 0.015, 0.92).Luma(), 1.0) << "the world where the bar was";
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
}
