// Admission of joining players: the checks before a controller exists, validation of the player's server session with
// the account database while the player is held outside the world, and the request for the player's saved progress.
// Every check fails closed.

#include "Ostrel_Grove/Framework/OstrelGameMode.h"

#include "Core/Json/JsonSerializer.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Http/HttpModule.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"

namespace
{
constexpr int32 MaxWrongPasswordsBeforeLockout = 4;
constexpr double PasswordLockoutSeconds = 60.0;
constexpr float ProfileRequestTimeoutSeconds = 15.0f;

// Secrets are compared over their whole length so that the time taken tells nothing about how much matched.
bool SecretsEqual(const FString& A, const FString& B)
{
	const int32 Length = FMath::Max(A.Len(), B.Len());
	uint32 Difference = static_cast<uint32>(A.Len() ^ B.Len());
	for (int32 Index = 0; Index < Length; ++Index)
	{
		const uint32 CharA = Index < A.Len() ? static_cast<uint32>(A[Index]) : 0u;
		const uint32 CharB = Index < B.Len() ? static_cast<uint32>(B[Index]) : 0u;
		Difference |= CharA ^ CharB;
	}
	return Difference == 0;
}

// "1.2.3.4:5678" and "[::1]:5678" lose their port, so one client cannot escape a lockout by reconnecting.
FString StripPort(const FString& Address)
{
	FString Trimmed = Address.TrimStartAndEnd();
	if (Trimmed.StartsWith(TEXT("[")))
	{
		const int32 Close = Trimmed.Find(TEXT("]"));
		return Close > 0 ? Trimmed.Mid(1, Close - 1) : Trimmed;
	}
	int32 FirstColon = INDEX_NONE;
	int32 LastColon = INDEX_NONE;
	Trimmed.FindChar(TEXT(':'), FirstColon);
	Trimmed.FindLastChar(TEXT(':'), LastColon);
	// Exactly one colon: IPv4 with a port. More than one: a bare IPv6 address.
	return FirstColon != INDEX_NONE && FirstColon == LastColon ? Trimmed.Left(FirstColon) : Trimmed;
}

FString SerializeBody(const TSharedRef<FJsonObject>& Body)
{
	FString Text;
	FJsonSerializer::Serialize(Body, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	return Text;
}

// The first string member of Names that is present, else empty.
FString FirstStringField(const FJsonObject& Object, std::initializer_list<const TCHAR*> Names)
{
	for (const TCHAR* Name : Names)
	{
		FString Value;
		if (Object.TryGetStringField(Name, Value))
		{
			return Value;
		}
	}
	return FString();
}
} // namespace

FString AOstrelGameMode::BuildLoginDatabaseURL(const FString& Path) const
{
	FString Base = LoginDatabaseURL.TrimStartAndEnd();
	if (Base.EndsWith(TEXT("/")))
	{
		Base = Base.LeftChop(1);
	}
	FString Relative = Path.TrimStartAndEnd();
	while (Relative.StartsWith(TEXT("/")))
	{
		Relative = Relative.RightChop(1);
	}
	return Relative.IsEmpty() ? Base : Base + TEXT("/") + Relative;
}

bool AOstrelGameMode::IsLoginDatabaseSecure() const
{
	return LoginDatabaseURL.TrimStartAndEnd().StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
}

FString AOstrelGameMode::GetLoginDatabaseValidatePath() const
{
	return LoginDatabaseValidatePath.TrimStartAndEnd().IsEmpty() ? FString(TEXT("validate")) : LoginDatabaseValidatePath;
}

FHttpRequestPtr AOstrelGameMode::CreateLoginDatabaseRequest(const FString& Path, const TSharedRef<FJsonObject>& Body) const
{
	if (!IsLoginDatabaseSecure())
	{
		UE_LOG(LogTemp, Error, TEXT("LoginDB: LoginDatabaseURL '%s' is not https; the server key is never sent in clear"),
			*LoginDatabaseURL);
		return nullptr;
	}
	const FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
	Request->SetVerb(TEXT("POST"));
	Request->SetURL(BuildLoginDatabaseURL(Path));
	Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
	if (!LoginDatabaseServerKey.IsEmpty())
	{
		Request->SetHeader(TEXT("X-Server-Key"), LoginDatabaseServerKey);
	}
	Request->SetContentAsString(SerializeBody(Body));
	return Request;
}

void AOstrelGameMode::HandleServerPublicIPResponse(FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	if (bConnectedSuccessfully && Response.IsValid() && Response->GetResponseCode() == 200)
	{
		ResolvedPublicIP = Response->GetContentAsString().TrimStartAndEnd();
		bPublicIPResolved = true;
		UE_LOG(LogTemp, Verbose, TEXT("MasterServer: Public IP resolved = %s"), *ResolvedPublicIP);
		return;
	}
	bPublicIPResolved = false;
	UE_LOG(LogTemp, Error, TEXT("MasterServer: Failed to resolve public IP via %s - all connections will be REJECTED"),
		Request.IsValid() ? *Request->GetURL() : *ServerPublicIPResolveURL.TrimStartAndEnd());
}

void AOstrelGameMode::PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
	Super::PreLogin(Options, Address, UniqueId, ErrorMessage);
	if (!ErrorMessage.IsEmpty())
	{
		return;
	}
	const FString ClientIP = StripPort(Address);
	const double Now = FPlatformTime::Seconds();

