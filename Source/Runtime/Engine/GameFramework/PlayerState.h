/*
 * Holds one player's values behind plain getters and setters. The setters only store the value,
 * and replication carries it from the server to the clients, so a change made on a client stays
 * there. The pawn link is separate: it is not replicated, and no method here sets it, which is why
 * APawn is a friend.
 */
#pragma once

#include "Engine/GameFramework/Info.h"

#include "PlayerState.generated.h"

class APawn;
class AController;
class APlayerController;

// What every machine knows of one player: name, id, score, spectator state and the pawn it controls.
UCLASS(BlueprintType, Blueprintable, NotPlaceable)
class APlayerState : public AInfo
{
	GENERATED_BODY()

public:
	explicit APlayerState(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	virtual void SetPlayerName(const FString& S);
	UFUNCTION(BlueprintCallable)
	FString GetPlayerName() const { return PlayerNamePrivate; }
	int32 GetPlayerId() const { return PlayerId; }
	void SetPlayerId(int32 NewId) { PlayerId = NewId; }
	float GetScore() const { return Score; }
	void SetScore(float NewScore) { Score = NewScore; }
	bool IsSpectator() const { return bIsSpectator; }
	void SetIsSpectator(bool bNewSpectator) { bIsSpectator = bNewSpectator; }
	bool IsOnlyASpectator() const { return bOnlySpectator; }
	void SetIsOnlyASpectator(bool bNewSpectator) { bOnlySpectator = bNewSpectator; }
	bool IsABot() const { return bIsABot; }
	void SetIsABot(bool bNewIsABot) { bIsABot = bNewIsABot; }
	bool IsInactive() const { return bIsInactive; }

	APawn* GetPawn() const { return PawnPrivate; }
	// Null when there is no pawn or it is not a T.
	template <typename T>
	T* GetPawn() const
	{
		return Cast<T>(PawnPrivate);
	}
	// The controller that owns this player state (its owner).
	AController* GetOwningController() const;
	// Null when the owner is some other controller, as it is for a bot.
	APlayerController* GetPlayerController() const;

	void PostInitializeComponents() override;
	void Destroyed() override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// Runs on a client when a replicated name arrives; SetPlayerName does not call it.
	UFUNCTION()
	virtual void OnRep_PlayerName() {}

protected:
	UPROPERTY(Replicated)
	float Score = 0.0f;
	// 0 stands for unassigned; PostInitializeComponents replaces it on the authority.
	UPROPERTY(Replicated)
	int32 PlayerId = 0;
	UPROPERTY(Replicated)
	bool bIsSpectator = false;
	UPROPERTY(Replicated)
	bool bOnlySpectator = false;
	UPROPERTY(Replicated)
	bool bIsABot = false;
	UPROPERTY(Replicated)
	bool bIsInactive = false;

private:
	friend class APawn;

	UPROPERTY(ReplicatedUsing = OnRep_PlayerName)
	FString PlayerNamePrivate;
	UPROPERTY(Transient)
	TObjectPtr<APawn> PawnPrivate;
};
