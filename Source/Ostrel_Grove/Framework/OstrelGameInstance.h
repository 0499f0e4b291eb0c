#pragma once

#include "Core/Map.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Http/IHttpRequest.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "OstrelGameInstance.generated.h"

class UNetConnection;
class UOstrelLevelRegistry;

// What the server keeps of one redeemed join between the encryption handshake and the player's admission.
struct FOstrelServerHandshakeSession
{
	FString ServerSession;
	// Platform-clock second after which the admission no longer accepts it.
	double ExpiresAtSeconds = 0.0;
};

// The game's process-long object. Here: the level registry every level lookup goes through, and the server half of
// an encrypted join (redeeming the client's join credential with the account service for the connection key and the
// server session that the game mode's admission later takes).
UCLASS(Config = Game, Transient, BlueprintType, Blueprintable)
class UOstrelGameInstance : public UGameInstance
{
	GENERATED_BODY()

public:
	static constexpr double HandshakeSessionLifetimeSeconds = 35.0;
	static constexpr float JoinRedeemTimeoutSeconds = 10.0f;
	static constexpr int32 ServerSessionLength = 43;
	static constexpr int32 ConnectionKeyBytes = 32;
	static constexpr int32 MinServerKeyLength = 32;

	UOstrelGameInstance() = default;

	// The text of the last connection failure, for the front end to show; the player controller writes it when the
	// server sends this client back to the main menu.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Connection")
	FString LastConnectionFailure;

	// ---- Level registry ----
	// The level the local player is in, for the menus and overlays.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FText CurrentLevelName;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FText CurrentLevelSubtitle;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	int32 CurrentThreatClass = 0;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FString CurrentThreatSafety;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FString CurrentThreatStability;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FString CurrentThreatEntities;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	bool bHasCurrentLevelState = false;
	// The URL of the last game map played, so the front end can return to it.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Levels")
	FString LastGameMapURL;
	void SetCurrentLevelState(const FText& Name, const FText& Subtitle, int32 ThreatClass, const FString& Safety, const FString& Stability,
		const FString& Entities);

	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Levels")
	TSoftObjectPtr<UOstrelLevelRegistry> LevelRegistryAsset;
	UPROPERTY(Transient)
	TObjectPtr<UOstrelLevelRegistry> LoadedLevelRegistry;

	// The configured registry, loaded on first use; none (and tried again next time) when it names no registry.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	UOstrelLevelRegistry* GetLevelRegistry();
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	UOstrelLevelTheme* FindRegisteredThemeById(EOstrelLevelId LevelId);
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	UOstrelLevelTheme* FindRegisteredThemeByStableId(const FString& StableLevelId);
	// Empties OutThemes, then lists the registry's menu themes.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	void GetMenuLevelThemes(TArray<UOstrelLevelTheme*>& OutThemes, bool bIncludeDevOnly);
	// Empties OutThemes, then lists the themes the official server may host.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	void GetServerAllowedLevelThemes(TArray<UOstrelLevelTheme*>& OutThemes);
	// False without a registry: nothing may be hosted that cannot be checked.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Levels")
	bool IsThemeAllowedOnMasterServer(UOstrelLevelTheme* Theme);

	// ---- Encrypted joins, server half ----
	// Redeems the joining client's credential with the account service; the reply carries the connection key for
	// the engine and the server session for the admission.
	void ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate) override;
	void HandleJoinRedeemResponse(const TWeakObjectPtr<UNetConnection>& WeakConnection, FHttpResponsePtr Response,
		bool bConnectedSuccessfully, const FOnEncryptionKeyResponse& Delegate);
	// A connection that cannot be encrypted is always refused.
	EEncryptionFailureAction ReceivedNetworkEncryptionFailure(UNetConnection* Connection) override
	{
		return EEncryptionFailureAction::RejectConnection;
	}
	// The server session redeemed for this connection, at most once; empty when none or lapsed.
	FString TakeServerSessionForConnection(UNetConnection* Connection);

	TMap<TWeakObjectPtr<UNetConnection>, FOstrelServerHandshakeSession> ServerHandshakeSessions;

	// ---- Encrypted joins, client half: the key hand-over ----
	// Hands the pending connection key to the engine at most once; the pending join is forgotten either way.
	void ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate) override;
	// The join the account service granted: its credential, the 32-byte connection key and when both lapse.
	FString JoinToken;
	TArray<uint8> JoinEncryptionKey;
	double JoinCredentialExpiresAt = 0.0;
};
