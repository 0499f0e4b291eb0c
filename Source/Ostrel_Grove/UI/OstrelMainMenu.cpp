/*
 * Keeps the starting menu's state and answers its buttons, keys and login events. The game
 * instance owns the session, the availability flags and the level data; the menu reads them
 * through small null-tolerant queries and adds its own status text, open-page flags and a
 * pending-join intent. Each path into the game ends in ConnectToOfficialServer, which checks its
 * gates in order before it asks for a join. A login sets the intent, and
 * TryStartPendingOfficialJoin spends it once no availability check is running. Handlers are bound
 * in NativeConstruct before the first status request and removed in NativeDestruct.
 */
#include "Ostrel_Grove/UI/OstrelMainMenu.h"

#include "Core/PlatformMisc.h"
#include "CoreUObject/ConstructorHelpers.h"
#include "Engine/Assets/Texture2D.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Social/OstrelMicrophoneCheckModel.h"
#include "Slate/Widgets/SButton.h"

namespace
{
const TCHAR* const NotConfiguredText = TEXT("The official server is not configured yet. Online play is currently unavailable.");
const TCHAR* const NoGameInstanceText = TEXT("Game instance is not available.");

const TCHAR* YesNo(bool bValue)
{
	return bValue ? TEXT("Yes") : TEXT("No");
}

// Looked up once per process; every later menu shares the same texture.
UTexture2D* FindBackdropTexture()
{
	// FObjectFinder may only run while a UObject is being constructed, so this function must stay
	// reachable from constructors alone.
	static ConstructorHelpers::FObjectFinder<UTexture2D> Backdrop(TEXT("/Game/Ostrel/UI/T_MainMenuLevel0.T_MainMenuLevel0"));
	return Backdrop.Object;
}
} // namespace

UOstrelMainMenu::UOstrelMainMenu()
{
	// BackdropBrush is not a UPROPERTY, so it does not keep its texture alive. This reflected
	// pointer does, and must hold the texture for as long as the brush uses it.
	NativeBackdropTexture = FindBackdropTexture();
	BackdropBrush.DrawAs = ESlateBrushDrawType::Image;
	BackdropBrush.SetResourceObject(NativeBackdropTexture);
	BackdropBrush.SetImageSize(FVector2D(1920.0, 1080.0));
}

UOstrelGameInstance* UOstrelMainMenu::GetOstrelGameInstance() const
{
	const UWorld* World = GetWorld();
	// Null without a world, and also when the running game instance is of another class, because
	// Cast then yields null. Callers must handle both.
	return World ? Cast<UOstrelGameInstance>(World->GetGameInstance()) : nullptr;
}

bool UOstrelMainMenu::IsSignedIn() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance && GameInstance->HasAuthSession();
}

bool UOstrelMainMenu::IsChecking() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	// False without a game instance as well, so false alone does not prove that a check has
	// finished.
	return GameInstance && GameInstance->bLoginServiceStatusRequestInFlight;
}

bool UOstrelMainMenu::IsJoiningAvailable() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	// Both flags must hold: a service that is online with joining switched off still counts as
	// unavailable.
	return GameInstance && GameInstance->bLastLoginServiceOnline && GameInstance->bLastJoinServiceEnabled;
}

bool UOstrelMainMenu::IsWaitingForBrowser() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance && GameInstance->bLoginRequestInFlight;
}

