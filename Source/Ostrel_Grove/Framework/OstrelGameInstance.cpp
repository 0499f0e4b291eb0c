/*
 * Holds the sign-in, the account service addresses and the level state for one run of the game.
 * Init restores a stored sign-in through SetAuthSession, and ClearAuthSession drops it again
 * together with the join credential and a running browser sign-in. CreateLoginApiRequest only
 * prepares a request; its callers add headers, body and timeout and start it. The theme lookups go
 * through GetLevelRegistry, which keeps the loaded asset, and without a registry they answer null,
 * an empty list or false.
 */
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"

#include "Core/App.h"
#include "Core/Logging.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Http/HttpModule.h"
#include "Ostrel_Grove/Framework/OstrelRememberedSession.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"

namespace
{
// The remembered sign-in is the player's: a dedicated server never touches it, nor does an unattended run.
bool MayUseRememberedSession()
{
	return !FApp::IsUnattended() && !IsRunningDedicatedServer();
}
} // namespace

void ForgetRememberedSession(const UOstrelGameInstance* GameInstance)
{
	if (MayUseRememberedSession())
	{
		DeleteRememberedSession(GetRememberedSessionPath());
	}
}

void UOstrelGameInstance::Init()
{
	Super::Init();
	if (!MayUseRememberedSession())
	{
		return;
	}
	FString Token;
	FString DisplayName;
	// The empty path yields the bare service address, the same value a browser sign-in is saved
	// with, so the two calls must keep building it alike.
	if (LoadRememberedSession(GetRememberedSessionPath(), BuildLoginApiURL(FString()), Token, DisplayName))
	{
		SetAuthSession(Token, DisplayName);
		return;
	}
	// Whatever made the load fail, the stored sign-in is deleted, so the next start does not try
	// it again.
	ForgetRememberedSession(this);
}

void UOstrelGameInstance::ReturnToMainMenu()
{
	// Only a player's game goes back to a menu; a server's controllers of remote players never do.
	if (!IsRunningDedicatedServer() && GetNumLocalPlayers() > 0)
	{
		// An empty reason leaves the earlier text in place, so a failure the player controller has
		// already written survives the way back to the menu.
		if (!ReturnToMainMenuReason.IsEmpty())
		{
			LastConnectionFailure = ReturnToMainMenuReason.ToString();
		}
		RequestLoginServiceStatus();
	}
	Super::ReturnToMainMenu();
}

FString UOstrelGameInstance::BuildLoginApiURL(const FString& Path) const
{
	FString Base = LoginApiBaseURL.TrimStartAndEnd();
	Base.RemoveFromEnd(TEXT("/"), ESearchCase::CaseSensitive);
	FString Relative = Path.TrimStartAndEnd();
	// Strips every leading slash, while the base loses at most one at its end: "host/api/" and
	// "//logout" give "host/api/logout".
	while (Relative.RemoveFromStart(TEXT("/"), ESearchCase::CaseSensitive))
	{
	}
	if (Relative.IsEmpty())
	{
		return Base;
	}
	// An empty base gets no slash, which leaves the bare relative path. A base that still ends in
	// a slash after the trimming above gets no second one.
	const bool bNeedsSlash = !Base.IsEmpty() && !Base.EndsWith(TEXT("/")) && !Base.EndsWith(TEXT("\\"));
	return Base + (bNeedsSlash ? TEXT("/") : TEXT("")) + Relative;
}

bool UOstrelGameInstance::HasConfiguredLoginApi() const
{
	// Trimmed as in BuildLoginApiURL, so blanks around the configured address do not make the two
	// disagree.
	return LoginApiBaseURL.TrimStartAndEnd().StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
}

bool UOstrelGameInstance::HasConfiguredMasterServer() const
{
	return !MasterServerAddress.TrimStartAndEnd().IsEmpty() && MasterServerPort >= 1 && MasterServerPort <= 65535;
}

FString UOstrelGameInstance::GetEffectivePlayerDisplayName(const FString& FallbackName) const
{
	if (!AuthPlayerDisplayName.IsEmpty())
	{
		return AuthPlayerDisplayName;
	}
	return FallbackName.IsEmpty() ? FString(TEXT("Player")) : FallbackName;
}

FString UOstrelGameInstance::GetAuthTokenForConnection(const FString& OverrideAuthToken) const
{
	const FString Override = OverrideAuthToken.TrimStartAndEnd();
	// An override of nothing but blanks counts as none and gives way to the stored token.
	return Override.IsEmpty() ? AuthSessionToken : Override;
}

void UOstrelGameInstance::SetAuthSession(const FString& AuthToken, const FString& DisplayName)
{
	// A join credential belongs to the sign-in it was requested with. This also raises the join
	// generation, so a join reply still under way cannot bring the old one back.
	InvalidateJoinCredential();
	AuthSessionToken = AuthToken.TrimStartAndEnd();
	AuthPlayerDisplayName = DisplayName.TrimStartAndEnd();
}

