// A full-size headless picture of the main menu as a player first sees it: the hub scene through the menu camera
// with the menu's panels over it. Checked by the colours of its regions, and kept as LevelScreenshots/MainMenu.png
// beside the tests for a person to look at.

#include "CoreUObject/AssetLoader.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/ScreenshotRequest.h"
#include "Engine/World/World.h"
#include "Engine/World/WorldContext.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/UI/OstrelMainMenuMode.h"
#include "Render/ViewportRenderer.h"
#include "Slate/Application/SlateApplication.h"
#include "Support/ScreenshotCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// Renders the menu map once at full size, without a window, and judges the picture by the mean
// colours of a few regions. The setup runs in the order the game needs: renderer and content
// folder, world and controller, then the mode's BeginPlay and one camera update. Only after that
// are the camera's view and the painted interface taken and drawn together into one frame. The
// size below serves the viewport, the view and the region measurements alike, so the three cannot
// drift apart.
constexpr int32 Width = 1920;
constexpr int32 Height = 1080;

// The bounds are fractions of the picture, not pixels: X from 0.10 to 0.30 covers columns 192 to
// 576 of 1920.
FRegionColor Mean(const TArray<FColor>& Pixels, double X0, double Y0, double X1, double Y1)
{
	return MeanRegionColor(Pixels, Width, Height, X0, Y0, X1, Y1);
}

TEST(OstrelMainMenuScreenshotTest, TheMenuPanelsStandOverTheLitHubScene)
{
	std::unique_ptr<FViewportRenderer> Renderer = FViewportRenderer::CreateHeadless(FIntPoint(Width, Height));
	ASSERT_NE(Renderer, nullptr) << "no headless OpenGL 4.5 context";
	// Points the loader at the project's own content before anything is spawned, whatever folder
	// the test runs in. The last line of the test lifts it again.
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
	// BeginPlay only chose the scene as view target; this update moves the camera there, and the
	// view below copies its place, rotation and angle.
	Controller->PlayerCameraManager->UpdateCamera(0.0f);

	FSceneView View;
	View.Size = FIntPoint(Width, Height);
	View.Location = Controller->PlayerCameraManager->GetCameraLocation();
	View.Rotation = Controller->PlayerCameraManager->GetCameraRotation();
	View.FOVDegrees = Controller->PlayerCameraManager->GetFOVAngle();
	FSlateWindowElementList Interface;
	// Set before painting, so that the menu is laid out for the very size of the picture.
	Viewport->SetViewportSize(FVector2D(Width, Height));
	Viewport->PaintViewportWidgets(Interface);
	const TArray<FColor> Pixels = CaptureFrame(*Renderer, World, View, &Interface);
	ASSERT_EQ(Pixels.Num(), Width * Height);
	SaveScreenshotPng(Pixels, Width, Height, TEXT("LevelScreenshots/MainMenu.png"));

	const FRegionColor Whole = Mean(Pixels, 0.0, 0.0, 1.0, 1.0);
	// A patch of the menu's panel on the left, compared with a patch of open scene to its right.
	const FRegionColor Panel = Mean(Pixels, 0.10, 0.15, 0.30, 0.70);
	const FRegionColor Scene = Mean(Pixels, 0.40, 0.20, 0.90, 0.70);
	EXPECT_GT(Whole.Luma(), 25.0) << "not black";
	EXPECT_GT(Scene.Luma(), Panel.Luma() + 10.0) << "the dark menu panel over the lit hall";
	EXPECT_GT(Scene.R, Scene.B) << "the hall's warm light";

	// The focus and the content folder are shared by the whole process, so they are put back for
	// the tests that run after this one.
	FScreenshotRequest::Reset();
	FSlateApplication::Get().ClearKeyboardFocus();
	Viewport->RemoveAllViewportWidgets();
	World->DestroyWorld(false);
	FAssetLoader::SetContentDirOverride(FString());
}
} // namespace