void UOstrelMainMenu::NativeConstruct()
{
	Super::NativeConstruct();
	SetIsFocusable(true);
	EnsureSessionInterface();

	UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	if (!GameInstance)
	{
		return;
	}
	// NativeConstruct can run again on the same widget. The unique form keeps one binding per
	// handler, so one login is not handled twice.
	GameInstance->OnLoginSucceeded.AddUniqueDynamic(this, &UOstrelMainMenu::HandleLoginSucceeded);
	GameInstance->OnLoginFailed.AddUniqueDynamic(this, &UOstrelMainMenu::HandleLoginFailed);
	GameInstance->OnAuthSessionCleared.AddUniqueDynamic(this, &UOstrelMainMenu::HandleAuthSessionCleared);
	GameInstance->OnLoginServiceStatusChanged.AddUniqueDynamic(this, &UOstrelMainMenu::HandleLoginServiceStatusChanged);

	// The bindings report only later changes, so the current level, sign-in and service state are
	// replayed to the designer events here.
	OnLevelInfoAvailable(GameInstance->CurrentLevelName, GameInstance->CurrentLevelSubtitle, GameInstance->CurrentThreatClass,
		GameInstance->CurrentThreatSafety, GameInstance->CurrentThreatStability, GameInstance->CurrentThreatEntities,
		GameInstance->bGameInProgress);
	OnAuthStateChanged(GameInstance->HasAuthSession(), GameInstance->AuthPlayerDisplayName);
	// An empty message means there is no earlier service result to replay.
	if (!GameInstance->LastLoginServiceStatusMessage.IsEmpty())
	{
		OnLoginServiceStatusChanged(GameInstance->bLastLoginServiceOnline, GameInstance->LastLoginServiceStatusMessage);
	}

	// A remembered sign-in, or a return after the server refused the player, shows the menu and never joins by itself.
	bPendingOfficialEntry = false;
	// Sent after the handlers are bound and the intent is cleared: the answer reaches this menu,
	// and it cannot set off a join left over from an earlier sign-in.
	GameInstance->RequestLoginServiceStatus();

	// The reason the player was sent back stays on screen, also when the menu is built again.
	if (!GameInstance->LastConnectionFailure.IsEmpty())
	{
		StatusMessage = GameInstance->LastConnectionFailure;
	}
}

void UOstrelMainMenu::NativeDestruct()
{
	// Stops a running microphone check however the menu goes away, not just through its own
	// buttons.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		// Mirrors the four bindings of NativeConstruct; a handler added there needs its removal
		// here, or a menu that is no longer shown keeps reacting.
		GameInstance->OnLoginSucceeded.RemoveDynamic(this, &UOstrelMainMenu::HandleLoginSucceeded);
		GameInstance->OnLoginFailed.RemoveDynamic(this, &UOstrelMainMenu::HandleLoginFailed);
		GameInstance->OnAuthSessionCleared.RemoveDynamic(this, &UOstrelMainMenu::HandleAuthSessionCleared);
		GameInstance->OnLoginServiceStatusChanged.RemoveDynamic(this, &UOstrelMainMenu::HandleLoginServiceStatusChanged);
	}
	Super::NativeDestruct();
}

void UOstrelMainMenu::EnsureSessionInterface()
{
	// This engine has no online subsystem: the official server is joined through the account service instead, and
	// the legacy server list stays empty.
	UE_LOG(LogTemp, Warning, TEXT("MainMenu: No OnlineSubsystem found"));
}

FReply UOstrelMainMenu::FocusOn(const TSharedPtr<SButton>& Button)
{
	// ToSharedRef asserts on a null pointer, hence the test. Without a button the input still
	// counts as handled and focus stays where it is.
	return Button ? FReply::Handled().SetUserFocus(Button.ToSharedRef(), EFocusCause::SetDirectly) : FReply::Handled();
}

FReply UOstrelMainMenu::StartPrimaryAction()
{
	if (IsSignedIn())
	{
		ConnectToOfficialServer(FString());
		return FReply::Handled();
	}
	StatusMessage = TEXT("Complete sign-in in your browser, then return here. If the browser shows an error, cancel below and try again. "
						 "This request expires after five minutes.");
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		// Set before the request, so that a failure reported during the call can still clear it
		// through HandleLoginFailed.
		bPendingOfficialEntry = true;
		GameInstance->RequestBrowserLogin();
	}
	return FReply::Handled();
}

void UOstrelMainMenu::FailConnection(const FString& Reason)
{
	// The status line and the designer event get the same reason. Code that calls
	// OnConnectionFailed directly leaves the status line alone.
	StatusMessage = Reason;
	OnConnectionFailed(Reason);
}