	// A locked-out address waits; a lapsed lockout is forgotten together with its count.
	if (const double* LockedUntil = PasswordLockoutUntil.Find(ClientIP))
	{
		if (*LockedUntil > Now)
		{
			ErrorMessage = TEXT("Too many failed attempts. Try again later.");
			UE_LOG(LogTemp, Warning, TEXT("PreLogin REJECTED %s — rate limited (locked out)"), *ClientIP);
			return;
		}
		PasswordLockoutUntil.Remove(ClientIP);
		FailedPasswordAttempts.Remove(ClientIP);
	}
	// Only the official dedicated server hosts.
	if (!IsNetMode(NM_DedicatedServer))
	{
		ErrorMessage = TEXT("Connection rejected: only the official dedicated server can host games.");
		UE_LOG(LogTemp, Warning, TEXT("PreLogin REJECTED %s — not a dedicated server (NetMode=%d)"), *ClientIP,
			static_cast<int32>(GetNetMode()));
		return;
	}
	// The server must be told which address it is authorised to host from.
	if (AuthorisedServerIP.IsEmpty())
	{
		ErrorMessage = TEXT("Connection rejected: server is misconfigured (no AuthorisedServerIP).");
		UE_LOG(LogTemp, Error, TEXT("PreLogin REJECTED %s — AuthorisedServerIP is not configured!"), *ClientIP);
		return;
	}
	// The server must have resolved its own public address,
	if (!bPublicIPResolved || ResolvedPublicIP.IsEmpty())
	{
		ErrorMessage = TEXT("Connection rejected: server could not verify its own identity.");
		UE_LOG(LogTemp, Warning, TEXT("PreLogin REJECTED %s — public IP not yet resolved"), *ClientIP);
		return;
	}
	// and it must be the authorised one.
	if (!ResolvedPublicIP.Equals(AuthorisedServerIP, ESearchCase::IgnoreCase))
	{
		ErrorMessage = TEXT("Connection rejected: this server instance is not authorised to host.");
		UE_LOG(LogTemp, Warning, TEXT("PreLogin REJECTED %s — server IP %s does not match authorised IP %s"), *ClientIP,
			*ResolvedPublicIP, *AuthorisedServerIP);
		return;
	}
	// The server password, when set, is a secret: compared exactly and in constant time; wrong ones count
	// towards a lockout.
	if (!ServerPassword.IsEmpty())
	{
		const FString GivenPassword = UGameplayStatics::ParseOption(Options, TEXT("password"));
		if (!SecretsEqual(GivenPassword, ServerPassword))
		{
			int32& Attempts = FailedPasswordAttempts.FindOrAdd(ClientIP);
			++Attempts;
			if (Attempts > MaxWrongPasswordsBeforeLockout)
			{
				PasswordLockoutUntil.Add(ClientIP, Now + PasswordLockoutSeconds);
				UE_LOG(LogTemp, Warning, TEXT("PreLogin: IP %s locked out after %d failed password attempts"), *ClientIP, Attempts);
			}
			ErrorMessage = TEXT("Invalid server password.");
			UE_LOG(LogTemp, Warning, TEXT("PreLogin REJECTED %s — wrong password (attempt %d)"), *ClientIP, Attempts);
			return;
		}
		FailedPasswordAttempts.Remove(ClientIP);
	}
	// Admitted; the join token is checked once the player has logged in.
	UE_LOG(LogTemp, Verbose, TEXT("PreLogin ACCEPTED %s (auth token will be validated post-login)"), *ClientIP);
}

