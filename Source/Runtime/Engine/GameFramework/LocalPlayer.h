#pragma once

#include "Core/Optional.h"
#include "Engine/GameFramework/LocalPlayerSubsystem.h"
#include "Engine/GameFramework/Player.h"
#include "Engine/GameFramework/SubsystemCollection.h"
#include "Engine/Rendering/SceneView.h"
#include "Net/URL.h"

#include "LocalPlayer.generated.h"

class UGameInstance;
class UGameViewportClient;

// A player on this machine: the game instance keeps one per local player, and each world it plays in gives it a
// player controller through the game mode's login (SpawnPlayActor).
UCLASS(Config = Engine, Transient)
class ULocalPlayer : public UPlayer
{
	GENERATED_BODY()

public:
	ULocalPlayer();

	UPROPERTY(Transient)
	TObjectPtr<UGameViewportClient> ViewportClient;

	virtual void PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId);
	virtual void PlayerRemoved();
	// Logs the player into the world's game mode and takes the controller it gives; false with OutError when refused.
	virtual bool SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld);

	// A fresh view of this player's camera, sized as its viewport, with its final post-process settings: the one the
	// renderer draws the player's next frame with, as long as nothing moves. Unset without a player controller.
	TOptional<FSceneView> CalcSceneView(const FSceneViewFamily& ViewFamily, FVector& OutViewLocation, FRotator& OutViewRotation) const;

	int32 GetControllerId() const { return ControllerId; }
	void SetControllerId(int32 NewControllerId) { ControllerId = NewControllerId; }
	FString GetNickname() const;
	UGameInstance* GetGameInstance() const;
	UWorld* GetWorld() const override;

	// The player's subsystems exist from PlayerAdded until PlayerRemoved.
	template <typename T>
	T* GetSubsystem() const
	{
		return static_cast<T*>(SubsystemCollection.GetSubsystemInternal(T::StaticClass()));
	}

private:
	FSubsystemCollectionBase SubsystemCollection;
	int32 ControllerId = 0;
};