void UOstrelMainMenu::ConnectToOfficialServer(const FString& AuthToken)
{
	// Every way out of the menu ends a running microphone check.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	// A missing game instance and an unconfigured server share one message; the null test must
	// come first because the second test dereferences the pointer.
	if (!GameInstance || !GameInstance->HasConfiguredMasterServer())
	{
		FailConnection(NotConfiguredText);
		return;
	}
	// Tests the token the game instance settles on, not the argument, so an empty argument passes
	// when the instance can supply a token.
	if (GameInstance->GetAuthTokenForConnection(AuthToken).IsEmpty())
	{
		FailConnection(TEXT("Sign in before connecting to the official server."));
		return;
	}
	// A token passed in only chooses the credential; it never bypasses the availability gate.
	if (IsChecking())
	{
		// Checked before availability, because the flags read below may still come from the
		// previous check.
		FailConnection(TEXT("Checking online joining availability…"));
		return;
	}
	if (!IsJoiningAvailable())
	{
		FailConnection(TEXT("Online joining is currently unavailable. Your account remains signed in; settings are available."));
		return;
	}

	// Fires only after every gate has passed, so a refused attempt raises OnConnectionFailed
	// without a preceding start event.
	OnConnectionStarted();
	// Without this, the next status update would put the old refusal back over the progress of the
	// new attempt.
	GameInstance->LastConnectionFailure.Empty();
	StatusMessage = TEXT("Preparing a secure online connection…");
	// The reply may come after the menu is destroyed, so the callback holds a weak pointer and
	// does nothing once it is stale. Progress text is set before the call, so a reply arriving
	// during it is not overwritten.
	GameInstance->RequestOfficialServerJoin(GetOwningPlayer(),
		[WeakThis = TWeakObjectPtr<UOstrelMainMenu>(this)](bool bSuccess, const FString& Message)
		{
			UOstrelMainMenu* Menu = WeakThis.Get();
			if (!Menu)
			{
				return;
			}
			Menu->StatusMessage = Message;
			if (!bSuccess)
			{
				// The message is shown for either result, but only a failure raises a designer
				// event.
				Menu->OnConnectionFailed(Message);
			}
		});
}

void UOstrelMainMenu::TryStartPendingOfficialJoin()
{
	// While a check runs the intent is kept, and the next status event tries again. Availability
	// is not tested here: if joining is off, the intent is still spent and ConnectToOfficialServer
	// shows why. Example: a login during a check returns here; the status event then joins once; a
	// second status event finds the flag false and does nothing.
	if (!bPendingOfficialEntry || !GetOstrelGameInstance() || !IsSignedIn() || IsChecking())
	{
		return;
	}
	// The intent is spent before the attempt, so one health completion makes exactly one attempt.
	bPendingOfficialEntry = false;
	ConnectToOfficialServer(FString());
}

void UOstrelMainMenu::HandleLoginSucceeded(const FString& AuthToken, const FString& DisplayName)
{
	StatusMessage = FString::Printf(TEXT("Signed in as %s"), *DisplayName);
	OnLoginSucceeded(AuthToken, DisplayName);
	OnAuthStateChanged(true, DisplayName);
	// Set for each successful login, whichever method started it, so signing in leads on to a join
	// attempt.
	bPendingOfficialEntry = true;
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		GameInstance->RequestLoginServiceStatus();
	}
	// Covers the case where no check is running after the request. If one is, this returns with
	// the intent intact and HandleLoginServiceStatusChanged continues.
	TryStartPendingOfficialJoin();
}

void UOstrelMainMenu::HandleLoginFailed(const FString& Reason)
{
	StatusMessage = Reason;
	// Drops the intent, so a later status refresh cannot start a join for a login that failed.
	bPendingOfficialEntry = false;
	OnLoginFailed(Reason);
}

void UOstrelMainMenu::HandleAuthSessionCleared()
{
	StatusMessage = TEXT("Your session ended. Sign in again to enter.");
	// A join must not follow from a session that no longer exists.
	bPendingOfficialEntry = false;
	OnLoggedOut();
	OnAuthStateChanged(false, FString());
}

void UOstrelMainMenu::HandleLoginServiceStatusChanged(bool bOnline, const FString& Message)
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	if (bOnline)
	{
		// When online, the menu words the result itself from the join flag; the incoming message
		// is displayed only when offline. The designer event below gets it in both cases.
		StatusMessage = GameInstance && GameInstance->bLastJoinServiceEnabled
			? TEXT("Account service online. Online joining enabled.")
			: TEXT("Account service online. Online joining is currently unavailable.");
	}
	else
	{
		StatusMessage = Message;
	}
	// A background refresh keeps the server's refusal on screen.
	if (GameInstance && !GameInstance->LastConnectionFailure.IsEmpty())
	{
		StatusMessage = GameInstance->LastConnectionFailure;
	}
	OnLoginServiceStatusChanged(bOnline, Message);
	// Comes last so that the text of a join started here, such as its progress or refusal,
	// replaces the availability text set above.
	TryStartPendingOfficialJoin();
}

