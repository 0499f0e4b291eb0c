// Deaths and lives: a player has one life at a time, numbered by the account database. A death is recorded durably
// with that number and the pawn stays dead until the database answers with the next one.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Guid.h"
#include "Core/Logging.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Persistence/OstrelProgressRecords.h"

void AOstrelGameMode::HandlePlayerDeath(APawn* DeadPlayer)
{
	if (!HasAuthority() || !DeadPlayer || DeadPlayerPawns.Contains(DeadPlayer))
	{
		return;
	}
	APlayerController* PC = Cast<APlayerController>(DeadPlayer->GetController());
	// A pawn whose profile was never applied has no life on record to end.
	if (!PC || !PlayerLifeIds.Contains(PC))
	{
		return;
	}
	DeadPlayerPawns.Add(DeadPlayer);
	if (ACharacter* Character = Cast<ACharacter>(DeadPlayer))
	{
		if (UCharacterMovementComponent* Movement = Character->GetCharacterMovement())
		{
			Movement->DisableMovement();
		}
	}
	const int64 LifeId = PlayerLifeIds.FindRef(PC);
	RecordPlayerDeath(DeadPlayer, FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens), LifeId);
}

bool AOstrelGameMode::IsPawnDead(const APawn* Pawn) const
{
	return Pawn && DeadPlayerPawns.Contains(TWeakObjectPtr<APawn>(const_cast<APawn*>(Pawn)));
}

bool AOstrelGameMode::GetPlayerLifeId(APlayerController* PC, int64& OutLifeId) const
{
	if (!PC)
	{
		return false;
	}
	const int64* LifeId = PlayerLifeIds.Find(PC);
	if (!LifeId || !IsPlayerLoginDatabaseValidated(PC))
	{
		return false;
	}
	if (APawn* Pawn = PC->GetPawn(); Pawn && DeadPlayerPawns.Contains(Pawn))
	{
		return false;
	}
	OutLifeId = *LifeId;
	return *LifeId >= 0;
}

void AOstrelGameMode::RecordPlayerDeath(APawn* Pawn, const FString& EventId, int64 LifeId)
{
	APlayerController* PC = Pawn ? Cast<APlayerController>(Pawn->GetController()) : nullptr;
	FOstrelAuthenticatedPlayerSession Session;
	if (!PC || !GetAuthenticatedPlayerSession(PC, Session))
	{
		return;
	}
	const FString Body = FOstrelProgressRecords::BuildDeathBody(Session.AccountId, EventId, LifeId);
	PendingDeathOperations.Add(EventId, Pawn);
	if (!CommitServerOperation(EventId, TEXT("death"), Session.AccountId, Body))
	{
		// The pawn stays dead: the death must not be forgotten, and it cannot be recorded now.
		PendingDeathOperations.Remove(EventId);
		bPersistenceBlocked = true;
		EndPlayerConnection(PC, TEXT("Server storage is unavailable. Your death is pending recovery."));
	}
}

void AOstrelGameMode::StartNewLifeArrival(APawn* Pawn)
{
	if (!Pawn)
	{
		return;
	}
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	if (Player)
	{
		// A new life starts rested, sane and still until it has arrived.
		Player->ResetForDeath();
		Player->CancelMovementActions();
		if (UCharacterMovementComponent* Movement = Player->GetCharacterMovement())
		{
			Movement->DisableMovement();
		}
	}
	UOstrelLevelTheme* Theme = Level0Theme;
	if (!Theme)
	{
		UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>();
		Theme = GameInstance ? GameInstance->FindRegisteredThemeByStableId(TEXT("Level0")) : nullptr;
	}
	if (Theme && TravelPlayerArrival(Theme, Pawn, nullptr))
	{
		return;
	}
	// Nothing of the new life may be saved: its pawn still stands where the old one died.
	APlayerController* PC = Cast<APlayerController>(Pawn->GetController());
	PlayerLifeIds.Remove(PC);
	PlayerSaveRevisions.Remove(PC);
	UE_LOG(LogTemp, Error, TEXT("Acknowledged death has no safe standing respawn; reconnect required."));
	EndPlayerConnection(PC, TEXT("A safe new-life arrival could not be prepared. Please reconnect."));
}
