/*
 * Ties a player's record to the game state, its owning controller and its pawn. Initialisation
 * registers the record on every machine that has a game state, then on the authority alone works
 * out the bot flag and takes an id. Destruction undoes the registration and the pawn's link.
 */
#include "Engine/GameFramework/PlayerState.h"

#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

APlayerState::APlayerState(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetUpdateFrequency = 1.0f;
}

void APlayerState::SetPlayerName(const FString& S)
{
	PlayerNamePrivate = S;
}

AController* APlayerState::GetOwningController() const
{
	return Cast<AController>(GetOwner());
}

APlayerController* APlayerState::GetPlayerController() const
{
	return Cast<APlayerController>(GetOwner());
}

void APlayerState::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
	if (GameState)
	{
		GameState->AddPlayerState(this);
	}
	// Clients stop here: they receive the bot flag and the id by replication, and ids must come
	// from one counter.
	if (!HasAuthority())
	{
		return;
	}
	if (const AController* OwningController = GetOwningController())
	{
		bIsABot = !OwningController->IsPlayerController();
	}
	// Zero means no id yet, so one assigned earlier is kept; without a game state it stays zero.
	if (GameState && PlayerId == 0)
	{
		PlayerId = GameState->TakeNextPlayerId();
	}
}

void APlayerState::Destroyed()
{
	UWorld* World = GetWorld();
	if (AGameStateBase* GameState = World ? World->GetGameState() : nullptr)
	{
		GameState->RemovePlayerState(this);
	}
	// The pawn may already point to another player state, and that newer link must survive.
	if (PawnPrivate && PawnPrivate->GetPlayerState() == this)
	{
		PawnPrivate->SetPlayerState(nullptr);
	}
	Super::Destroyed();
}

void APlayerState::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(APlayerState, Score);
	DOREPLIFETIME(APlayerState, PlayerId);
	DOREPLIFETIME(APlayerState, bIsSpectator);
	DOREPLIFETIME(APlayerState, bOnlySpectator);
	DOREPLIFETIME(APlayerState, bIsABot);
	DOREPLIFETIME(APlayerState, bIsInactive);
	DOREPLIFETIME(APlayerState, PlayerNamePrivate);
}
