#pragma once

#include "Core/Text.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/InputModes.h"
#include "Engine/GameFramework/PlayerCameraManager.h"

#include "PlayerController.generated.h"

class UPlayer;
class ULocalPlayer;
class UPlayerInput;
class UInputComponent;
struct FInputKeyParams;

// The controller of a human player: its connection to a local player (or a remote one), its camera manager, view
// target, input mode and mouse cursor. The Client calls run on the owning machine, the Server calls on the server;
// without a net driver both run in place.
UCLASS(Config = Game, BlueprintType, Blueprintable)
class APlayerController : public AController
{
	GENERATED_BODY()

public:
	explicit APlayerController(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The player this controller belongs to: a ULocalPlayer here, a net connection on a server.
	UPROPERTY(Transient)
	TObjectPtr<UPlayer> Player;
	virtual void SetPlayer(UPlayer* InPlayer);
	ULocalPlayer* GetLocalPlayer() const;
	bool IsLocalController() const override;

	// ---- Camera ----
	UPROPERTY(Transient)
	TObjectPtr<APlayerCameraManager> PlayerCameraManager;
	UPROPERTY(EditAnywhere)
	TSubclassOf<APlayerCameraManager> PlayerCameraManagerClass;
	// The view target follows possession.
	UPROPERTY(EditAnywhere)
	bool bAutoManageActiveCameraTarget = true;
	virtual void SpawnPlayerCameraManager();
	virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());
	void SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime = 0.0f, EViewTargetBlendFunction BlendFunc = VTBlend_Linear,
		float BlendExp = 0.0f, bool bLockOutgoing = false);
	AActor* GetViewTarget() const;
	virtual void AutoManageActiveCameraTarget(AActor* SuggestedTarget);
	void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const override;

	// ---- Input mode and cursor ----
	// On a local controller the user interface's keyboard focus follows: to the mode's widget, or off every widget
	// in game-only mode.
	virtual void SetInputMode(const FInputModeDataBase& InData);
	const FInputModeState& GetCurrentInputMode() const { return InputMode; }
	UPROPERTY(EditAnywhere)
	bool bShowMouseCursor = false;
	UPROPERTY(EditAnywhere)
	bool bEnableClickEvents = false;
	UPROPERTY(EditAnywhere)
	bool bEnableMouseOverEvents = false;
	void SetShowMouseCursor(bool bShow) { bShowMouseCursor = bShow; }
	bool ShouldShowMouseCursor() const { return bShowMouseCursor; }
	// While set, movement or look input to the pawn is dropped.
	void SetIgnoreMoveInput(bool bNewMoveInput);
	void SetIgnoreLookInput(bool bNewLookInput);
	void ResetIgnoreInputFlags();
	bool IsMoveInputIgnored() const { return IgnoreMoveInput > 0; }
	bool IsLookInputIgnored() const { return IgnoreLookInput > 0; }
	// Look input adds to this frame's rotation; nothing while look input is ignored. With the input settings' legacy
	// scales on, it is first multiplied by the deprecated scale of its axis.
	virtual void AddYawInput(float Val);
	virtual void AddPitchInput(float Val);
	virtual void AddRollInput(float Val);
	const FRotator& GetRotationInput() const { return RotationInput; }
	void ClearRotationInput() { RotationInput = FRotator::ZeroRotator; }
	UPROPERTY(Config)
	float InputYawScale_DEPRECATED = 2.5f;
	UPROPERTY(Config)
	float InputPitchScale_DEPRECATED = -2.5f;
	UPROPERTY(Config)
	float InputRollScale_DEPRECATED = 1.0f;
	float GetDeprecatedInputYawScale() const { return InputYawScale_DEPRECATED; }
	float GetDeprecatedInputPitchScale() const { return InputPitchScale_DEPRECATED; }
	float GetDeprecatedInputRollScale() const { return InputRollScale_DEPRECATED; }
	void SetDeprecatedInputYawScale(float NewValue) { InputYawScale_DEPRECATED = NewValue; }
	void SetDeprecatedInputPitchScale(float NewValue) { InputPitchScale_DEPRECATED = NewValue; }

	// ---- Input ----
	// The player's key state and bindings dispatch; made for a local player (SetPlayer) or at the first key event.
	UPROPERTY(Transient)
	TObjectPtr<UPlayerInput> PlayerInput;
	// Makes the player input and the controller's own input component, which SetupInputComponent then binds.
	virtual void InitInputSystem();
	virtual void SetupInputComponent() {}
	// Whether the player plays by touch: the input settings ask for the on-screen touch controls.
	virtual bool ShouldShowTouchInterface() const;
	// The entry point of every key and axis event of this player (the window, a headless client or a test): the
	// possessed pawn's bindings see it at the next PlayerTick.
	virtual bool InputKey(const FInputKeyParams& Params);
	// The input components that see this frame's input, lowest priority first.
	virtual void BuildInputStack(TArray<UInputComponent*>& InputStack);

	// ---- Remote calls ----
	// Tells the client's pawn it was (re)possessed: it sets up its view and input there.
	// A pawn not yet known on the client (its actor arrives after the call) is restarted when it replicates.
	UFUNCTION(Client, Reliable)
	void ClientRestart(APawn* NewPawn);
	virtual void ClientRestart_Implementation(APawn* NewPawn);
	void OnRep_Pawn() override;
	// Sends the client back to the main menu, with the reason the server gives.
	UFUNCTION(Client, Reliable)
	void ClientReturnToMainMenuWithTextReason(const FText& ReturnReason);
	virtual void ClientReturnToMainMenuWithTextReason_Implementation(const FText& ReturnReason);
	// Sends the client to another URL.
	// Plays the shake on the owning client's camera.
	UFUNCTION(Client, Unreliable)
	void ClientStartCameraShake(TSubclassOf<UCameraShakeBase> Shake, float Scale, ECameraShakePlaySpace PlaySpace, FRotator UserPlaySpaceRot);
	virtual void ClientStartCameraShake_Implementation(TSubclassOf<UCameraShakeBase> Shake, float Scale, ECameraShakePlaySpace PlaySpace,
		FRotator UserPlaySpaceRot);
	UFUNCTION(Client, Reliable)
	void ClientTravel(const FString& URL, uint8 TravelType);
	virtual void ClientTravel_Implementation(const FString& URL, uint8 TravelType);
	// A client's request to run a console command on the server. Refused: a client never runs commands on the server.
	UFUNCTION(Server, Reliable)
	void ServerExecRPC(const FString& Msg);
	virtual void ServerExecRPC_Implementation(const FString& Msg);

	// Cheats come with a cheat manager; this engine has none, so there is nothing to add.
	virtual void AddCheats(bool bForce = false) {}
	// The player leaves: its pawn is destroyed and released.
	virtual void PawnLeavingGame();

	void PostInitializeComponents() override;
	void Tick(float DeltaSeconds) override;
	void Destroyed() override;
	// The local player's frame: its input, then its rotation.
	virtual void PlayerTick(float DeltaTime);
	// Dispatches this frame's input to the bindings of the input stack.
	virtual void ProcessPlayerInput(float DeltaTime, bool bGamePaused);
	// Applies the accumulated look input to the control rotation and turns the pawn.
	virtual void UpdateRotation(float DeltaTime);

protected:
	void OnPossess(APawn* InPawn) override;
	void OnUnPossess() override;

private:
	// A restart arrived before its pawn did.
	bool bPendingClientRestart = false;
	FInputModeState InputMode;
	FRotator RotationInput = FRotator::ZeroRotator;
	uint8 IgnoreMoveInput = 0;
	uint8 IgnoreLookInput = 0;
};
