#include "Runtime/Render/RenderTestFixture.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/World/World.h"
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

// The camera's fade covers the world in proportion to its amount; the camera manager runs it from one alpha to the
// other and ends it unless it is held.
TEST_F(FRenderWorldTest, TheCameraFadeCoversTheWorldAsTheCameraRunsIt)
{
	ASSERT_TRUE(Rooms.Build(World, 2));
	const FSceneView Clear = CornerView();
	const double Lit = Region(Capture(Clear), 0.0, 0.0, 1.0, 1.0).Luma();
	ASSERT_GT(Lit, 20.0) << "the room is lit";
	FSceneView Half = Clear;
	Half.FadeAmount = 0.5f;
	const double HalfFaded = Region(Capture(Half), 0.0, 0.0, 1.0, 1.0).Luma();
	EXPECT_GT(HalfFaded, Lit * 0.3);
	EXPECT_LT(HalfFaded, Lit * 0.7);
	FSceneView Full = Clear;
	Full.FadeAmount = 1.0f;
	EXPECT_LT(Region(Capture(Full), 0.0, 0.0, 1.0, 1.0).Luma(), 1.0) << "all black";

	APlayerCameraManager* Camera = World->SpawnActor<APlayerCameraManager>();
	ASSERT_NE(Camera, nullptr);
	Camera->StartCameraFade(1.0f, 0.0f, 0.65f, FLinearColor::Black);
	EXPECT_FLOAT_EQ(Camera->FadeAmount, 1.0f) << "black at the start";
	Camera->Tick(0.325f);
	EXPECT_NEAR(Camera->FadeAmount, 0.5f, 1e-4) << "half way";
	Camera->Tick(0.4f);
	EXPECT_FALSE(Camera->bEnableFading) << "a fade that is not held ends";
	EXPECT_EQ(Camera->FadeAmount, 0.0f);
	// A held fade stays at its end until stopped.
	Camera->StartCameraFade(0.0f, 1.0f, 0.0f, FLinearColor::Black, false, true);
	Camera->Tick(1.0f);
	EXPECT_FLOAT_EQ(Camera->FadeAmount, 1.0f);
	Camera->StopCameraFade();
	EXPECT_EQ(Camera->FadeAmount, 0.0f);
}
