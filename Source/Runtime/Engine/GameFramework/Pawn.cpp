/*
 * Links a pawn to its controller and player state, and buffers its movement input. A controller
 * calls PossessedBy and UnPossessed to make and break the link, and PawnClientRestart readies
 * input on the machine of a local player. Movement input can gather in ControlInputVector until
 * ConsumeMovementInputVector takes it, while look input goes straight to a player controller. Aim
 * and view rotations come from the controller, with a fallback when there is none.
 */
#include "Engine/GameFramework/Pawn.h"

#include "Engine/AI/AIController.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/Movement/PawnMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/InputSettings.h"

APawn::APawn(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	// Ticks before physics, so whatever the tick moves is in place for the same frame's
	// simulation.
	PrimaryActorTick.TickGroup = TG_PrePhysics;
	bReplicates = true;
	// A squared distance: 225000000 is 15000 units times itself.
	NetCullDistanceSquared = 225000000.0f;
	NetPriority = 3.0f;
	AIControllerClass = AAIController::StaticClass();
}

void APawn::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// An instigator given at spawn is kept; otherwise the pawn counts as its own.
	if (!GetInstigator())
	{
		SetInstigator(this);
	}
	// Pawns are spawned at run time here, so only the spawned cases possess themselves.
	if (AutoPossessAI == EAutoPossessAI::Spawned || AutoPossessAI == EAutoPossessAI::PlacedInWorldOrSpawned)
	{
		SpawnDefaultController();
	}
}

void APawn::SpawnDefaultController()
{
	UWorld* World = GetWorld();
	// An existing controller is kept, so a repeated call changes nothing, and clients never spawn
	// one.
	if (Controller || !HasAuthority() || !World || !AIControllerClass || IsActorBeingDestroyed())
	{
		return;
	}
	FActorSpawnParameters Parameters;
	Parameters.Instigator = this;
	// The controller appears right where the pawn stands, so a collision test must not be able to
	// refuse it.
	Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	if (AController* NewController = Cast<AController>(World->SpawnActor(AIControllerClass, GetActorLocation(), GetActorRotation(), Parameters)))
	{
		NewController->Possess(this);
	}
}

void APawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Other reasons for ending play leave the link alone. Destroyed() detaches as well; whichever
	// runs second finds Controller already null and has nothing left to do.
	if (EndPlayReason == EEndPlayReason::Destroyed)
	{
		DetachFromControllerPendingDestroy();
	}
	Super::EndPlay(EndPlayReason);
}

void APawn::Destroyed()
{
	DetachFromControllerPendingDestroy();
	Super::Destroyed();
}

void APawn::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(APawn, Controller);
	DOREPLIFETIME(APawn, PlayerState);
}

// ---- Controller ----

void APawn::SetPlayerState(APlayerState* NewPlayerState)
{
	// The back pointer is cleared only while it still names this pawn, because the player state
	// may already belong to another one.
	if (PlayerState && PlayerState->PawnPrivate.Get() == this)
	{
		PlayerState->PawnPrivate = nullptr;
	}
	PlayerState = NewPlayerState;
	if (PlayerState)
	{
		PlayerState->PawnPrivate = this;
	}
}

void APawn::PossessedBy(AController* NewController)
{
	Controller = NewController;
	SetOwner(NewController);
	// A controller without a player state leaves the pawn's present one untouched.
	if (Controller && Controller->GetPlayerState())
	{
		SetPlayerState(Controller->GetPlayerState());
	}
	// The owning client's copy is driven by its player; others only simulate it.
	if (const APlayerController* PlayerController = Cast<APlayerController>(NewController))
	{
		if (GetNetMode() != NM_Standalone && !PlayerController->IsLocalController())
		{
			SetAutonomousProxy(true);
		}
	}
	NotifyControllerChanged();
}

void APawn::UnPossessed()
{
	DestroyPlayerInputComponent();
	SetPlayerState(nullptr);
	SetOwner(nullptr);
	Controller = nullptr;
	SetAutonomousProxy(false);
	// Comes last, so an override already sees the pawn without controller, owner or player state.
	NotifyControllerChanged();
}

void APawn::PawnClientRestart()
{
	Restart();
	const APlayerController* PlayerController = Cast<APlayerController>(Controller);
	// An input component that exists is kept, so a second restart does not bind the same input
	// twice.
	if (PlayerController && PlayerController->IsLocalController() && !InputComponent)
	{
		InputComponent = CreatePlayerInputComponent();
		if (InputComponent)
		{
			SetupPlayerInputComponent(InputComponent);
			InputComponent->RegisterComponent();
		}
	}
}

UInputComponent* APawn::CreatePlayerInputComponent()
{
	UClass* ComponentClass = UInputSettings::GetInputSettings()->GetDefaultInputComponentClass();
	return NewObject<UInputComponent>(this, ComponentClass);
}

void APawn::DestroyPlayerInputComponent()
{
	if (InputComponent)
	{
		InputComponent->DestroyComponent();
		// Clearing the pointer lets the next PawnClientRestart build and bind a fresh component.
		InputComponent = nullptr;
	}
}

