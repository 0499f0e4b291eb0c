#include "Runtime/Render/RenderTestFixture.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBox.h"

// The game viewport's widgets are painted over its world, laid out at the size the renderer draws.
TEST_F(FRenderWorldTest, GameViewportWidgetsAreDrawnAtTheDrawnSize)
{
	UGameViewportClient* Viewport = NewObject<UGameViewportClient>();
	FSlateBrush Brush;
	Viewport->AddViewportWidgetContent(SNew(SBorder).HAlign(HAlign_Right).VAlign(VAlign_Bottom).Padding(0.0f).BorderBackgroundColor(FLinearColor::Transparent)
			[SNew(SBox).WidthOverride(100.0f).HeightOverride(50.0f)
					[SNew(SBorder).BorderImage(&Brush).BorderBackgroundColor(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f))]]);
	TArray<FColor> Pixels;
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
		[&Pixels](int32, int32, const TArray<FColor>& Captured) { Pixels = Captured; });
	FScreenshotRequest::RequestScreenshot(TEXT("viewport"), true, false);
	Renderer->RenderViewport(*Viewport);
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);

	FVector2D Size;
	Viewport->GetViewportSize(Size);
	EXPECT_EQ(Size, FVector2D(Width, Height));
	ASSERT_EQ(Pixels.Num(), Width * Height);
	// A red box of 100 x 50 in the bottom right corner; the rest is the (empty, black) world.
	const FColor& Corner = Pixels[(Height - 10) * Width + (Width - 10)];
	EXPECT_GT(Corner.R, 250);
	EXPECT_LT(Corner.G, 5);
	EXPECT_LT(Pixels[(Height - 60) * Width + (Width - 10)].R, 5) << "above the box";
	EXPECT_LT(Pixels[(Height - 10) * Width + (Width - 110)].R, 5) << "left of the box";
	Viewport->RemoveAllViewportWidgets();
}