FReply UOstrelMainMenu::CancelSignIn()
{
	// Cleared before the cancel call, so no event raised during it can find a join still pending.
	bPendingOfficialEntry = false;
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		GameInstance->CancelBrowserLogin();
	}
	// Replaces the game instance's own cancellation text, which arrives during the call.
	StatusMessage = TEXT("Sign-in cancelled. Select Sign in / create account to try again.");
	// The bound attributes are read on demand, so the button is enabled before the next frame.
	return FocusOn(PrimaryActionButton);
}

FReply UOstrelMainMenu::SignOut()
{
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		GameInstance->ClearAuthSession();
	}
	else
	{
		HandleAuthSessionCleared();
	}
	// Written after the session is cleared, so it replaces the "session ended" text that
	// HandleAuthSessionCleared sets during that step.
	StatusMessage = TEXT("Signed out.");
	// The sign-out button collapses, so focus must never stay on it.
	if (PrimaryActionButton && PrimaryActionButton->IsEnabled())
	{
		return FocusOn(PrimaryActionButton);
	}
	// Fallback for when the primary button is missing or disabled.
	return FocusOn(SettingsButton);
}

void UOstrelMainMenu::Logout()
{
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		// Unlike SignOut, this neither sets its own status text nor moves focus, so it suits
		// callers outside the menu's buttons.
		GameInstance->ClearAuthSession();
	}
	else
	{
		HandleAuthSessionCleared();
	}
}

FReply UOstrelMainMenu::RefreshOnlineStatus()
{
	// Set before the request so that the result can overwrite it.
	StatusMessage = TEXT("Checking account and online joining availability…");
	RefreshLoginServiceStatus();
	return FReply::Handled();
}

void UOstrelMainMenu::RefreshLoginServiceStatus()
{
	if (UOstrelGameInstance* GameInstance = GetOstrelGameInstance())
	{
		GameInstance->RequestLoginServiceStatus();
		return;
	}
	// Tells the designer event only; StatusMessage keeps its value.
	OnLoginServiceStatusChanged(false, NoGameInstanceText);
}

void UOstrelMainMenu::RequestLogin(const FString& Username, const FString& Password)
{
	UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	if (!GameInstance)
	{
		OnLoginFailed(NoGameInstanceText);
		return;
	}
	// Raised before the request, so designers see the start before the result even if the result
	// comes during the call.
	OnLoginStarted();
	GameInstance->RequestLogin(Username, Password);
}

void UOstrelMainMenu::LoginAndConnectToOfficialServer(const FString& Username, const FString& Password)
{
	// Without a game instance RequestLogin fails at once and no login event would clear the
	// intent, so it is set only when one exists.
	bPendingOfficialEntry = GetOstrelGameInstance() != nullptr;
	RequestLogin(Username, Password);
}

void UOstrelMainMenu::JoinSelectedServer()
{
	// SelectedServerIndex plays no part: the join goes to the official server and passes the same
	// gates as the main button.
	ConnectToOfficialServer(FString());
}

void UOstrelMainMenu::DirectConnect(const FString& IPAddress, int32 Port, const FString& Password, const FString& AuthToken)
{
	// The token is the only argument passed on.
	ConnectToOfficialServer(AuthToken);
}

void UOstrelMainMenu::HostGame(const FString& InServerName, int32 MaxPlayers, bool bIsLAN)
{
	OnConnectionFailed(TEXT("Hosting is disabled. Use Join the official server from the starting menu."));
	UE_LOG(LogTemp, Verbose, TEXT("MainMenu: HostGame blocked - hosting is disabled"));
}

void UOstrelMainMenu::RefreshServerList(bool bIsLAN)
{
	// Without a session interface there is nothing to search.
}

void UOstrelMainMenu::HandleCreateSessionComplete(FName InSessionName, bool bWasSuccessful)
{
	// Reported as a failure whatever the result flag says, since the client never hosts.
	FailConnection(TEXT("Only the official dedicated server can host games."));
}

