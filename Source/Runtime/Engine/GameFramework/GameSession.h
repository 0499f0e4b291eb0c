#pragma once

#include "Core/Text.h"
#include "Engine/GameFramework/Info.h"

#include "GameSession.generated.h"

class APlayerController;

// The server's session: who may join (player limit) and who is registered.
UCLASS(Config = Game, NotPlaceable)
class AGameSession : public AInfo
{
	GENERATED_BODY()

public:
	explicit AGameSession(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// 0 means no limit.
	UPROPERTY(Config)
	int32 MaxPlayers = 16;
	UPROPERTY(Config)
	int32 MaxSpectators = 2;
	UPROPERTY()
	FName SessionName;

	// Reads "?MaxPlayers=" from the game's options.
	virtual void InitOptions(const FString& Options);
	// An error text refuses the login: "Server full." when the session is at capacity.
	virtual FString ApproveLogin(const FString& Options);
	virtual bool AtCapacity(bool bSpectator) const;
	virtual void RegisterPlayer(APlayerController* NewPlayer, const FString& UniqueId, bool bWasFromInvite);
	virtual void UnregisterPlayer(const APlayerController* ExitingPlayer);
	// Ends a remote player's connection with the reason, which the client reports; its pawn and controller go when
	// the connection closes. False for a player without a network connection.
	virtual bool KickPlayer(APlayerController* KickedPlayer, const FText& KickReason);
	virtual void HandleMatchIsWaitingToStart() {}
	virtual void HandleMatchHasStarted() {}
	int32 GetNumRegisteredPlayers() const { return RegisteredPlayers.Num(); }

private:
	TArray<TWeakObjectPtr<APlayerController>> RegisteredPlayers;
};
