/*
 * Connects a player to the pawn it controls, turning input into view rotation and directing the
 * player's camera. SetPlayer attaches the player and builds the input objects for a local one.
 * Each tick of a local controller processes the input stack, then UpdateRotation applies the
 * gathered RotationInput to the control rotation and the pawn. Possession is decided on the
 * authority in OnPossess, and ClientRestart completes it on the player's machine, waiting for the
 * pawn to replicate if it has to.
 */
#include "Engine/GameFramework/PlayerController.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/World/World.h"
#include "Slate/Application/SlateApplication.h"

APlayerController::APlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bWantsPlayerState = true;
	PlayerCameraManagerClass = APlayerCameraManager::StaticClass();
	// Ticks while paused as well, so a local player's input is still processed then.
	PrimaryActorTick.bTickEvenWhenPaused = true;
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	NetPriority = 3.0f;
}

void APlayerController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// The base class may have destroyed the controller during initialization; no camera is spawned
	// for it then.
	if (!IsValid(this))
	{
		return;
	}
	SpawnPlayerCameraManager();
	AddCheats();
}

void APlayerController::Destroyed()
{
	if (PlayerCameraManager)
	{
		// The camera is an actor of its own and would stay in the world after its controller.
		PlayerCameraManager->Destroy();
		PlayerCameraManager = nullptr;
	}
	// The player may already have a newer controller, and that link must survive.
	if (Player && Player->PlayerController.Get() == this)
	{
		Player->PlayerController = nullptr;
	}
	Super::Destroyed();
}

// ---- Player ----

void APlayerController::SetPlayer(UPlayer* InPlayer)
{
	Player = InPlayer;
	if (InPlayer)
	{
		InPlayer->PlayerController = this;
	}
	// Tests the player stored just above: a network connection gets no input objects here.
	if (GetLocalPlayer())
	{
		InitInputSystem();
	}
}

// ---- Input ----

void APlayerController::InitInputSystem()
{
	// Both objects are made only when absent, which lets InputKey call this for each key.
	if (!PlayerInput)
	{
		PlayerInput = NewObject<UPlayerInput>(this, UInputSettings::GetInputSettings()->GetDefaultPlayerInputClass());
	}
	if (!InputComponent)
	{
		InputComponent = NewObject<UInputComponent>(this, UInputSettings::GetInputSettings()->GetDefaultInputComponentClass());
		SetupInputComponent();
		if (GetWorld())
		{
			InputComponent->RegisterComponent();
		}
	}
}

bool APlayerController::ShouldShowTouchInterface() const
{
	return UInputSettings::GetInputSettings()->bAlwaysShowTouchInterface;
}

bool APlayerController::InputKey(const FInputKeyParams& Params)
{
	InitInputSystem();
	return PlayerInput && PlayerInput->InputKey(Params);
}

void APlayerController::BuildInputStack(TArray<UInputComponent*>& InputStack)
{
	APawn* ControlledPawn = GetPawn();
	// The pawn's component goes in ahead of the controller's. Disabling the pawn's input takes out
	// only its own, so the controller's bindings stay active.
	if (ControlledPawn && ControlledPawn->InputComponent && ControlledPawn->InputEnabled())
	{
		InputStack.Add(ControlledPawn->InputComponent);
	}
	if (InputComponent)
	{
		InputStack.Add(InputComponent);
	}
}

void APlayerController::AddYawInput(float Val)
{
	// The scale is 1 unless legacy input scales are enabled. Input that arrives while look input
	// is ignored adds nothing, and the sum waits for UpdateRotation; pitch and roll work alike.
	const float Scale = UInputSettings::GetInputSettings()->bEnableLegacyInputScales ? InputYawScale_DEPRECATED : 1.0f;
	RotationInput.Yaw += IsLookInputIgnored() ? 0.0f : Val * Scale;
}

void APlayerController::AddPitchInput(float Val)
{
	const float Scale = UInputSettings::GetInputSettings()->bEnableLegacyInputScales ? InputPitchScale_DEPRECATED : 1.0f;
	RotationInput.Pitch += IsLookInputIgnored() ? 0.0f : Val * Scale;
}