void UOstrelMainMenu::HandleFindSessionsComplete(bool bWasSuccessful)
{
	// Publishes an empty list, so a designer's list drops entries it was still showing.
	ServerList.Empty();
	UE_LOG(LogTemp, Verbose, TEXT("MainMenu: Session search failed or returned no results"));
	OnServerListUpdated(ServerList);
}

void UOstrelMainMenu::HandleJoinSessionComplete(FName InSessionName)
{
	ConnectToOfficialServer(FString());
}

void UOstrelMainMenu::HandleDestroySessionComplete(FName InSessionName, bool bWasSuccessful)
{
	UE_LOG(LogTemp, Verbose, TEXT("MainMenu: Session destroyed (success: %s)"), YesNo(bWasSuccessful));
}

void UOstrelMainMenu::QuitGame()
{
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	if (GetOwningPlayer())
	{
		// False asks for an orderly shutdown through the engine loop instead of ending the process
		// on the spot. Without an owning player only the microphone check is stopped.
		FPlatformMisc::RequestExit(false, TEXT("UOstrelMainMenu::QuitGame"));
	}
}

bool UOstrelMainMenu::CanContinueGame() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance && GameInstance->CanContinueGame();
}

FString UOstrelMainMenu::GetAuthPlayerDisplayName() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance ? GameInstance->GetAuthPlayerDisplayName() : FString();
}

FText UOstrelMainMenu::GetCurrentLevelName() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	// The fallback matches the one for the threat class, 1, so a menu without a game instance
	// still has something to show.
	return GameInstance ? GameInstance->CurrentLevelName : FText::FromString(TEXT("Level 0"));
}

int32 UOstrelMainMenu::GetCurrentThreatClass() const
{
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance ? GameInstance->CurrentThreatClass : 1;
}

FString UOstrelMainMenu::GetPlayerDisplayName() const
{
	// Without an online identity the platform nickname is "Player".
	const UOstrelGameInstance* GameInstance = GetOstrelGameInstance();
	return GameInstance ? GameInstance->GetEffectivePlayerDisplayName(TEXT("Player")) : FString(TEXT("Player"));
}

bool UOstrelMainMenu::HasAuthSession() const
{
	return IsSignedIn();
}

bool UOstrelMainMenu::IsLoggedIn() const
{
	// No online subsystem identity exists to be logged in to.
	return false;
}

FText UOstrelMainMenu::GetPrimaryActionLabel() const
{
	// The order decides the label: waiting for the browser hides every other state, and
	// availability matters only once signed in. Example: signed in, no check running, service
	// online but joining off gives "Online joining unavailable".
	if (IsWaitingForBrowser())
	{
		return FText::FromString(TEXT("Waiting for sign-in..."));
	}
	if (!IsSignedIn())
	{
		return FText::FromString(TEXT("Sign in / create account"));
	}
	if (IsChecking())
	{
		return FText::FromString(TEXT("Checking online availability…"));
	}
	return FText::FromString(IsJoiningAvailable() ? TEXT("Join the official server") : TEXT("Online joining unavailable"));
}

bool UOstrelMainMenu::IsPrimaryActionEnabled() const
{
	if (!GetOstrelGameInstance() || IsWaitingForBrowser())
	{
		return false;
	}
	// Signed out, the button starts a sign-in, so it stays enabled even when joining is off.
	// Signed in, it joins, so it needs a finished check and available joining.
	return !IsSignedIn() || (!IsChecking() && IsJoiningAvailable());
}

FText UOstrelMainMenu::GetAvailabilityBannerText() const
{
	// Without a game instance the state is unknown, so the banner reads as checking, not as
	// unavailable.
	if (!GetOstrelGameInstance() || IsChecking())
	{
		return FText::FromString(TEXT("CHECKING ONLINE AVAILABILITY"));
	}
	return FText::FromString(IsJoiningAvailable() ? TEXT("OFFICIAL TEST SERVER AVAILABLE") : TEXT("ONLINE JOINING CURRENTLY UNAVAILABLE"));
}

