#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntPoint.h"
#include "Core/Math/Vector2D.h"
#include "CoreUObject/Object.h"

#include "GameViewportClient.generated.h"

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
	virtual void Tick(float DeltaTime) {}

	UWorld* GetWorld() const override;
	UGameInstance* GetGameInstance() const { return GameInstance; }

	// The size of the image the viewport is drawn into, in pixels; zero until something draws it.
	void GetViewportSize(FVector2D& OutViewportSize) const { OutViewportSize = FVector2D(ViewportSize.X, ViewportSize.Y); }
	FIntPoint GetViewportSizeXY() const { return ViewportSize; }
	void SetViewportSize(const FIntPoint& InViewportSize) { ViewportSize = InViewportSize; }

	// Listeners of taken screenshots (FScreenshotRequest); with one bound and r.ScreenshotDelegate set, the image is
	// theirs and no file is written.
	static FOnScreenshotCaptured& OnScreenshotCaptured() { return ScreenshotCapturedDelegate; }

	// The console object of the viewport (none in this engine; the game may clear it).
	UPROPERTY(Transient)
	TObjectPtr<UObject> ViewportConsole;

	UPROPERTY(Transient)
	bool bDisableWorldRendering = false;

protected:
	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> GameInstance;

private:
	// The context is looked up by its handle: the engine may destroy it before this viewport goes.
	FName WorldContextHandle;
	FIntPoint ViewportSize = FIntPoint(0, 0);

	static inline FOnScreenshotCaptured ScreenshotCapturedDelegate;
};
