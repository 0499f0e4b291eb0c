/*
 * Ties a controller to the pawn it drives, its player state and its world. Possession enters
 * through Possess on the authority, and OnPossess first releases both sides' old partners before
 * linking the new pair. The player state is spawned once the components are initialized, never on
 * a client, and is removed again when the controller is destroyed.
 */
#include "Engine/GameFramework/Controller.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"

AController::AController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("TransformComponent"));
	bReplicates = true;
	// A controller replicates only to its owner, so other clients normally have no copy of it.
	bOnlyRelevantToOwner = true;
	SetHidden(true);
}

void AController::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	// The base call may have destroyed this actor; it must not be registered with the world then.
	if (!IsValid(this))
	{
		return;
	}
	if (UWorld* World = GetWorld())
	{
		World->AddController(this);
	}
	if (bWantsPlayerState && GetNetMode() != NM_Client)
	{
		InitPlayerState();
	}
}

void AController::Destroyed()
{
	UWorld* World = GetWorld();
	// Logout comes before the cleanup so that the game mode can still read the player state of the
	// one leaving.
	if (HasAuthority() && PlayerState)
	{
		if (AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr)
		{
			GameMode->Logout(this);
		}
		CleanupPlayerState();
	}
	UnPossess();
	if (World)
	{
		World->RemoveController(this);
	}
	Super::Destroyed();
}

void AController::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AController, Pawn);
	DOREPLIFETIME(AController, PlayerState);
}

// ---- Possession ----

void AController::Possess(APawn* InPawn)
{
	if (!HasAuthority())
	{
		UE_LOG(LogTemp, Warning, TEXT("Possess: %s is not the authority; only the server possesses pawns."), *GetName());
		return;
	}
	OnPossess(InPawn);
}

void AController::UnPossess()
{
	if (Pawn)
	{
		OnUnPossess();
	}
}

void AController::OnPossess(APawn* InPawn)
{
	// Possessing the current pawn again skips the release but runs the steps below once more. A
	// null pawn only releases the old one.
	if (Pawn && Pawn != InPawn)
	{
		UnPossess();
	}
	if (!InPawn)
	{
		return;
	}
	if (InPawn->Controller && InPawn->Controller != this)
	{
		// The pawn's former controller lets go first; otherwise two controllers would point at the
		// same pawn.
		InPawn->Controller->UnPossess();
	}
	InPawn->PossessedBy(this);
	SetPawn(InPawn);
	// The view starts out facing the way the pawn faces.
	SetControlRotation(InPawn->GetActorRotation());
	InPawn->Restart();
}

void AController::OnUnPossess()
{
	if (Pawn)
	{
		// Kept in a local because SetPawn clears the member, and the pawn is told only after the
		// controller has let go.
		APawn* OldPawn = Pawn;
		SetPawn(nullptr);
		OldPawn->UnPossessed();
	}
}

void AController::SetPawn(APawn* InPawn)
{
	Pawn = InPawn;
}

void AController::PawnPendingDestroy(APawn* InPawn)
{
	if (InPawn != Pawn)
	{
		return;
	}
	UnPossess();
	// A controller without a player (an AI) has nothing left to control.
	if (!PlayerState && !IsPlayerController())
	{
		Destroy();
	}
}

void AController::OnRep_Pawn()
{
	SetPawn(Pawn);
}

// ---- Rotation and view ----

void AController::SetControlRotation(const FRotator& NewRotation)
{
	// A rotation with NaN is dropped and the last good one stays.
	if (!NewRotation.ContainsNaN())
	{
		ControlRotation = NewRotation;
	}
}

void AController::SetInitialLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation)
{
	SetActorLocationAndRotation(NewLocation, NewRotation, false, nullptr, ETeleportType::TeleportPhysics);
	SetControlRotation(NewRotation);
}

void AController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	if (Pawn)
	{
		Pawn->GetActorEyesViewPoint(OutLocation, OutRotation);
		// The location is the pawn's eyes, but the rotation is replaced by the control rotation,
		// where the controller is aiming.
		OutRotation = GetControlRotation();
	}
	else
	{
		GetActorEyesViewPoint(OutLocation, OutRotation);
	}
}

// ---- Player state ----

void AController::InitPlayerState()
{
	UWorld* World = GetWorld();
	// An existing player state is kept, so a second call does nothing.
	if (!World || GetNetMode() == NM_Client || PlayerState)
	{
		return;
	}
	const AGameModeBase* GameMode = World->GetAuthGameMode();
	UClass* PlayerStateClass = GameMode && GameMode->PlayerStateClass ? GameMode->PlayerStateClass.Get() : APlayerState::StaticClass();
	FActorSpawnParameters SpawnParameters;
	SpawnParameters.Owner = this;
	SpawnParameters.Instigator = GetInstigator();
	SpawnParameters.ObjectFlags = SpawnParameters.ObjectFlags | RF_Transient;
	PlayerState = World->SpawnActor<APlayerState>(PlayerStateClass, SpawnParameters);
	if (PlayerState && PlayerState->GetPlayerName().IsEmpty())
	{
		PlayerState->SetPlayerName(TEXT("Player"));
	}
}

void AController::CleanupPlayerState()
{
	if (PlayerState)
	{
		PlayerState->Destroy();
		PlayerState = nullptr;
	}
}

bool AController::IsLocalController() const
{
	switch (GetNetMode())
	{
	case NM_Standalone:
		return true;
	case NM_Client:
		// Authority on a client means the controller was spawned there and not replicated from the
		// server.
		return GetLocalRole() == ROLE_AutonomousProxy || GetLocalRole() == ROLE_Authority;
	default:
		// On a server, a remote role of autonomous proxy marks a controller driven by a client
		// elsewhere. A listen server's own player has authority without that remote role, so it
		// counts as local, as does an AI.
		return GetRemoteRole() != ROLE_AutonomousProxy && GetLocalRole() == ROLE_Authority;
	}
}

bool AController::IsLocalPlayerController() const
{
	return IsPlayerController() && IsLocalController();
}

bool AController::IsPlayerController() const
{
	return IsA(APlayerController::StaticClass());
}
