#pragma once

#include "Core/Function.h"
#include "Core/Map.h"
#include "Core/Text.h"
#include "CoreUObject/ScriptDelegates.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/TimerHandle.h"
#include "Http/IHttpRequest.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include "OstrelGameInstance.generated.h"

class APlayerController;
class UNetConnection;
class UOstrelLevelRegistry;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOstrelLoginSucceeded, const FString&, AuthToken, const FString&, DisplayName);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOstrelLoginFailed, const FString&, Reason);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOstrelAuthSessionCleared);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOstrelLoginServiceStatusChanged, bool, bOnline, const FString&, Message);

// What the server keeps of one redeemed join between the encryption handshake and the player's admission.
struct FOstrelServerHandshakeSession
{
	FString ServerSession;
	// Platform-clock second after which the admission no longer accepts it.
	double ExpiresAtSeconds = 0.0;
};

// The game's process-long object. On a client: the player's sign-in with the account web service (password or
// browser sign-in, the remembered sign-in, sign-out), the service status the main menu shows, the join of the
// official server with its connection key, and the level state of the front end. On the server: the redemption of
// a joining client's credential for the connection key and the server session that the admission later takes.
// Everything here runs on the game thread; every web reply handler holds a weak reference to this object.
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
	static constexpr int32 JoinTokenLength = 43;
	static constexpr double JoinCredentialLifetimeSeconds = 30.0;
	static constexpr float JoinRequestTimeoutSeconds = 10.0f;
	static constexpr float LoginHealthTimeoutSeconds = 10.0f;
	static constexpr float LogoutTimeoutSeconds = 10.0f;
	static constexpr float BrowserLoginStartTimeoutSeconds = 15.0f;
	static constexpr float BrowserLoginPollTimeoutSeconds = 10.0f;
	static constexpr float BrowserLoginPollIntervalSeconds = 2.0f;
	static constexpr double BrowserLoginLifetimeSeconds = 300.0;
	static constexpr int32 BrowserLoginMaxPollFailures = 3;

	UOstrelGameInstance() = default;

	// Loads the remembered sign-in (not in unattended runs).
	void Init() override;
	// Back to the menu: the reason the connection ended (the server stopping, a lost connection) becomes
	// LastConnectionFailure, and the account service's state is checked again, as it may have gone with the server.
	void ReturnToMainMenu() override;

	// ---- Connection and level state of the front end ----
	// The text of the last connection failure, for the front end to show; the player controller writes it when the
	// server sends this client back to the main menu, and ReturnToMainMenu when the connection ended otherwise.
	UPROPERTY(Transient, BlueprintReadOnly, Category = "Ostrel|Connection")
	FString LastConnectionFailure;
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FText CurrentLevelName = FText::FromString(TEXT("Level 0"));
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FText CurrentLevelSubtitle = FText::FromString(TEXT("The Lobby"));
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	int32 CurrentThreatClass = 1;
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FString CurrentThreatSafety = TEXT("Safe");
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FString CurrentThreatStability = TEXT("Unstable");
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FString CurrentThreatEntities = TEXT("Devoid of Entities");
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	bool bGameInProgress = false;
	UPROPERTY(BlueprintReadWrite, Category = "Ostrel|Level")
	FString LastGameMapURL;

	// ---- Level registry ----
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Levels")
	TSoftObjectPtr<UOstrelLevelRegistry> LevelRegistryAsset;
	UPROPERTY(Transient)
	TObjectPtr<UOstrelLevelRegistry> LoadedLevelRegistry;

	// ---- Configuration of the official server and the account service (no built-in addresses) ----
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Online")
	FString MasterServerAddress;
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Online")
	int32 MasterServerPort = 7777;
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Online")
	FString MasterServerPassword;
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Online")
	FString LoginApiBaseURL;
	UPROPERTY(Config, BlueprintReadOnly, Category = "Ostrel|Online")
	FString LoginHealthPath = TEXT("health");

	// ---- Sign-in state ----
	// The signed-in player's session token; empty means signed out. Never logged or shown.
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	FString AuthSessionToken;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	FString AuthPlayerDisplayName;
	// A password or browser sign-in is under way (only one of either kind at a time).
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	bool bLoginRequestInFlight = false;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	bool bLoginServiceStatusRequestInFlight = false;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	bool bLastLoginServiceOnline = false;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	bool bLastJoinServiceEnabled = false;
	UPROPERTY(BlueprintReadOnly, Category = "Ostrel|Online")
	FString LastLoginServiceStatusMessage;

	UPROPERTY(BlueprintAssignable, Category = "Ostrel|Online")
	FOstrelLoginSucceeded OnLoginSucceeded;
	UPROPERTY(BlueprintAssignable, Category = "Ostrel|Online")
	FOstrelLoginFailed OnLoginFailed;
	UPROPERTY(BlueprintAssignable, Category = "Ostrel|Online")
	FOstrelAuthSessionCleared OnAuthSessionCleared;
	UPROPERTY(BlueprintAssignable, Category = "Ostrel|Online")
	FOstrelLoginServiceStatusChanged OnLoginServiceStatusChanged;

	// ---- Account service addresses ----
	// LoginApiBaseURL joined with Path by one '/'; the empty path gives the service's origin.
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	FString BuildLoginApiURL(const FString& Path) const;
	// Only an https service is ever used.
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	bool HasConfiguredLoginApi() const;
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	bool HasConfiguredMasterServer() const;
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	bool HasAuthSession() const { return !AuthSessionToken.IsEmpty(); }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	FString GetAuthPlayerDisplayName() const { return AuthPlayerDisplayName; }
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	FString GetEffectivePlayerDisplayName(const FString& FallbackName) const;
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	FString GetAuthTokenForConnection(const FString& OverrideAuthToken) const;

	// ---- Service status, password sign-in and sign-out ----
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void RequestLoginServiceStatus();
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void RequestLogin(const FString& Username, const FString& Password);
	// Stores a sign-in (trimmed); any join credential held for the previous one is dropped. No event.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void SetAuthSession(const FString& AuthToken, const FString& DisplayName);
	// Signs out: the remembered sign-in, the join credential and a running browser sign-in go too.
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void ClearAuthSession();

	void HandleLoginServiceStatusResponse(FHttpResponsePtr Response, bool bConnectedSuccessfully);
	void HandleLoginResponse(FHttpResponsePtr Response, bool bConnectedSuccessfully, const FString& TrimmedUsername);
	void BroadcastLoginFailure(const FString& Reason);
	void SetLoginServiceStatus(bool bOnline, const FString& Message);
	// Whether a health reply says the service is online; OutMessage is its message (or a diagnostic), and
	// OutJoinEnabled, when given, becomes true only for an online reply with "joining_enabled": true.
	static bool ParseLoginServiceHealth(const FString& Body, FString& OutMessage, bool* OutJoinEnabled = nullptr);

	// ---- Browser sign-in: the service's approval page in the player's browser, then a poll every 2 s ----
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void RequestBrowserLogin();
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Online")
	void CancelBrowserLogin();
	void TerminateBrowserLogin(const FString& Reason);
	void PollBrowserLogin();
	void HandleBrowserLoginStartResponse(int32 Generation, FHttpResponsePtr Response, bool bConnectedSuccessfully);
	// True when the attempt should poll again.
	bool HandleBrowserLoginPollResponse(int32 Generation, bool bSucceeded, int32 StatusCode, const FString& Body);

	int32 BrowserLoginPollFailures = 0;
	FString BrowserLoginPollToken;
	FTimerHandle BrowserLoginPollTimer;
	// Platform-clock second at which the running browser sign-in expires.
	double BrowserLoginDeadline = 0.0;
	// Raised at every start and every end of a browser sign-in, so that replies of an ended attempt are ignored.
	int32 BrowserLoginGeneration = 0;

	// ---- Encrypted joins, client half ----
	// Asks the account service for a join credential and connection key, then travels to the official server.
	void RequestOfficialServerJoin(APlayerController* PlayerController, TFunction<void(bool bSuccess, const FString& Message)> Completion);
	void HandleJoinResponse(int32 Generation, const TWeakObjectPtr<APlayerController>& WeakController, double SentAtSeconds,
		FHttpResponsePtr Response, bool bConnectedSuccessfully, const TFunction<void(bool, const FString&)>& Completion);
	// The travel address of the official server carrying AuthToken, only when that is the join credential held now.
	UFUNCTION(BlueprintPure, Category = "Ostrel|Online")
	FString BuildMasterServerTravelURL(const FString& AuthToken) const;
	// Hands the pending connection key to the engine at most once; the pending join is forgotten either way.
	void ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate) override;
	void InvalidateJoinCredential();

	// The join the account service granted: its credential, the 32-byte connection key and when both lapse.
	TArray<uint8> JoinEncryptionKey;
	FString JoinToken;
	double JoinCredentialExpiresAt = 0.0;
	int32 JoinRequestGeneration = 0;
	bool bJoinRequestInFlight = false;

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
	// The credential a joining connection presents to the admission: its redeemed server session, taken once.
	FString GetAuthTokenForConnection(UNetConnection* Connection) { return TakeServerSessionForConnection(Connection); }

	TMap<TWeakObjectPtr<UNetConnection>, FOstrelServerHandshakeSession> ServerHandshakeSessions;

	// ---- Loop-back network probe ----
	// Once per process with -OstrelNetworkProbe: signs in from the private session file for the fixed loop-back
	// destination, waits for the menu's health check and then calls ConnectToOfficialServer (the menu's own join).
	void StartNetworkProbeSignIn(UObject* MainMenu, TFunction<void()> ConnectToOfficialServer);
	bool bNetworkProbeStarted = false;

	// ---- Level state and registry ----
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Level")
	void UpdateFromThemeData(const FText& LevelName, const FText& Subtitle, int32 ThreatClass, const FString& Safety,
		const FString& Stability, const FString& Entities);
	UFUNCTION(BlueprintCallable, Category = "Ostrel|Level")
	void ClearGameState();
	UFUNCTION(BlueprintPure, Category = "Ostrel|Level")
	bool CanContinueGame() const { return bGameInProgress && !LastGameMapURL.IsEmpty(); }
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

private:
	// The busy sign-in is a password sign-in: cancelling a browser sign-in or signing out leaves it running.
	bool bPasswordLoginInFlight = false;
	// Ends a running browser sign-in without a failure event.
	void ResetBrowserLogin();
	// An account service request with the path joined to the service address; null when none can be made.
	FHttpRequestPtr CreateLoginApiRequest(const FString& Verb, const FString& Path) const;
};

// Deletes the remembered sign-in at its standard place, except in unattended runs and on a dedicated server.
void ForgetRememberedSession(const UOstrelGameInstance* GameInstance);