void AOstrelGameMode::PostLogin(APlayerController* NewPlayer)
{
	if (!NewPlayer)
	{
		return;
	}
	const TWeakObjectPtr<APlayerController> Key(NewPlayer);
	// Without the official server and its account service nobody plays. Held first in every case, so that the engine's
	// start of the player spawns nothing.
	if (!IsNetMode(NM_DedicatedServer) || !HasLoginDatabaseConfiguration())
	{
		PlayersAwaitingLogin.Add(Key);
		Super::PostLogin(NewPlayer);
		EndPlayerConnection(NewPlayer, TEXT("Online play requires the configured official account server."));
		return;
	}
	// Find the level generator, and hold the player until the account service confirms them.
	if (!LevelGenerator.IsValid())
	{
		GetLevelGenerator();
	}
	PlayersAwaitingLogin.Add(Key);
	Super::PostLogin(NewPlayer);
	UE_LOG(LogTemp, Verbose, TEXT("OstrelGameMode: Player logged in: %s"), *NewPlayer->GetName());
	// The join token this connection brought.
	const FString PlayerAddress = GetPlayerNetworkAddress(NewPlayer);
	FString ServerSession;
	UWorld* World = GetWorld();
	if (UOstrelGameInstance* GameInstance = World ? Cast<UOstrelGameInstance>(World->GetGameInstance()) : nullptr)
	{
		ServerSession = GameInstance->TakeServerSessionForConnection(GetPlayerConnection(NewPlayer));
	}
	// No token, no play.
	if (ServerSession.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("PostLogin: No auth token for %s — kicking"), *PlayerAddress);
		PlayersAwaitingLogin.Remove(Key);
		EndPlayerConnection(NewPlayer, TEXT("No authentication token provided. Please log in through the official launcher."));
		return;
	}
	ValidateJoiningPlayer(NewPlayer, ServerSession, PlayerAddress);
}

