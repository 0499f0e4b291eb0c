#pragma once

#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Set.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/World/TimerHandle.h"
#include "Http/IHttpRequest.h"
#include "Ostrel_Grove/Framework/OstrelAuthenticatedPlayerSession.h"
#include "Ostrel_Grove/Persistence/OstrelSessionLease.h"
#include "Ostrel_Grove/Persistence/OstrelStanceCheckpoint.h"

#include "OstrelGameMode.generated.h"

class AOstrelLevelGenerator;
class FJsonObject;
class UNetConnection;
class FOstrelServerOutbox;
struct FOstrelOutboxPost;
class UOstrelLevelTheme;

// The game mode of the play map on the dedicated server: it admits, spawns and places players and keeps their
// server-side records. Its configuration comes from [/Script/Ostrel_Grove.OstrelGameMode] in the game
// configuration; the addresses and keys have no built-in value.
UCLASS(Config = Game)
class AOstrelGameMode : public AGameMode
{
	GENERATED_BODY()

public:
	explicit AOstrelGameMode(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Development tools (warps, noclip, test inventory) are honoured only while this is set.
	UPROPERTY(Config, EditDefaultsOnly, Category = "Ostrel|Development")
	bool bAllowDevelopmentTools = false;

	// Theme of the first level, used by the arrival of a new life.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Ostrel|Levels")
	TObjectPtr<UOstrelLevelTheme> Level0Theme;

	// The public address this server must have to admit players; while empty (or not yet confirmed by the
	// public-address lookup) every join is refused.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString AuthorisedServerIP;
	// Password players must give in their login options; empty asks for none.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString ServerPassword;

	// The account database service and its request paths.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseURL;
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseValidatePath = TEXT("validate");
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseProfilePath = TEXT("profile");
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseSavePath = TEXT("save");
	// Sent as the server key header to the account database; comes from the server's configuration only.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Accounts")
	FString LoginDatabaseServerKey;

	// Answers a plain GET with the caller's public IP address as text.
	UPROPERTY(Config, VisibleAnywhere, Category = "Ostrel|Admission")
	FString ServerPublicIPResolveURL = TEXT("https://api.ipify.org");

	// ---- Queries over the admitted players ----
	// Copies the stored session; its validated flag is the lease-aware answer of IsPlayerLoginDatabaseValidated.
	UFUNCTION(BlueprintCallable, BlueprintPure, Category = "Ostrel|Admission")
	bool GetAuthenticatedPlayerSession(APlayerController* PC, FOstrelAuthenticatedPlayerSession& OutSession) const;
	// A validated session whose lease (on a dedicated server) was confirmed less than 35 s ago.
	UFUNCTION(BlueprintCallable, BlueprintPure, Category = "Ostrel|Admission")
	bool IsPlayerLoginDatabaseValidated(APlayerController* PC) const;

	// The level generator of the world, cached once found.
	AOstrelLevelGenerator* GetLevelGenerator();
	// Releases a held player once it is validated and its profile applied: spawns, places and registers its pawn.
	void FinalizePlayerLogin(APlayerController* PC);
	// Logs why, sends the player back to the main menu with Reason and ends its connection with the same text.
	void EndPlayerConnection(APlayerController* PC, const FString& Reason);
	// LoginDatabaseURL joined with Path by exactly one '/'.
	FString BuildLoginDatabaseURL(const FString& Path) const;
	// Both the account database's address and this server's key are configured.
	bool HasLoginDatabaseConfiguration() const;
	// The server key is a secret: it is only ever sent to an https address.
	bool IsLoginDatabaseSecure() const;
	// The validation path the join and the lease checks both use: "validate" when the setting is blank.
	FString GetLoginDatabaseValidatePath() const;
	// A POST of Body as JSON to Path of the account database with the server key; none (logged) when the address is
	// not https.
	FHttpRequestPtr CreateLoginDatabaseRequest(const FString& Path, const TSharedRef<FJsonObject>& Body) const;
	static UNetConnection* GetPlayerConnection(const APlayerController* PC);
	// The player's IP address without its port; empty for a player without a network connection.
	static FString GetPlayerNetworkAddress(const APlayerController* PC);

	// ---- Engine overrides ----
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void HandleStartingNewPlayer_Implementation(APlayerController* NewPlayer) override;
	void PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage) override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
	FString InitNewPlayer(APlayerController* NewPlayerController, const FString& UniqueId, const FString& Options,
		const FString& Portal = FString()) override;
	// The match start restarts every player without a pawn; on the official server a held or unvalidated player
	// must not get one that way.
	bool PlayerCanRestart(APlayerController* Player) override;

	// ---- Admission ----
	void ValidateJoiningPlayer(APlayerController* PC, const FString& ServerSession, const FString& PlayerAddress);
	void HandlePlayerValidationResponse(const TWeakObjectPtr<APlayerController>& WeakPC, const FString& PlayerAddress,
		const FString& ServerSession, FHttpResponsePtr Response, bool bConnectedSuccessfully);
	void StoreAuthenticatedSession(APlayerController* PC, const FString& PlayerAddress, const FString& AccountId,
		const FString& DisplayName, bool bValidated);
	void RequestPlayerProfile(APlayerController* PC, const FString& ServerSession, const FString& PlayerAddress);
	// Completion of the public-address lookup: a 200 reply's trimmed body becomes ResolvedPublicIP.
	void HandleServerPublicIPResponse(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully);

	// ---- Session leases ----
	void BeginSessionLease(APlayerController* PC, const FString& ServerSession);
	void TickSessionLeases();
	void RequestLeaseValidation(APlayerController* PC);
	void HandleLeaseValidationResponse(APlayerController* PC, const FGuid& RequestId, bool bValid, const FString& AccountId);
	void RevokeSessionLease(APlayerController* PC);
	// Drops the lease; its outstanding request is unbound first so that its completion never runs.
	void CancelSessionLeaseRequest(const TWeakObjectPtr<APlayerController>& WeakPC);