void APawn::Restart()
{
	// Input gathered before the restart must not push the pawn afterwards.
	ControlInputVector = FVector::ZeroVector;
	LastControlInputVector = FVector::ZeroVector;
}

bool APawn::IsLocallyControlled() const
{
	return Controller && Controller->IsLocalController();
}

// Goes by the player state rather than the controller, so it can answer where Controller is null.
// Without a player state both this and IsBotControlled are false.
bool APawn::IsPlayerControlled() const
{
	return PlayerState && !PlayerState->IsABot();
}

bool APawn::IsBotControlled() const
{
	return PlayerState && PlayerState->IsABot();
}

void APawn::DetachFromControllerPendingDestroy()
{
	// A controller that has moved on to another pawn is not disturbed; only this pawn's own
	// pointer is cleared.
	if (Controller && Controller->GetPawn() == this)
	{
		Controller->PawnPendingDestroy(this);
		// PawnPendingDestroy may already have released the pawn, and UnPossessed clears
		// Controller, so it is tested again before use.
		if (Controller)
		{
			Controller->UnPossess();
		}
	}
	Controller = nullptr;
}

// ---- Rotation and view ----

FRotator APawn::GetControlRotation() const
{
	// Zero without a controller, unlike the aim and view rotations below, which fall back to the
	// actor's own.
	return Controller ? Controller->GetControlRotation() : FRotator::ZeroRotator;
}

FRotator APawn::GetBaseAimRotation() const
{
	return Controller ? Controller->GetControlRotation() : GetActorRotation();
}

FVector APawn::GetPawnViewLocation() const
{
	// The offset runs along world Z however the pawn is tilted: at the default eye height of 64, a
	// pawn at height 100 looks from 164.
	return GetActorLocation() + FVector(0.0, 0.0, BaseEyeHeight);
}

FRotator APawn::GetViewRotation() const
{
	return Controller ? Controller->GetControlRotation() : GetActorRotation();
}

void APawn::GetActorEyesViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetPawnViewLocation();
	OutRotation = GetViewRotation();
}

void APawn::FaceRotation(FRotator NewControlRotation, float DeltaTime)
{
	if (!bUseControllerRotationPitch && !bUseControllerRotationYaw && !bUseControllerRotationRoll)
	{
		return;
	}
	const FRotator Current = GetActorRotation();
	// Axes that are not followed keep the actor's angle. With the default flags, a control
	// rotation of pitch 30 and yaw 90 turns a level pawn to yaw 90 and leaves its pitch at 0.
	const FRotator Target(bUseControllerRotationPitch ? NewControlRotation.Pitch : Current.Pitch,
		bUseControllerRotationYaw ? NewControlRotation.Yaw : Current.Yaw, bUseControllerRotationRoll ? NewControlRotation.Roll : Current.Roll);
	SetActorRotation(Target);
}

// ---- Movement ----

UPawnMovementComponent* APawn::GetMovementComponent() const
{
	return FindComponentByClass<UPawnMovementComponent>();
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
	if (UPawnMovementComponent* MovementComponent = GetMovementComponent())
	{
		// A negative scale reverses the direction: (1, 0, 0) at -0.5 is passed on as (-0.5, 0, 0).
		MovementComponent->AddInputVector(WorldDirection * ScaleValue, bForce);
	}
	else
	{
		Internal_AddMovementInput(WorldDirection * ScaleValue, bForce);
	}
}

void APawn::Internal_AddMovementInput(FVector WorldAccel, bool bForce)
{
	const APlayerController* PlayerController = Cast<APlayerController>(Controller);
	// Only a player controller can block input; a pawn with another kind of controller, or none,
	// takes it all.
	if (bForce || !PlayerController || !PlayerController->IsMoveInputIgnored())
	{
		// A plain sum with no length limit: (1, 0, 0) and (0, 1, 0) in one frame give (1, 1, 0),
		// which is longer than 1.
		ControlInputVector += WorldAccel;
	}
}

FVector APawn::ConsumeMovementInputVector()
{
	// A second call before new input arrives returns zero and also overwrites the last input with
	// zero, so one consumer per frame is expected.
	LastControlInputVector = ControlInputVector;
	ControlInputVector = FVector::ZeroVector;
	return LastControlInputVector;
}

void APawn::AddControllerPitchInput(float Val)
{
	// Without a player controller the value is dropped, not stored; yaw and roll below work alike.
	if (APlayerController* PlayerController = Cast<APlayerController>(Controller); PlayerController && Val != 0.0f)
	{
		PlayerController->AddPitchInput(Val);
	}
}

void APawn::AddControllerYawInput(float Val)
{
	if (APlayerController* PlayerController = Cast<APlayerController>(Controller); PlayerController && Val != 0.0f)
	{
		PlayerController->AddYawInput(Val);
	}
}

void APawn::AddControllerRollInput(float Val)
{
	if (APlayerController* PlayerController = Cast<APlayerController>(Controller); PlayerController && Val != 0.0f)
	{
		PlayerController->AddRollInput(Val);
	}
}

FVector APawn::GetVelocity() const
{
	const UPawnMovementComponent* MovementComponent = GetMovementComponent();
	return MovementComponent ? MovementComponent->Velocity : Super::GetVelocity();
}
