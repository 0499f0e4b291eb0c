#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"

AOstrelPlayer::AOstrelPlayer(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Relevant to clients within 5,000 units.
	NetCullDistanceSquared = 25000000.0f;
	GetCapsuleComponent()->InitCapsuleSize(34.0f, 96.0f);

	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = 300.0f;
		Movement->JumpZVelocity = 350.0f;
		Movement->AirControl = 0.1f;
		Movement->FallingLateralFriction = 0.5f;
		Movement->GravityScale = 1.2f;
		Movement->SetCrouchedHalfHeight(65.0f);
		Movement->GetNavAgentPropertiesRef().bCanCrouch = true;
	}
	JumpMaxCount = 1;
	JumpMaxHoldTime = 0.1f;

	// The body is for other players' eyes; the owner sees the first-person parts.
	if (USkeletalMeshComponent* Body = GetMesh())
	{
		Body->SetOwnerNoSee(true);
		Body->SetCastShadow(true);
		Body->bCastDynamicShadow = true;
	}
}

void AOstrelPlayer::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AOstrelPlayer, bIsSprinting);
	DOREPLIFETIME(AOstrelPlayer, CurrentStamina);
	DOREPLIFETIME(AOstrelPlayer, bIsExhausted);
	DOREPLIFETIME(AOstrelPlayer, CurrentSanity);
	DOREPLIFETIME(AOstrelPlayer, bFlashlightOn);
	DOREPLIFETIME(AOstrelPlayer, bIsSwimming);
	DOREPLIFETIME(AOstrelPlayer, bIsWading);
	// The owner predicts diving and prone itself; the server's values must not overwrite its own.
	DOREPLIFETIME_CONDITION(AOstrelPlayer, bIsDiving, COND_SkipOwner);
	DOREPLIFETIME(AOstrelPlayer, bFlashlightDisabledByTheme);
	DOREPLIFETIME_CONDITION(AOstrelPlayer, bIsProne, COND_SkipOwner);
}

void AOstrelPlayer::OnRep_PlayerState()
{
	Super::OnRep_PlayerState();
	SetPlayerState(GetPlayerState());
}

bool AOstrelPlayer::CanAcceptGameplayInput() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!IsValid(Generator))
	{
		// A client without its generator cannot have built the rooms it would walk into.
		if (GetNetMode() == NM_Client)
		{
			return false;
		}
	}
	else if (Generator->IsLocalLevelDirty())
	{
		return false;
	}

	const UWorld* World = GetWorld();
	if (const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr)
	{
		if (GameMode->DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(const_cast<AOstrelPlayer*>(this))))
		{
			return false;
		}
		if (GetNetMode() == NM_DedicatedServer && !GameMode->IsPlayerLoginDatabaseValidated(GetController<APlayerController>()))
		{
			return false;
		}
	}

	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	return Movement && Movement->MovementMode != MOVE_None;
}

void AOstrelPlayer::CancelMovementActions()
{
	ConsumeMovementInputVector();
	if (const AOstrelPlayerState* OstrelState = GetPlayerState<AOstrelPlayerState>())
	{
		if (UOstrelVoiceChat* Voice = OstrelState->FindComponentByClass<UOstrelVoiceChat>())
		{
			Voice->StopTransmitting();
		}
	}
	StopJumping();
	bIsSprinting = false;
	bIsDiving = false;
	if (UCharacterMovementComponent* Movement = GetCharacterMovement())
	{
		Movement->StopMovementImmediately();
	}
}