void AOstrelGameMode::ValidateJoiningPlayer(APlayerController* PC, const FString& ServerSession, const FString& PlayerAddress)
{
	if (!PC)
	{
		return;
	}
	const APlayerState* PlayerState = PC->GetPlayerState();
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("authtoken"), ServerSession);
	Body->SetStringField(TEXT("player_ip"), PlayerAddress);
	Body->SetStringField(TEXT("player_name"), PlayerState ? PlayerState->GetPlayerName() : FString(TEXT("Unknown")));
	Body->SetStringField(TEXT("server_ip"), ResolvedPublicIP);
	const FHttpRequestPtr Request = CreateLoginDatabaseRequest(GetLoginDatabaseValidatePath(), Body);
	if (Request.IsValid())
	{
		Request->OnProcessRequestComplete().BindLambda(
			[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this), WeakPC = TWeakObjectPtr<APlayerController>(PC), PlayerAddress,
				ServerSession](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
			{
				if (AOstrelGameMode* GameMode = WeakThis.Get())
				{
					GameMode->HandlePlayerValidationResponse(WeakPC, PlayerAddress, ServerSession, Response, bConnectedSuccessfully);
				}
			});
	}
	if (!Request.IsValid() || !Request->ProcessRequest())
	{
		PlayersAwaitingLogin.Remove(TWeakObjectPtr<APlayerController>(PC));
		UE_LOG(LogTemp, Error, TEXT("LoginDB: Could not start validation request for %s - kicking"), *PlayerAddress);
		EndPlayerConnection(PC, TEXT("Authentication service could not be reached. Please try again later."));
		return;
	}
	UE_LOG(LogTemp, Verbose, TEXT("LoginDB: Sent validation request for %s"), *PlayerAddress);
}

void AOstrelGameMode::HandlePlayerValidationResponse(const TWeakObjectPtr<APlayerController>& WeakPC, const FString& PlayerAddress,
	const FString& ServerSession, FHttpResponsePtr Response, bool bConnectedSuccessfully)
{
	bool bValid = false;
	FString AccountId;
	FString DisplayName;
	// Read the reply: no answer, an HTTP error or no confirmed account all refuse the player (fail closed).
	if (!bConnectedSuccessfully || !Response.IsValid())
	{
		UE_LOG(LogTemp, Error, TEXT("LoginDB unreachable for %s — REJECTING (fail-closed)"), *PlayerAddress);
	}
	else if (Response->GetResponseCode() != 200)
	{
		UE_LOG(LogTemp, Warning, TEXT("LoginDB returned HTTP %d for %s"), Response->GetResponseCode(), *PlayerAddress);
	}
	else
	{
		TSharedPtr<FJsonObject> Reply;
		if (FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Response->GetContentAsString()), Reply) && Reply.IsValid())
		{
			// Only a JSON boolean counts; "true" as a string does not.
			bool bReplyValid = false;
			if (Reply->HasTypedField<EJson::Boolean>(TEXT("valid")))
			{
				bReplyValid = Reply->GetBoolField(TEXT("valid"));
			}
			else if (Reply->HasTypedField<EJson::Boolean>(TEXT("success")))
			{
				bReplyValid = Reply->GetBoolField(TEXT("success"));
			}
			DisplayName = FirstStringField(*Reply, {TEXT("display_name"), TEXT("username")});
			AccountId = FirstStringField(*Reply, {TEXT("account_id"), TEXT("player_id"), TEXT("user_id")}).TrimStartAndEnd();
			// A confirmation without an account cannot be told apart from another player's: refused.
			bValid = bReplyValid && !AccountId.IsEmpty();
			if (!bValid)
			{
				FString Reason = FirstStringField(*Reply, {TEXT("reason")});
				if (Reason.IsEmpty())
				{
					Reason = bReplyValid ? FString(TEXT("No account id in the reply.")) : FString(TEXT("No reason provided."));
				}
				UE_LOG(LogTemp, Warning, TEXT("LoginDB REJECTED %s — %s"), *PlayerAddress, *Reason);
			}
		}
	}

	APlayerController* PC = WeakPC.Get();
	if (!bValid)
	{
		// Refused: the player, if still connected, is kicked.
		if (PC)
		{
			PlayersAwaitingLogin.Remove(WeakPC);
			UE_LOG(LogTemp, Warning, TEXT("LoginDB: Kicking %s — authentication failed"), *PlayerAddress);
			EndPlayerConnection(PC, TEXT("Authentication failed. Please log in through the official launcher."));
		}
		return;
	}
	// Confirmed: a player who left, or was refused meanwhile, is not stored.
	if (!PC || !PlayersAwaitingLogin.Contains(WeakPC))
	{
		return;
	}
	UE_LOG(LogTemp, Verbose, TEXT("LoginDB VALIDATED %s - spawning pawn"), *PlayerAddress);
	for (const auto& Pair : AuthenticatedSessions)
	{
		if (Pair.Key != WeakPC && Pair.Value.AccountId.Equals(AccountId, ESearchCase::IgnoreCase))
		{
			EndPlayerConnection(PC, TEXT("This account is already connected."));
			return;
		}
	}
	StoreAuthenticatedSession(PC, PlayerAddress, AccountId, DisplayName, true);
	BeginSessionLease(PC, ServerSession);
	RequestPlayerProfile(PC, ServerSession, PlayerAddress);
}

