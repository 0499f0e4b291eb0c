#pragma once

#include "Core/Text.h"
#include "CoreUObject/ObjectPtr.h"
#include "Slate/Styling/SlateBrush.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelMainMenu.generated.h"

class SButton;
class SWidget;
class UOstrelGameInstance;
class UTexture2D;

// One result of a session search, for designers' server lists.
USTRUCT(BlueprintType)
struct FOstrelServerEntry
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	FString ServerName;
	UPROPERTY(BlueprintReadOnly)
	FString HostName;
	UPROPERTY(BlueprintReadOnly)
	int32 CurrentPlayers = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 MaxPlayers = 0;
	// Milliseconds.
	UPROPERTY(BlueprintReadOnly)
	int32 Ping = 0;
	UPROPERTY(BlueprintReadOnly)
	FString MapName;
	UPROPERTY(BlueprintReadOnly)
	int32 SearchResultIndex = 0;
};

// The client's starting menu and its only way into the game: it signs the player in through the browser, shows
// whether online joining is available, joins the one official server, opens the settings page and the first-steps
// guide, and quits. The whole tree is built in code once; every label, enabled state and visibility is bound to the
// widget's and the game instance's state and read again every frame.
UCLASS(Config = Game)
class UOstrelMainMenu : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelMainMenu();

	// ---- Designer settings ----
	UPROPERTY(Transient)
	TObjectPtr<UTexture2D> NativeBackdropTexture;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Menu")
	FString DefaultMapPath = TEXT("/Game/_Game/Maps/Lvl_0_Lobby");
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Menu")
	FString SessionName = TEXT("OstrelSession");
	UPROPERTY(BlueprintReadWrite, Category = "Menu")
	int32 SelectedServerIndex = -1;
	UPROPERTY(BlueprintReadOnly, Category = "Menu")
	TArray<FOstrelServerEntry> ServerList;
	// The maker's web site; its "/discord" page is the community invitation. Empty: the button is collapsed.
	UPROPERTY(Config)
	FString CommunitySiteURL;

	// ---- Operations ----
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void ConnectToOfficialServer(const FString& AuthToken);
	// Only ever joins the official server; the address, port and password are ignored.
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void DirectConnect(const FString& IPAddress, int32 Port, const FString& Password, const FString& AuthToken);
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void JoinSelectedServer();
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void LoginAndConnectToOfficialServer(const FString& Username, const FString& Password);
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void RequestLogin(const FString& Username, const FString& Password);
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void Logout();
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void QuitGame();
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void RefreshLoginServiceStatus();
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void RefreshServerList(bool bIsLAN);
	// Always refused: only the official dedicated server hosts games.
	UFUNCTION(BlueprintCallable, Category = "Menu")
	void HostGame(const FString& InServerName, int32 MaxPlayers, bool bIsLAN);

	UFUNCTION(BlueprintPure, Category = "Menu")
	bool CanContinueGame() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	FString GetAuthPlayerDisplayName() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	FText GetCurrentLevelName() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	int32 GetCurrentThreatClass() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	FString GetPlayerDisplayName() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	bool HasAuthSession() const;
	UFUNCTION(BlueprintPure, Category = "Menu")
	bool IsLoggedIn() const;

	// ---- Designer events ----
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnAuthStateChanged(bool bIsLoggedIn, const FString& DisplayName);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnConnectionFailed(const FString& Reason);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnConnectionStarted();
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnHostingStarted();
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLevelInfoAvailable(const FText& LevelName, const FText& Subtitle, int32 ThreatClass, const FString& Safety,
		const FString& Stability, const FString& Entities, bool bCanContinue);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLoggedOut();
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLoginFailed(const FString& Reason);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLoginServiceStatusChanged(bool bOnline, const FString& Message);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLoginStarted();
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnLoginSucceeded(const FString& AuthToken, const FString& DisplayName);
	UFUNCTION(BlueprintImplementableEvent, Category = "Menu")
	void OnServerListUpdated(const TArray<FOstrelServerEntry>& Servers);

	// ---- The game instance's events ----
	UFUNCTION()
	void HandleLoginSucceeded(const FString& AuthToken, const FString& DisplayName);
	UFUNCTION()
	void HandleLoginFailed(const FString& Reason);
	UFUNCTION()
	void HandleAuthSessionCleared();
	UFUNCTION()
	void HandleLoginServiceStatusChanged(bool bOnline, const FString& Message);

	// ---- Operations of the tree's controls ----
	FReply StartPrimaryAction();
	FReply CancelSignIn();
	FReply SignOut();
	FReply RefreshOnlineStatus();
	FReply OpenSettings();
	FReply CloseSettings();
	FReply OpenGuide();
	FReply CloseGuide();
	// Joins once after a sign-in the player started here, as soon as the availability check allows it.
	void TryStartPendingOfficialJoin();
	void HandleCreateSessionComplete(FName InSessionName, bool bWasSuccessful);
	void HandleFindSessionsComplete(bool bWasSuccessful);
	void HandleJoinSessionComplete(FName InSessionName);
	void HandleDestroySessionComplete(FName InSessionName, bool bWasSuccessful);

	// ---- What the tree shows, derived from the state ----
	FText GetPrimaryActionLabel() const;
	bool IsPrimaryActionEnabled() const;
	FText GetAvailabilityBannerText() const;
	FText GetStatusLineText() const;
	FText GetAccountLineText() const;
	FText GetAccountToolTipText() const;
	// 2 the guide, 1 the settings page, 0 the overview.
	int32 GetPageIndex() const;
	FVector2D GetFrameSize() const;

	// ---- Native state ----
	FString StatusMessage;
	bool bHasMenuScene = false;
	FSlateBrush BackdropBrush;
	TSharedPtr<SButton> PrimaryActionButton;
	TSharedPtr<SButton> CancelSignInButton;
	TSharedPtr<SButton> SettingsButton;
	TSharedPtr<SButton> SettingsFocusTarget;
	bool bSettingsOpen = false;
	TSharedPtr<SButton> GuideButton;
	TSharedPtr<SButton> GuideBackButton;
	bool bGuideOpen = false;
	// A sign-in the player started from the menu should lead straight into the official server.
	bool bPendingOfficialEntry = false;

	TSharedRef<SWidget> RebuildWidget() override;
	void NativeConstruct() override;
	void NativeDestruct() override;
	FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent) override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;

private:
	UOstrelGameInstance* GetOstrelGameInstance() const;
	bool IsSignedIn() const;
	bool IsChecking() const;
	bool IsJoiningAvailable() const;
	bool IsWaitingForBrowser() const;
	void FailConnection(const FString& Reason);
	void EnsureSessionInterface();
	// The reply that moves user focus to the button, or a plain handled reply without one.
	static FReply FocusOn(const TSharedPtr<SButton>& Button);

	TSharedRef<SWidget> BuildOverviewPage();
	TSharedRef<SWidget> BuildLeftCard();
	TSharedRef<SWidget> BuildAccountControls();
	TSharedRef<SWidget> BuildBeforeYouEnterStrip();
	TSharedRef<SWidget> BuildSettingsPage();
	TSharedRef<SWidget> BuildGuidePage();
};