void APlayerController::AddRollInput(float Val)
{
	const float Scale = UInputSettings::GetInputSettings()->bEnableLegacyInputScales ? InputRollScale_DEPRECATED : 1.0f;
	RotationInput.Roll += IsLookInputIgnored() ? 0.0f : Val * Scale;
}

ULocalPlayer* APlayerController::GetLocalPlayer() const
{
	return Cast<ULocalPlayer>(Player);
}

bool APlayerController::IsLocalController() const
{
	// Settled before the player is looked at, because a dedicated server has no local players.
	if (GetNetMode() == NM_DedicatedServer)
	{
		return false;
	}
	if (GetLocalPlayer())
	{
		return true;
	}
	// A player that is not local is a network connection.
	return !Player && Super::IsLocalController();
}

// ---- Camera ----

void APlayerController::SpawnPlayerCameraManager()
{
	UWorld* World = GetWorld();
	// A camera that exists is kept, so a repeated call does not spawn a second one.
	if (!World || PlayerCameraManager)
	{
		return;
	}
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = this;
	SpawnParameters.Instigator = GetInstigator();
	// Transient, so the camera is not saved with the level.
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	// A cleared class setting falls back to the base camera manager.
	UClass* CameraClass = PlayerCameraManagerClass ? PlayerCameraManagerClass.Get() : APlayerCameraManager::StaticClass();
	PlayerCameraManager = World->SpawnActor<APlayerCameraManager>(CameraClass, SpawnParameters);
	if (PlayerCameraManager)
	{
		PlayerCameraManager->InitializeFor(this);
	}
	else
	{
		UE_LOG(LogTemp, Warning, TEXT("%s could not spawn its camera manager of class %s."), *GetName(), *CameraClass->GetName());
	}
}

void APlayerController::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
	if (PlayerCameraManager)
	{
		PlayerCameraManager->SetViewTarget(NewViewTarget, TransitionParams);
	}
}

void APlayerController::SetViewTargetWithBlend(AActor* NewViewTarget, float BlendTime, EViewTargetBlendFunction BlendFunc,
	float BlendExp, bool bLockOutgoing)
{
	FViewTargetTransitionParams TransitionParams;
	TransitionParams.BlendTime = BlendTime;
	TransitionParams.BlendFunction = BlendFunc;
	TransitionParams.BlendExp = BlendExp;
	TransitionParams.bLockOutgoing = bLockOutgoing;
	SetViewTarget(NewViewTarget, TransitionParams);
}

AActor* APlayerController::GetViewTarget() const
{
	if (PlayerCameraManager && PlayerCameraManager->GetViewTarget())
	{
		return PlayerCameraManager->GetViewTarget();
	}
	// The controller itself is the last resort, and returning it as a mutable actor from a const
	// method needs the cast.
	return GetPawn() ? static_cast<AActor*>(GetPawn()) : const_cast<APlayerController*>(this);
}

void APlayerController::AutoManageActiveCameraTarget(AActor* SuggestedTarget)
{
	if (bAutoManageActiveCameraTarget)
	{
		// The controller is passed rather than null, because the camera manager answers null by
		// choosing the pawn first.
		SetViewTarget(SuggestedTarget ? SuggestedTarget : this);
	}
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	if (PlayerCameraManager && PlayerCameraManager->GetViewTarget())
	{
		// This view includes camera shakes and is as old as the camera's last update.
		PlayerCameraManager->GetCameraViewPoint(OutLocation, OutRotation);
		return;
	}
	Super::GetPlayerViewPoint(OutLocation, OutRotation);
}

// ---- Input mode ----

void APlayerController::SetInputMode(const FInputModeDataBase& InData)
{
	// The mode is stored on whichever machine sets it, but keys and focus change only for a local
	// controller.
	InputMode = InData.GetState();
	// Keys reach the widget the mode names; in game-only mode no widget keeps them.
	if (!IsLocalController())
	{
		return;
	}
	// The interface alone takes the input from now on: what the player held goes up, as its releases will not come.
	if (InputMode.Kind == EInputModeKind::UIOnly && PlayerInput)
	{
		PlayerInput->FlushPressedKeys();
	}
	if (InputMode.Kind == EInputModeKind::GameOnly)
	{
		FSlateApplication::Get().ClearKeyboardFocus(EFocusCause::SetDirectly);
	}
	else if (InputMode.WidgetToFocus)
	{
		// When the mode names no widget, keyboard focus stays where it is.
		FSlateApplication::Get().SetKeyboardFocus(InputMode.WidgetToFocus, EFocusCause::SetDirectly);
	}
}

