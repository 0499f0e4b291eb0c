#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Math/Color.h"
#include "Core/SharedPointer.h"
#include "CoreUObject/Object.h"
#include "Engine/Rendering/ShowFlags.h"
#include "Slate/Rendering/DrawElements.h"

#include "GameViewportClient.generated.h"

class SOverlay;
class SWidget;
class UGameInstance;
class UWorld;
struct FWorldContext;

// A captured viewport image: width, height and its pixels, row by row from the top, 8-bit blue, green, red, alpha.
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnScreenshotCaptured, int32, int32, const TArray<FColor>&);

// The game's view onto its world context: the renderer and the user interface draw into it. Headless processes
// have one too (it draws nothing).
UCLASS(Config = Engine, Transient)
class UGameViewportClient : public UObject
{
	GENERATED_BODY()

public:
	UGameViewportClient() = default;

	// Binds the viewport to a world context and its game instance.
	virtual void Init(FWorldContext& WorldContext, UGameInstance* OwningGameInstance, bool bCreateNewAudioDevice = true);
	// Ticks the widgets on the viewport.
	virtual void Tick(float DeltaTime);

	// The widgets drawn over the world: stacked by Z order (higher on top, equal orders in the order added).
	void AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder = 0);
	void RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent);
	void RemoveAllViewportWidgets();
	TSharedRef<SOverlay> GetViewportOverlayWidget();
	// Lays out and paints the viewport's widgets into a display list for the renderer (or a test) to read.
	void PaintViewportWidgets(FSlateWindowElementList& OutDrawElements);

	// The size in pixels the viewport's widgets are laid out in; the window sets it, headless it stays 1920 x 1080.
	void GetViewportSize(FVector2D& OutViewportSize) const { OutViewportSize = ViewportSize; }
	void SetViewportSize(const FVector2D& InViewportSize) { ViewportSize = InViewportSize; }

	// Listeners of taken screenshots (FScreenshotRequest); with one bound and r.ScreenshotDelegate set, the image is
	// theirs and no file is written.
	static FOnScreenshotCaptured& OnScreenshotCaptured() { return ScreenshotCapturedDelegate; }

	UWorld* GetWorld() const override;
	UGameInstance* GetGameInstance() const { return GameInstance; }

	// The console object of the viewport (none in this engine; the game may clear it).
	UPROPERTY(Transient)
	TObjectPtr<UObject> ViewportConsole;

	UPROPERTY(Transient)
	bool bDisableWorldRendering = false;

	// What the world's frames in this viewport draw.
	FEngineShowFlags EngineShowFlags;

	// Whether the player's keys reach this viewport: a window's focus; a headless viewport always has it.
	bool IsViewportFocused() const { return bViewportFocused; }
	void SetViewportFocused(bool bFocused) { bViewportFocused = bFocused; }

protected:
	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> GameInstance;

private:
	bool bViewportFocused = true;
	TSharedPtr<SOverlay> ViewportOverlayWidget;
	FVector2D ViewportSize = FVector2D(1920.0, 1080.0);
	double WidgetTime = 0.0;

	// The context is looked up by its handle: the engine may destroy it before this viewport goes.
	FName WorldContextHandle;

	static inline FOnScreenshotCaptured ScreenshotCapturedDelegate;
};
