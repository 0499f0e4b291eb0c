/*
 * Represents a player from joining a viewport to logging in to a world. PlayerAdded stores the
 * viewport and controller id before starting the subsystems, and PlayerRemoved stops them before
 * clearing the controller and viewport. In between, SpawnPlayActor has the game mode check the
 * player, create a controller and complete the login, and CalcSceneView builds the view from that
 * controller.
 */
#include "Engine/GameFramework/LocalPlayer.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

ULocalPlayer::ULocalPlayer() : SubsystemCollection(ULocalPlayerSubsystem::StaticClass())
{
}

void ULocalPlayer::PlayerAdded(UGameViewportClient* InViewportClient, int32 InControllerId)
{
	ViewportClient = InViewportClient;
	ControllerId = InControllerId;
	SubsystemCollection.Initialize(this);
}

TOptional<FSceneView> ULocalPlayer::CalcSceneView(const FSceneViewFamily& ViewFamily, FVector& OutViewLocation, FRotator& OutViewRotation) const
{
	// Without a controller the result is unset and both output parameters stay untouched.
	if (!PlayerController)
	{
		return TOptional<FSceneView>();
	}
	FIntPoint Size(1920, 1080);
	if (ViewportClient)
	{
		FVector2D ViewportSize;
		ViewportClient->GetViewportSize(ViewportSize);
		// Fractions are cut off and each side is at least 1, so a 0 x 0 viewport gives a 1 x 1
		// view.
		Size = FIntPoint(FMath::Max(static_cast<int32>(ViewportSize.X), 1), FMath::Max(static_cast<int32>(ViewportSize.Y), 1));
	}
	TOptional<FSceneView> View;
	View.Emplace(FSceneView::ForPlayerController(*PlayerController, ViewFamily, Size));
	OutViewLocation = View.GetValue().Location;
	OutViewRotation = View.GetValue().Rotation;
	return View;
}

void ULocalPlayer::PlayerRemoved()
{
	SubsystemCollection.Deinitialize();
	PlayerController = nullptr;
	ViewportClient = nullptr;
}

bool ULocalPlayer::SpawnPlayActor(const FString& URL, FString& OutError, UWorld* InWorld)
{
	if (!InWorld)
	{
		OutError = TEXT("There is no world to join.");
		return false;
	}
	AGameModeBase* GameMode = InWorld->GetAuthGameMode();
	if (!GameMode)
	{
		OutError = InWorld->IsNetMode(NM_Client) ? TEXT("A client gets its player controller from the server.")
												 : TEXT("The world has no game mode to log in to.");
		return false;
	}
	FURL PlayerURL(*URL);
	// A name already in the URL wins over the nickname.
	if (!PlayerURL.HasOption(TEXT("Name")))
	{
		PlayerURL.AddOption(*FString::Printf(TEXT("Name=%s"), *GetNickname()));
	}
	const FString Options = PlayerURL.OptionsString();
	const FString UniqueId;
	GameMode->PreLogin(Options, FString(), UniqueId, OutError);
	// PreLogin signals refusal through the error text alone, so this must be tested before Login
	// creates a controller.
	if (!OutError.IsEmpty())
	{
		return false;
	}
	APlayerController* NewController = GameMode->Login(this, ROLE_SimulatedProxy, PlayerURL.Portal, Options, UniqueId, OutError);
	if (!NewController)
	{
		if (OutError.IsEmpty())
		{
			OutError = TEXT("The game mode refused the player.");
		}
		return false;
	}
	// The player is attached first so that PostLogin already sees a controller with its player.
	NewController->SetPlayer(this);
	GameMode->PostLogin(NewController);
	return true;
}

FString ULocalPlayer::GetNickname() const
{
	// Id 0 gives "Player" and id 1 gives "Player1".
	return ControllerId == 0 ? FString(TEXT("Player")) : FString::Printf(TEXT("Player%d"), ControllerId);
}

UGameInstance* ULocalPlayer::GetGameInstance() const
{
	return GetTypedOuter<UGameInstance>();
}

UWorld* ULocalPlayer::GetWorld() const
{
	// The controller's world takes precedence; the game instance answers while there is no
	// controller.
	if (PlayerController)
	{
		return PlayerController->GetWorld();
	}
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance ? GameInstance->GetWorld() : nullptr;
}
