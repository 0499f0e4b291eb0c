#pragma once

#include "Engine/GameFramework/PlayerState.h"

#include "OstrelPlayerState.generated.h"

// What every machine knows of one player beyond the engine's player state: the identity the server verified with
// the account database and a snapshot of the player's server profile. The server writes these; clients read them
// and learn of changes through the two events. The player's text chat ("Chat") and voice ("Voice") live here too,
// found by class rather than kept in members.
UCLASS()
class AOstrelPlayerState : public APlayerState
{
	GENERATED_BODY()

public:
	explicit AOstrelPlayerState(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	// ---- Authenticated identity ----
	UFUNCTION(BlueprintPure, Category = "Ostrel|Identity")
	FString GetAccountId() const { return AccountId; }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Identity")
	FString GetAuthenticatedDisplayName() const { return AuthenticatedDisplayName; }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Identity")
	bool IsLoginDatabaseValidated() const { return bLoginDatabaseValidated; }
	// Any trace of an identity counts: the validation flag, an account id or a display name.
	UFUNCTION(BlueprintPure, Category = "Ostrel|Identity")
	bool HasAuthenticatedProfile() const;

	// ---- Server profile snapshot ----
	UFUNCTION(BlueprintPure, Category = "Ostrel|Profile")
	FString GetProfileId() const { return ProfileId; }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Profile")
	FString GetSaveSlotId() const { return SaveSlotId; }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Profile")
	FString GetLastKnownLevelId() const { return LastKnownLevelId; }
	// The server has applied the player's profile; only then may the game mode place the player's pawn.
	UFUNCTION(BlueprintPure, Category = "Ostrel|Profile")
	bool HasServerProfileSnapshot() const { return bServerProfileLoaded; }

	// ---- Server-side writers (strings are stored trimmed; ignored on a machine without authority) ----
	// A non-empty display name also becomes the engine player name.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Identity")
	void SetAuthenticatedProfile(const FString& InAccountId, const FString& InDisplayName, bool bInLoginDatabaseValidated);
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Profile")
	void SetServerProfileSnapshot(const FString& InProfileId, const FString& InSaveSlotId, const FString& InLastKnownLevelId);
	// Recording a level also marks the profile as loaded.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Profile")
	void SetLastKnownLevelId(const FString& InLastKnownLevelId);
	// Forgets identity and profile alike; the engine player name stays.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Identity")
	void ClearAuthenticatedProfile();

protected:
	UFUNCTION()
	void OnRep_AuthenticatedProfile();
	UFUNCTION()
	void OnRep_ServerProfileSnapshot();

	// Raised on the server by the setters and on clients when a field of the group replicates.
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

private:
	// True on the authority; elsewhere logs that Setter was refused.
	bool CanWriteProfile(const TCHAR* Setter) const;
};
