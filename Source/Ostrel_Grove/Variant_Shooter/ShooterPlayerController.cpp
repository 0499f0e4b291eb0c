/*
 * Connects a player to a succession of shooter characters. BeginPlay makes the widgets, OnPossess
 * binds the pawn's ammunition, damage and destruction delegates, and the handlers pass the first
 * two on to the counter widget. When the pawn is destroyed, the authority spawns another and
 * possesses it, which runs OnPossess again and so keeps the cycle going. Widget creation and
 * mapping contexts share the UsesTouchControls decision.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterPlayerController.h"

#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/Input/InputMappingContext.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelTemplateControls.h"
#include "Ostrel_Grove/Framework/Ostrel_Grove.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterBulletCounterUI.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterCharacter.h"

AShooterPlayerController::AShooterPlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Chosen in the constructor because the engine spawns the camera manager while the controller
	// initializes, before BeginPlay.
	PlayerCameraManagerClass = AOstrel_GroveCameraManager::StaticClass();
}

bool AShooterPlayerController::UsesTouchControls() const
{
	return OstrelTemplateControls::UsesTouchControls(*this, bForceTouchControls);
}

void AShooterPlayerController::BeginPlay()
{
	Super::BeginPlay();
	if (UUserWidget* Widget = OstrelTemplateControls::SpawnMobileControls(*this, MobileControlsWidgetClass, UsesTouchControls()))
	{
		MobileControlsWidget = Widget;
	}
	// The display belongs to the player's own machine, not to a server's copy of a remote player.
	if (!IsLocalPlayerController())
	{
		return;
	}
	// CreateWidget returns null when no class is set, which ends in the error below; play goes on
	// without a counter.
	BulletCounterUI = CreateWidget<UShooterBulletCounterUI>(this, BulletCounterUIClass);
	if (!BulletCounterUI)
	{
		UE_LOG(LogOstrel_Grove, Error, TEXT("Could not spawn bullet counter widget."));
		return;
	}
	BulletCounterUI->AddToPlayerScreen(0);
}

void AShooterPlayerController::SetupInputComponent()
{
	Super::SetupInputComponent();
	OstrelTemplateControls::AddMappingContexts(*this, DefaultMappingContexts, MobileExcludedMappingContexts, UsesTouchControls());
}

void AShooterPlayerController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	if (!InPawn)
	{
		return;
	}
	// AddUniqueDynamic keeps a pawn that is possessed a second time from calling the handlers
	// twice. This binding precedes the cast, so a pawn of another class also triggers a respawn
	// when destroyed.
	InPawn->OnDestroyed.AddUniqueDynamic(this, &AShooterPlayerController::OnPawnDestroyed);
	AShooterCharacter* ShooterCharacter = Cast<AShooterCharacter>(InPawn);
	if (!ShooterCharacter)
	{
		return;
	}
	ShooterCharacter->Tags.Add(PlayerPawnTag);
	ShooterCharacter->OnBulletCountUpdated.AddUniqueDynamic(this, &AShooterPlayerController::OnBulletCountUpdated);
	ShooterCharacter->OnDamaged.AddUniqueDynamic(this, &AShooterPlayerController::OnPawnDamaged);
	// Sent after binding, so the display starts the new character at full health instead of
	// keeping the old one's last value.
	ShooterCharacter->OnDamaged.Broadcast(1.0f);
}

void AShooterPlayerController::OnBulletCountUpdated(int32 MagazineSize, int32 Bullets)
{
	// The widget is null on a server's copy of a remote player and when its creation failed.
	if (BulletCounterUI)
	{
		BulletCounterUI->BP_UpdateBulletCounter(MagazineSize, Bullets);
	}
}

void AShooterPlayerController::OnPawnDamaged(float LifePercent)
{
	if (BulletCounterUI)
	{
		BulletCounterUI->BP_Damaged(LifePercent);
	}
}

void AShooterPlayerController::OnPawnDestroyed(AActor* DestroyedActor)
{
	if (!HasAuthority())
	{
		return;
	}
	// Empties the counter first, so it reads zero even if no new character can be made below.
	OnBulletCountUpdated(0, 0);
	TArray<AActor*> PlayerStarts;
	UGameplayStatics::GetAllActorsOfClass(this, APlayerStart::StaticClass(), PlayerStarts);
	if (PlayerStarts.IsEmpty() || !CharacterClass)
	{
		return;
	}
	// RandRange includes both ends: three starts give an index from 0 to 2. The empty check above
	// rules out an upper bound of -1.
	const AActor* Start = PlayerStarts[FMath::RandRange(0, PlayerStarts.Num() - 1)];
	if (AShooterCharacter* Respawned = GetWorld()->SpawnActor<AShooterCharacter>(CharacterClass, Start->GetActorTransform()))
	{
		Possess(Respawned);
	}
}