void APlayerController::SetIgnoreMoveInput(bool bNewMoveInput)
{
	// A counter rather than a switch: after two calls with true, one with false leaves 1 and input
	// is still ignored; the second reaches 0 and frees it. Further calls with false stay at 0.
	IgnoreMoveInput = bNewMoveInput ? static_cast<uint8>(IgnoreMoveInput + 1) : static_cast<uint8>(IgnoreMoveInput > 0 ? IgnoreMoveInput - 1 : 0);
}

void APlayerController::SetIgnoreLookInput(bool bNewLookInput)
{
	IgnoreLookInput = bNewLookInput ? static_cast<uint8>(IgnoreLookInput + 1) : static_cast<uint8>(IgnoreLookInput > 0 ? IgnoreLookInput - 1 : 0);
}

void APlayerController::ResetIgnoreInputFlags()
{
	// Drops the whole count, however many calls are outstanding, so a restarted pawn responds at
	// once.
	IgnoreMoveInput = 0;
	IgnoreLookInput = 0;
}

// ---- Possession ----

void APlayerController::OnPossess(APawn* InPawn)
{
	// Only the authority assigns pawns; a client learns of it through ClientRestart and
	// replication.
	if (!InPawn || !HasAuthority())
	{
		return;
	}
	if (GetPawn() && GetPawn() != InPawn)
	{
		// The old pawn is released first, or it would go on naming this controller as its own.
		UnPossess();
	}
	if (InPawn->Controller && InPawn->Controller != this)
	{
		// The other controller must let go first, so that two controllers do not both hold the
		// pawn.
		InPawn->Controller->UnPossess();
	}
	InPawn->PossessedBy(this);
	// The view starts where the pawn faces. With the old control rotation kept, the next
	// FaceRotation would swing the pawn round to it.
	SetControlRotation(InPawn->GetActorRotation());
	SetPawn(InPawn);
	// A local player's pawn restarts through ClientRestart; a remote player's is restarted here on the server.
	if (!IsLocalPlayerController())
	{
		InPawn->Restart();
	}
	ClientRestart(InPawn);
	if (bAutoManageActiveCameraTarget)
	{
		AutoManageActiveCameraTarget(InPawn);
	}
}

void APlayerController::OnUnPossess()
{
	if (APawn* OldPawn = GetPawn())
	{
		// This side lets go first, so code reacting to UnPossessed finds the controller already
		// without the pawn.
		SetPawn(nullptr);
		OldPawn->UnPossessed();
		// The view moves only if it was on the released pawn; one set on another actor stays
		// there.
		if (GetViewTarget() == OldPawn)
		{
			SetViewTarget(this);
		}
	}
}

void APlayerController::PawnLeavingGame()
{
	if (APawn* OldPawn = GetPawn())
	{
		// Destroyed while still this controller's pawn, because DetachFromControllerPendingDestroy
		// notifies the controller only if GetPawn() returns that pawn.
		OldPawn->Destroy();
		SetPawn(nullptr);
	}
}

// ---- Remote calls ----

void APlayerController::ClientRestart_Implementation(APawn* NewPawn)
{
	ResetIgnoreInputFlags();
	SetPawn(NewPawn);
	// On a client the call can arrive before the pawn has replicated and then carries null; the
	// flag lets OnRep_Pawn finish the restart.
	bPendingClientRestart = !NewPawn && !HasAuthority();
	if (!NewPawn)
	{
		return;
	}
	// The replicated controller may not have arrived yet, and PawnClientRestart needs it to
	// recognise a local player and create the pawn's input component.
	NewPawn->Controller = this;
	NewPawn->PawnClientRestart();
	// On the authority OnPossess switches the camera itself, so only a client does it here.
	if (!HasAuthority() && bAutoManageActiveCameraTarget)
	{
		AutoManageActiveCameraTarget(NewPawn);
	}
}

