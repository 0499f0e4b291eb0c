// A full-size headless picture of the main menu as a player first sees it: the hub scene through the menu camera
// with the menu's panels over it. Checked by the colours of its regions, and kept as LevelScreenshots/MainMenu.png
// beside the tests for a person to look at.

#include "Core/FileHelper.h"
#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelMainMenuMode.h"
#include "Render/ImageUtils.h"
#include "Render/ViewportRenderer.h"
#include "Slate/Application/SlateApplication.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;

struct FMean
{
	double R = 0.0;
	double G = 0.0;
	double B = 0.0;
	double Luma() const { return 0.2126 * R + 0.7152 * G + 0.0722 * B; }
};

FMean Mean(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	FMean Result;
	int64 Count = 0;
	for (int32 Y = static_cast<int32>(Y0 * Height); Y < static_cast<int32>(Y1 * Height); ++Y)
	{
		for (int32 X = static_cast<int32>(X0 * Width); X < static_cast<int32>(X1 * Width); ++X)
		{
			const FColor& Pixel = Pixels[Y * Width + X];
			Result.R += Pixel.R;
			Result.G += Pixel.G;
			Result.B += Pixel.B;
			++Count;
		}
	}
	Result.R /= static_cast<double>(Count);
	Result.G /= static_cast<double>(Count);
	Result.B /= static_cast<double>(Count);
	return Result;
}

TEST(OstrelMainMenuScreenshotTest, TheMenuPanelsStandOverTheLitHubScene)
{
	std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height));
	ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
	FAssetLoader::SetContentDirOverride(FString((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string().c_str()));

	FWorldContext Context;
	UGameViewportClient* Viewport = NewObject<UGameViewportClient>();
	Context.GameViewport = Viewport;
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	GameInstance->InitializeWithContext(Context);
	GameInstance->LoginApiBaseURL.Empty();
	UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
	World->SetGameInstance(GameInstance);
	World->InitializeActorsForPlay(FURL());
	APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
	World->AddController(Controller);
	Controller->SpawnPlayerCameraManager();
	AOstrelMainMenuMode* Mode = World->SpawnActor<AOstrelMainMenuMode>();
	Mode->DispatchBeginPlay();
	ASSERT_NE(Mode->MainMenuWidget, nullptr);
	Controller->PlayerCameraManager->UpdateCamera(0.0f);

	FSceneView View;
	View.Size = FIntPoint(Width, Height);
	View.Location = Controller->PlayerCameraManager->GetCameraLocation();
	View.Rotation = Controller->PlayerCameraManager->GetCameraRotation();
	View.FOVDegrees = Controller->PlayerCameraManager->GetFOVAngle();
	FSlateWindowElementList Interface;
	Viewport->SetViewportSize(FVector2D(Width, Height));
	Viewport->PaintViewportWidgets(Interface);
	TArray<FColor> Pixels;
	const FDelegateHandle Handle = UGameViewportClient::OnScreenshotCaptured().AddLambda(
		[&Pixels](int32, int32, const TArray<FColor>& Captured) { Pixels = Captured; });
	FScreenshotRequest::RequestScreenshot(TEXT("menu"), true, false);
	Renderer->RenderFrame(World, View, &Interface);
	UGameViewportClient::OnScreenshotCaptured().Remove(Handle);
	ASSERT_EQ(Pixels.Num(), Width * Height);

	TArray<uint8> Png;
	std::filesystem::create_directories("LevelScreenshots");
	if (FImageUtils::PNGCompressImageArray(Width, Height, Pixels, Png))
	{
		FFileHelper::SaveArrayToFile(Png, TEXT("LevelScreenshots/MainMenu.png"));
	}

	const FMean Whole = Mean(Pixels, 0.0, 0.0, 1.0, 1.0);
	const FMean Panel = Mean(Pixels, 0.10, 0.15, 0.30, 0.70);
	const FMean Scene = Mean(Pixels, 0.40, 0.20, 0.90, 0.70);
	EXPECT_GT(Whole.Luma(), 25.0) << "not black";
	EXPECT_GT(Scene.Luma(), Panel.Luma() + 10.0) << "the dark menu panel over the lit hall";
	EXPECT_GT(Scene.R, Scene.B) << "the hall's warm light";

	FScreenshotRequest::Reset();
	FSlateApplication::Get().ClearKeyboardFocus();
	Viewport->RemoveAllViewportWidgets();
	World->DestroyWorld(false);
	FAssetLoader::SetContentDirOverride(FString());
}
} // namespace