FText UOstrelMainMenu::GetStatusLineText() const
{
	// The last event's message wins; the general lines below appear only while none is set.
	if (!StatusMessage.IsEmpty())
	{
		return FText::FromString(StatusMessage);
	}
	if (IsSignedIn())
	{
		return FText::FromString(FString::Printf(TEXT("Signed in as %s"), *GetAuthPlayerDisplayName()));
	}
	return FText::FromString(TEXT("Sign in once, then enter the official server. Your progress stays online."));
}

FText UOstrelMainMenu::GetAccountLineText() const
{
	return FText::FromString(IsSignedIn() ? FString::Printf(TEXT("ACCOUNT  /  %s"), *GetAuthPlayerDisplayName())
										  : FString(TEXT("ACCOUNT  /  Not signed in")));
}

FText UOstrelMainMenu::GetAccountToolTipText() const
{
	return FText::FromString(IsSignedIn() ? GetAuthPlayerDisplayName() : FString(TEXT("Sign in to join the official server.")));
}

int32 UOstrelMainMenu::GetPageIndex() const
{
	// The guide covers the settings page. With both flags set this gives 2, and closing the guide
	// gives 1, back to settings.
	return bGuideOpen ? 2 : (bSettingsOpen ? 1 : 0);
}

FVector2D UOstrelMainMenu::GetFrameSize() const
{
	// The overview gets the wide frame; settings and guide share the smaller one.
	return GetPageIndex() == 0 ? FVector2D(1600.0, 880.0) : FVector2D(1200.0, 720.0);
}

FReply UOstrelMainMenu::OpenSettings()
{
	bSettingsOpen = true;
	return FocusOn(SettingsFocusTarget);
}

FReply UOstrelMainMenu::CloseSettings()
{
	// A microphone check must not go on running once its page is closed.
	FOstrelMicrophoneCheckModel::StopAll(EOstrelMicrophoneStopReason::Navigation);
	bSettingsOpen = false;
	return FocusOn(SettingsButton);
}

FReply UOstrelMainMenu::OpenGuide()
{
	// Leaves bSettingsOpen as it is, so closing the guide returns to whichever page lay under it.
	bGuideOpen = true;
	return FocusOn(GuideBackButton);
}

FReply UOstrelMainMenu::CloseGuide()
{
	bGuideOpen = false;
	return FocusOn(GuideButton);
}

FReply UOstrelMainMenu::NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent)
{
	// Follows the page order of GetPageIndex, so focus lands on a control of the visible page and
	// not on one hidden beneath it.
	if (bGuideOpen && GuideBackButton)
	{
		return FocusOn(GuideBackButton);
	}
	if (bSettingsOpen && SettingsFocusTarget)
	{
		return FocusOn(SettingsFocusTarget);
	}
	// The primary button is disabled during a browser sign-in, which makes cancelling the useful
	// action.
	if (IsWaitingForBrowser() && CancelSignInButton)
	{
		return FocusOn(CancelSignInButton);
	}
	// A controller player always lands on an available action, never on the disabled primary button.
	if (PrimaryActionButton && PrimaryActionButton->IsEnabled())
	{
		return FocusOn(PrimaryActionButton);
	}
	if (SettingsButton)
	{
		return FocusOn(SettingsButton);
	}
	return Super::NativeOnFocusReceived(InGeometry, InFocusEvent);
}

FReply UOstrelMainMenu::NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent)
{
	const FKey Key = InKeyEvent.GetKey();
	// Escape and the right face button both mean "back"; other keys go to the base class.
	if (Key != EKeys::Escape && Key != EKeys::Gamepad_FaceButton_Right)
	{
		return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
	}
	// Closing a page never touches a browser sign-in in progress; the next back key cancels it.
	if (bGuideOpen)
	{
		// Each press undoes one layer. With guide and settings open during a browser sign-in, the
		// first press closes the guide, the second the settings and the third cancels the sign-in.
		return CloseGuide();
	}
	if (bSettingsOpen)
	{
		return CloseSettings();
	}
	if (GetOstrelGameInstance() && IsWaitingForBrowser())
	{
		return CancelSignIn();
	}
	// With nothing left to close or cancel, the key goes to the base class and does not quit the
	// game from here.
	return Super::NativeOnKeyDown(InGeometry, InKeyEvent);
}
