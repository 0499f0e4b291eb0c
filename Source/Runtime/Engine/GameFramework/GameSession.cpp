/*
 * Decides on the server who may join, by comparing the number of registered controllers with a
 * configured limit. ApproveLogin answers with a text, where an empty one admits; it registers
 * nobody, so the count changes only through RegisterPlayer and UnregisterPlayer.
 */
#include "Engine/GameFramework/GameSession.h"

#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/GameFramework/PlayerController.h"

AGameSession::AGameSession(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	SessionName = FName(TEXT("GameSession"));
}

void AGameSession::InitOptions(const FString& Options)
{
	// The current value doubles as the fallback, so a missing option leaves the configured limit
	// in place.
	MaxPlayers = UGameplayStatics::GetIntOption(Options, TEXT("MaxPlayers"), MaxPlayers);
	MaxSpectators = UGameplayStatics::GetIntOption(Options, TEXT("MaxSpectators"), MaxSpectators);
}

FString AGameSession::ApproveLogin(const FString& Options)
{
	const bool bSpectator = UGameplayStatics::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
	if (AtCapacity(bSpectator))
	{
		return TEXT("Server full.");
	}
	return FString();
}

bool AGameSession::AtCapacity(bool bSpectator) const
{
	const int32 Limit = bSpectator ? MaxSpectators : MaxPlayers;
	// A limit of zero or below turns the check off; with 16, the session is full once sixteen are
	// registered.
	return Limit > 0 && GetNumRegisteredPlayers() >= Limit;
}

void AGameSession::RegisterPlayer(APlayerController* NewPlayer, const FString& UniqueId, bool bWasFromInvite)
{
	// Entries whose controller is gone are dropped first, so they stop counting towards capacity.
	RegisteredPlayers.RemoveAll([](const TWeakObjectPtr<APlayerController>& Entry) { return !Entry.IsValid(); });
	if (NewPlayer && !RegisteredPlayers.Contains(NewPlayer))
	{
		RegisteredPlayers.Add(NewPlayer);
	}
}

void AGameSession::UnregisterPlayer(const APlayerController* ExitingPlayer)
{
	RegisteredPlayers.RemoveAll([ExitingPlayer](const TWeakObjectPtr<APlayerController>& Entry) {
		return !Entry.IsValid() || Entry.Get(true) == ExitingPlayer;
	});
}

bool AGameSession::KickPlayer(APlayerController* KickedPlayer, const FText& KickReason)
{
	UNetConnection* Connection = KickedPlayer ? Cast<UNetConnection>(KickedPlayer->Player.Get()) : nullptr;
	if (!Connection)
	{
		return false;
	}
	Connection->Close(KickReason.ToString());
	return true;
}