void UOstrelGameInstance::ClearAuthSession()
{
	ForgetRememberedSession(this);
	InvalidateJoinCredential();
	ResetBrowserLogin();
	if (HasConfiguredLoginApi() && !AuthSessionToken.IsEmpty())
	{
		// Fire and forget: the local sign-in is dropped whatever the service answers.
		const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("POST"), TEXT("logout"));
		// The header needs the token, so the request has to be built before the token is emptied
		// below.
		Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + AuthSessionToken);
		Request->SetTimeout(LogoutTimeoutSeconds);
		Request->ProcessRequest();
	}
	// Read before the fields are emptied; the event therefore fires once per sign-in, and a second
	// call stays silent.
	const bool bWasSignedIn = !AuthSessionToken.IsEmpty() || !AuthPlayerDisplayName.IsEmpty();
	AuthSessionToken.Empty();
	AuthPlayerDisplayName.Empty();
	if (bWasSignedIn)
	{
		OnAuthSessionCleared.Broadcast();
	}
}

FHttpRequestPtr UOstrelGameInstance::CreateLoginApiRequest(const FString& Verb, const FString& Path) const
{
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(Verb);
	Request->SetURL(BuildLoginApiURL(Path));
	return Request;
}

void UOstrelGameInstance::UpdateFromThemeData(const FText& LevelName, const FText& Subtitle, int32 ThreatClass, const FString& Safety,
	const FString& Stability, const FString& Entities)
{
	CurrentLevelName = LevelName;
	CurrentLevelSubtitle = Subtitle;
	CurrentThreatClass = ThreatClass;
	CurrentThreatSafety = Safety;
	CurrentThreatStability = Stability;
	CurrentThreatEntities = Entities;
	// This alone does not let the player continue: CanContinueGame also wants LastGameMapURL,
	// which is not set here.
	bGameInProgress = true;
	UE_LOG(LogTemp, Verbose, TEXT("GameInstance: Updated level state - %s (%s), Class %d"), *LevelName.ToString(), *Subtitle.ToString(),
		ThreatClass);
}

void UOstrelGameInstance::ClearGameState()
{
	bGameInProgress = false;
	LastGameMapURL.Empty();
}


UOstrelLevelRegistry* UOstrelGameInstance::GetLevelRegistry()
{
	if (LoadedLevelRegistry)
	{
		return LoadedLevelRegistry;
	}
	if (LevelRegistryAsset.IsNull())
	{
		return nullptr;
	}
	UOstrelLevelRegistry* Registry = LevelRegistryAsset.Get();
	if (!Registry)
	{
		// Get only finds an asset already in memory. This load blocks the caller until the asset
		// is there, so the first lookup can cause a hitch.
		Registry = LevelRegistryAsset.LoadSynchronous();
	}
	// The member is a strong reference that keeps the registry from being garbage collected, which
	// the soft pointer would not do. A failed load stores null, so the next call tries again.
	LoadedLevelRegistry = Registry;
	return Registry;
}

UOstrelLevelTheme* UOstrelGameInstance::FindRegisteredThemeById(EOstrelLevelId LevelId)
{
	const UOstrelLevelRegistry* Registry = GetLevelRegistry();
	return Registry ? Registry->FindThemeById(LevelId) : nullptr;
}

UOstrelLevelTheme* UOstrelGameInstance::FindRegisteredThemeByStableId(const FString& StableLevelId)
{
	const UOstrelLevelRegistry* Registry = GetLevelRegistry();
	return Registry ? Registry->FindThemeByStableId(StableLevelId) : nullptr;
}

void UOstrelGameInstance::GetMenuLevelThemes(TArray<UOstrelLevelTheme*>& OutThemes, bool bIncludeDevOnly)
{
	OutThemes.Empty();
	if (const UOstrelLevelRegistry* Registry = GetLevelRegistry())
	{
		Registry->GetMenuThemes(OutThemes, bIncludeDevOnly);
	}
}

void UOstrelGameInstance::GetServerAllowedLevelThemes(TArray<UOstrelLevelTheme*>& OutThemes)
{
	OutThemes.Empty();
	if (const UOstrelLevelRegistry* Registry = GetLevelRegistry())
	{
		Registry->GetServerAllowedThemes(OutThemes);
	}
}

bool UOstrelGameInstance::IsThemeAllowedOnMasterServer(UOstrelLevelTheme* Theme)
{
	const UOstrelLevelRegistry* Registry = GetLevelRegistry();
	return Theme && Registry && Registry->IsThemeServerAllowed(Theme);
}