	// Every 10 s: a progress snapshot of each living player.
	void OnLevelSnapshotTimer();

	// ---- Per-player records of the server (game thread only) ----
	// The server's own public address, learned once per play start; every join is refused until it is known.
	FString ResolvedPublicIP;
	bool bPublicIPResolved = false;

	TMap<TWeakObjectPtr<APlayerController>, FOstrelSessionLease> SessionLeases;
	FTimerHandle SessionLeaseTimerHandle;
	// Wrong server passwords and lockouts, keyed by the client's IP address without its port.
	TMap<FString, int32> FailedPasswordAttempts;
	TMap<FString, double> PasswordLockoutUntil;
	// Logged in but not yet released into the world: no pawn is spawned for them.
	TSet<TWeakObjectPtr<APlayerController>> PlayersAwaitingLogin;
	TMap<TWeakObjectPtr<APlayerController>, FOstrelAuthenticatedPlayerSession> AuthenticatedSessions;
	TMap<TWeakObjectPtr<APlayerController>, int64> PlayerLifeIds;
	TMap<TWeakObjectPtr<APlayerController>, int64> PlayerSaveRevisions;
	// Pawns that died and whose death is not yet resolved.
	TSet<TWeakObjectPtr<APawn>> DeadPlayerPawns;
	FTimerHandle LevelSnapshotTimerHandle;
	TWeakObjectPtr<AOstrelLevelGenerator> LevelGenerator;

	// ==== Persistence, deaths and progress (OstrelGameModeDeaths/Persistence/Progress.cpp) ====
	// The game mode's own code above calls these; they are defined in those files.
	// Start-up recovery of the outbox; BeginPlay runs it on a dedicated server before the timers are set.
	void RecoverServerPersistence();
	// Starts the public-address lookup; its completion is HandleServerPublicIPResponse.
	void ResolveServerPublicIP();
	void CommitPlayerProgressSnapshot(APlayerController* PC, const FString& LastKnownLevelId);
	// An unsent outbox record whose "account" equals AccountId (letter case ignored).
	bool HasPendingRecordForAccount(const FString& AccountId) const;
	// Completion of the profile request: applies the profile and finalises the login, or ends the connection.
	void HandleProfileResponse(const TWeakObjectPtr<APlayerController>& WeakPC, const FString& PlayerName,
		FHttpResponsePtr Response, bool bConnectedSuccessfully);
	// The store cannot be trusted: profile loads and loot pickups are refused.
	bool bPersistenceBlocked = false;

	// -- Deaths and lives --
	// A death is handled once per pawn, and only for a player whose profile was applied; the pawn stays dead until
	// the account database answers the death record with a new life.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Lives")
	void HandlePlayerDeath(APawn* DeadPlayer);
	// The pawn's death is recorded and not yet answered with a new life.
	bool IsPawnDead(const APawn* Pawn) const;
	// The player's live life id: false without a profile, without a validated lease, while dead, or below 0.
	bool GetPlayerLifeId(APlayerController* PC, int64& OutLifeId) const;
	void RecordPlayerDeath(APawn* Pawn, const FString& EventId, int64 LifeId);
	// After an acknowledged death: fresh vitals and a fresh arrival in the first level, or back to the menu.
	void StartNewLifeArrival(APawn* Pawn);
	// Moves a pawn into Theme and begins its arrival there: to its checkpoint when one is given, else as a fresh
	// arrival. Through PlacePlayerArrival when set, else through the level generator's travel.
	bool TravelPlayerArrival(UOstrelLevelTheme* Theme, APawn* Pawn, const FOstrelStanceCheckpoint* Checkpoint);
	// Stands in for the level generator's travel (tests set it).
	TFunction<bool(UOstrelLevelTheme* Theme, APawn* Pawn, const FOstrelStanceCheckpoint* Checkpoint)> PlacePlayerArrival;

	// -- Outbox --
	bool CommitServerOperation(const FString& OperationId, const FString& Operation, const FString& AccountId, const FString& Body);
	void SendServerOperation(const FString& OperationId);
	void HandleServerOperationResponse(const FString& OperationId, bool bIsDeath, FHttpResponsePtr Response, bool bConnectedSuccessfully);
	FString MakeServerOperationPath(const FString& OperationId) const;
	// The commit step of a loot pickup: the claim and the taker's progress become durable together, or neither does.
	bool CommitLootClaimWithSave(APlayerController* PC, const FString& ClaimDirectory, const FString& ClaimKey);
	bool IsPersistenceBlocked() const;
	// Created on first use over the saved folder; holds the pending and in-flight operation tables.
	FOstrelServerOutbox& GetServerOutbox();
	// The outbox's sender: one POST to the account database, answered through HandleServerOperationResponse.
	bool PostServerOperation(const FOstrelOutboxPost& Post);
	TSharedPtr<FOstrelServerOutbox> ServerOutbox;
	// Dead pawns by the event id of their pending death record.
	TMap<FString, TWeakObjectPtr<APawn>> PendingDeathOperations;
	// The server key travels only over https; refusals are logged once.
	bool bReportedInsecureLoginDatabaseURL = false;

	// -- Progress --
	bool BuildPlayerSaveBody(APlayerController* PC, const FString& LevelId, FString& OutAccountId, FString& OutBody);
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Progress")
	void RecordPlayerLevelSnapshot(APlayerController* PC, const FString& LastKnownLevelId);
	// ==== End of the persistence block ====
};