void AOstrelGameMode::StoreAuthenticatedSession(APlayerController* PC, const FString& PlayerAddress, const FString& AccountId,
	const FString& DisplayName, bool bValidated)
{
	if (!PC)
	{
		return;
	}
	APlayerState* PlayerState = PC->GetPlayerState();
	FString Name = DisplayName.TrimStartAndEnd();
	if (Name.IsEmpty() && PlayerState)
	{
		Name = PlayerState->GetPlayerName();
	}
	if (Name.IsEmpty())
	{
		Name = PC->GetName();
	}
	FOstrelAuthenticatedPlayerSession Session;
	Session.PlayerAddress = PlayerAddress;
	Session.AccountId = AccountId.TrimStartAndEnd();
	Session.DisplayName = Name;
	Session.bLoginDatabaseValidated = bValidated;
	Session.LoginValidatedAtSeconds = FPlatformTime::Seconds();
	if (AOstrelPlayerState* OstrelState = Cast<AOstrelPlayerState>(PlayerState))
	{
		OstrelState->SetAuthenticatedProfile(Session.AccountId, Name, bValidated);
	}
	else if (PlayerState)
	{
		PlayerState->SetPlayerName(Name);
	}
	AuthenticatedSessions.Add(TWeakObjectPtr<APlayerController>(PC), Session);
}

void AOstrelGameMode::RequestPlayerProfile(APlayerController* PC, const FString& ServerSession, const FString& PlayerAddress)
{
	FOstrelAuthenticatedPlayerSession Session;
	if (!PC || LoginDatabaseURL.TrimStartAndEnd().IsEmpty() || LoginDatabaseProfilePath.TrimStartAndEnd().IsEmpty()
		|| !GetAuthenticatedPlayerSession(PC, Session) || !Session.bLoginDatabaseValidated)
	{
		return;
	}
	// Loading a profile while its last progress is unsent would hand the player an older state.
	if (IsPersistenceBlocked() || HasPendingRecordForAccount(Session.AccountId))
	{
		EndPlayerConnection(PC, TEXT("Your server progress is still being saved. Reconnect shortly."));
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("authtoken"), ServerSession);
	Body->SetStringField(TEXT("account_id"), Session.AccountId);
	Body->SetStringField(TEXT("player_ip"), PlayerAddress);
	Body->SetStringField(TEXT("server_ip"), ResolvedPublicIP);
	const FHttpRequestPtr Request = CreateLoginDatabaseRequest(LoginDatabaseProfilePath, Body);
	if (Request.IsValid())
	{
		Request->SetTimeout(ProfileRequestTimeoutSeconds);
		Request->OnProcessRequestComplete().BindLambda(
			[WeakThis = TWeakObjectPtr<AOstrelGameMode>(this), WeakPC = TWeakObjectPtr<APlayerController>(PC),
				PlayerName = Session.DisplayName](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
			{
				if (AOstrelGameMode* GameMode = WeakThis.Get())
				{
					GameMode->HandleProfileResponse(WeakPC, PlayerName, Response, bConnectedSuccessfully);
				}
			});
	}
	if (!Request.IsValid() || !Request->ProcessRequest())
	{
		EndPlayerConnection(PC, TEXT("Server progress could not be loaded."));
	}
}
