#pragma once

#include "Engine/PlayerState.h"

#include "OstrelPlayerState.generated.h"

// What every machine knows of one player beyond the engine's player state: the identity the server verified with
// the account database and a snapshot of the player's server profile. The server writes these; clients read them.
UCLASS()
class AOstrelPlayerState : public APlayerState
{
	GENERATED_BODY()

public:
	explicit AOstrelPlayerState(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

protected:
	UFUNCTION()
	void OnRep_AuthenticatedProfile();
	UFUNCTION()
	void OnRep_ServerProfileSnapshot();

	UFUNCTION(BlueprintImplementableEvent)
	void OnAuthenticatedProfileChanged();
	UFUNCTION(BlueprintImplementableEvent)
	void OnServerProfileSnapshotChanged();

	UPROPERTY(ReplicatedUsing = OnRep_AuthenticatedProfile, BlueprintReadOnly)
	FString AccountId;
	UPROPERTY(ReplicatedUsing = OnRep_AuthenticatedProfile, BlueprintReadOnly)
	FString AuthenticatedDisplayName;
	UPROPERTY(ReplicatedUsing = OnRep_AuthenticatedProfile, BlueprintReadOnly)
	bool bLoginDatabaseValidated = false;
	UPROPERTY(ReplicatedUsing = OnRep_ServerProfileSnapshot, BlueprintReadOnly)
	FString ProfileId;
	UPROPERTY(ReplicatedUsing = OnRep_ServerProfileSnapshot, BlueprintReadOnly)
	FString SaveSlotId;
	UPROPERTY(ReplicatedUsing = OnRep_ServerProfileSnapshot, BlueprintReadOnly)
	FString LastKnownLevelId;
	UPROPERTY(ReplicatedUsing = OnRep_ServerProfileSnapshot, BlueprintReadOnly)
	bool bServerProfileLoaded = false;
};
