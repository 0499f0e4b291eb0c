#pragma once

#include "CoreUObject/Object.h"

#include "GameViewportClient.generated.h"

class UGameInstance;
class UWorld;
struct FWorldContext;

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

	// The console object of the viewport (none in this engine; the game may clear it).
	UPROPERTY(Transient)
	TObjectPtr<UObject> ViewportConsole;

	UPROPERTY(Transient)
	bool bDisableWorldRendering = false;

	// Whether the player's keys reach this viewport: a window's focus; a headless viewport always has it.
	bool IsViewportFocused() const { return bViewportFocused; }
	void SetViewportFocused(bool bFocused) { bViewportFocused = bFocused; }

protected:
	UPROPERTY(Transient)
	TObjectPtr<UGameInstance> GameInstance;

private:
	bool bViewportFocused = true;
	// The context is looked up by its handle: the engine may destroy it before this viewport goes.
	FName WorldContextHandle;
};