void APlayerController::OnRep_Pawn()
{
	Super::OnRep_Pawn();
	if (bPendingClientRestart && GetPawn())
	{
		// The implementation is called directly to run on this machine; with a pawn present it
		// also clears the pending flag.
		ClientRestart_Implementation(GetPawn());
	}
}

void APlayerController::ClientReturnToMainMenuWithTextReason_Implementation(const FText& ReturnReason)
{
	UE_LOG(LogTemp, Log, TEXT("%s returns to the main menu: %s"), *GetName(), *ReturnReason.ToString());
	// Leave the server first, so it logs the player out with the same reason.
	if (UNetDriver* Driver = GetNetDriver(); Driver && !Driver->IsServer() && Driver->ServerConnection)
	{
		Driver->ServerConnection->Close(ReturnReason.ToString());
	}
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		// Stored before the return begins, so the reason is already there for whatever shows it.
		GameInstance->ReturnToMainMenuReason = ReturnReason;
		GameInstance->ReturnToMainMenu();
	}
	else if (GEngine)
	{
		GEngine->HandleDisconnect(GetWorld());
	}
}

void APlayerController::ClientStartCameraShake_Implementation(TSubclassOf<UCameraShakeBase> Shake, float Scale, ECameraShakePlaySpace PlaySpace,
	FRotator UserPlaySpaceRot)
{
	if (PlayerCameraManager)
	{
		PlayerCameraManager->StartCameraShake(Shake, Scale, PlaySpace, UserPlaySpaceRot);
	}
}

void APlayerController::ClientTravel_Implementation(const FString& URL, uint8 TravelType)
{
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		// The travel type crosses the network as a byte and becomes the enum again here.
		GameInstance->SetTravelURL(URL, static_cast<ETravelType>(TravelType));
	}
}

void APlayerController::ServerExecRPC_Implementation(const FString& Msg)
{
	// The text is only logged; nothing in it is run.
	UE_LOG(LogTemp, Warning, TEXT("%s asked the server to run a console command; clients may not: '%s'"), *GetName(), *Msg);
}

// ---- Tick ----

void APlayerController::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// A server also ticks the controllers of remote players, whose input is processed on their own
	// machines.
	if (IsLocalController())
	{
		PlayerTick(DeltaSeconds);
	}
}

void APlayerController::PlayerTick(float DeltaTime)
{
	// Input comes first, so look input from this frame's bindings turns the view in the same
	// frame.
	ProcessPlayerInput(DeltaTime, false);
	UpdateRotation(DeltaTime);
}

void APlayerController::ProcessPlayerInput(float DeltaTime, bool bGamePaused)
{
	if (PlayerInput)
	{
		TArray<UInputComponent*> InputStack;
		// Built anew for each pass, so a change of pawn or of its input state counts from the next
		// one.
		BuildInputStack(InputStack);
		PlayerInput->ProcessInputStack(InputStack, DeltaTime, bGamePaused);
	}
}

void APlayerController::UpdateRotation(float DeltaTime)
{
	if (IsLookInputIgnored())
	{
		// Discards what was gathered before ignoring began; otherwise it would turn the view once
		// ignoring ends.
		RotationInput = FRotator::ZeroRotator;
	}
	if (!RotationInput.IsNearlyZero(0.0))
	{
		FRotator NewRotation = GetControlRotation() + RotationInput;
		// Without a camera manager the limits come from the class defaults.
		const APlayerCameraManager* Limits = PlayerCameraManager ? PlayerCameraManager.Get() : GetDefault<APlayerCameraManager>();
		// At a pitch of 85, an input of 10 gives 95, which the default limits cut to 89.9.
		Limits->LimitViewPitch(NewRotation);
		SetControlRotation(NewRotation);
		// Used up once applied, or the same input would keep turning the view.
		RotationInput = FRotator::ZeroRotator;
	}
	if (APawn* ControlledPawn = GetPawn())
	{
		// Runs without new input too, so the pawn follows a control rotation set elsewhere, as on
		// possession.
		ControlledPawn->FaceRotation(GetControlRotation(), DeltaTime);
	}
}
