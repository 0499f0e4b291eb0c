// Encrypted joins of the official server. Client: a join credential and a 32-byte connection key from the account
// service, the travel address carrying the credential, and the key handed to the engine once. Server: the joining
// client's credential redeemed with the account service for the same key and a server session for the admission.

#include "Core/Base64.h"
#include "Core/Json/JsonObject.h"
#include "Core/Logging.h"
#include "Core/NetworkVersion.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Http/IHttpResponse.h"
#include "Net/URL.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelJsonText.h"

#include <string>

namespace
{
const TCHAR* const JoinUnavailableText = TEXT("Encrypted joining is unavailable. Try again shortly.");

// The key-response delegate the engine hands over is bound to the joining client's connection.
UNetConnection* FindBoundConnection(const UWorld* World, const FOnEncryptionKeyResponse& Delegate)
{
	const UNetDriver* Driver = World ? World->GetNetDriver() : nullptr;
	if (!Driver)
	{
		return nullptr;
	}
	for (UNetConnection* Connection : Driver->ClientConnections)
	{
		// The delegate does not name its connection, so each client connection is asked whether it
		// is the bound one. Null, for no world, no driver or no match, makes the caller refuse the
		// handshake.
		if (Connection && Delegate.IsBoundToObject(Connection))
		{
			return Connection;
		}
	}
	return nullptr;
}

void Respond(const FOnEncryptionKeyResponse& Delegate, const FEncryptionKeyResponse& Response)
{
	Delegate.ExecuteIfBound(Response);
}

// RFC 3986 percent-encoding of the UTF-8 bytes: only letters, digits and "-._~" stay as they are.
FString PercentEncode(const FString& Text)
{
	FString Encoded;
	for (const char Byte : Text.ToUtf8())
	{
		// Plain char may be signed. Without this cast a byte such as 0xC3 would be negative and
		// print as FFFFFFC3 instead of C3.
		const unsigned char Unsigned = static_cast<unsigned char>(Byte);
		if ((Unsigned >= 'A' && Unsigned <= 'Z') || (Unsigned >= 'a' && Unsigned <= 'z') || (Unsigned >= '0' && Unsigned <= '9')
			|| Unsigned == '-' || Unsigned == '.' || Unsigned == '_' || Unsigned == '~')
		{
			Encoded.AppendChar(static_cast<TCHAR>(Unsigned));
		}
		else
		{
			// Prints a literal percent sign and two hex digits: a space becomes "%20" and '?'
			// becomes "%3F", so a password containing '?' cannot begin another travel option.
			Encoded += FString::Printf(TEXT("%%%02X"), Unsigned);
		}
	}
	return Encoded;
}

// A join reply's credential and key, when both have their exact sizes.
bool ReadJoinGrant(const FHttpResponsePtr& Response, FString& OutJoinToken, TArray<uint8>& OutKey)
{
	// The response is used without a check, so the caller must have made sure that it is valid.
	// The outputs may be partly filled when this returns false.
	const TSharedPtr<FJsonObject> Reply = ParseJsonObjectText(Response->GetContentAsString());
	FString EncodedKey;
	return Reply.IsValid() && Reply->TryGetStringField(TEXT("join_token"), OutJoinToken) && OutJoinToken.Len() == UOstrelGameInstance::JoinTokenLength
		&& Reply->TryGetStringField(TEXT("encryption_key"), EncodedKey) && FBase64::Decode(EncodedKey, OutKey)
		&& OutKey.Num() == UOstrelGameInstance::ConnectionKeyBytes;
}

FString ReadRefusalReason(const FHttpResponsePtr& Response)
{
	const TSharedPtr<FJsonObject> Reply = ParseJsonObjectText(Response->GetContentAsString());
	FString Reason;
	if (Reply.IsValid())
	{
		Reply->TryGetStringField(TEXT("reason"), Reason);
	}
	// Empty when the body is no JSON object, has no "reason" or holds only blanks there; the
	// caller then shows its general text.
	return Reason.TrimStartAndEnd();
}
} // namespace

void UOstrelGameInstance::InvalidateJoinCredential()
{
	// Makes HandleJoinResponse drop the reply of a join still under way. Clearing the busy flag as
	// well lets a new join begin at once, without waiting for that reply.
	++JoinRequestGeneration;
	bJoinRequestInFlight = false;
	JoinEncryptionKey.Empty();
	JoinToken.Empty();
	JoinCredentialExpiresAt = 0.0;
}

void UOstrelGameInstance::RequestOfficialServerJoin(
	APlayerController* PlayerController, TFunction<void(bool bSuccess, const FString& Message)> Completion)
{
	if (!Completion)
	{
		Completion = [](bool, const FString&) {};
	}
	// A second join during a running one is refused here, before any state changes, so the first
	// keeps its generation and its reply still counts.
	if (!PlayerController || AuthSessionToken.IsEmpty() || !HasConfiguredMasterServer() || !HasConfiguredLoginApi() || bJoinRequestInFlight)
	{
		Completion(false, TEXT("Sign in and configure the official online service before joining."));
		return;
	}
	bJoinRequestInFlight = true;
	// The old grant goes before the new one is asked for, so a failed request leaves no credential
	// behind.
	JoinEncryptionKey.Empty();
	JoinToken.Empty();
	JoinCredentialExpiresAt = 0.0;
	const int32 Generation = ++JoinRequestGeneration;
	// The lifetime is counted from sending, as the service cannot have granted the credential any
	// earlier. Sent at second 100 and answered at 104, it lapses at 130 with 26 seconds left.
	const double SentAtSeconds = FPlatformTime::Seconds();

	const FHttpRequestPtr Request = CreateLoginApiRequest(TEXT("POST"), TEXT("join"));
	Request->SetHeader(TEXT("Authorization"), TEXT("Bearer ") + AuthSessionToken);
	Request->SetHeader(TEXT("X-Ostrel-Release"), FNetworkVersion::GetProjectVersion());
	Request->SetTimeout(JoinRequestTimeoutSeconds);
	Request->OnProcessRequestComplete().BindLambda(
		[WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), WeakController = TWeakObjectPtr<APlayerController>(PlayerController), Generation,
			SentAtSeconds, Completion](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
		{
			if (UOstrelGameInstance* GameInstance = WeakThis.Get())
			{
				GameInstance->HandleJoinResponse(Generation, WeakController, SentAtSeconds, Response, bConnectedSuccessfully, Completion);
			}
		});
	if (!Request->ProcessRequest())
	{
		bJoinRequestInFlight = false;
		Completion(false, TEXT("The online service could not be reached."));
	}
}

void UOstrelGameInstance::HandleJoinResponse(int32 Generation, const TWeakObjectPtr<APlayerController>& WeakController, double SentAtSeconds,
	FHttpResponsePtr Response, bool bConnectedSuccessfully, const TFunction<void(bool, const FString&)>& Completion)
{
	// An outdated reply must leave before the busy flag is touched, as that flag may by now belong
	// to a newer join.
	if (Generation != JoinRequestGeneration)
	{
		return;
	}
	bJoinRequestInFlight = false;
	const bool bReplied = bConnectedSuccessfully && Response.IsValid();

	// A sign-in the service no longer accepts
	if (bReplied && Response->GetResponseCode() == 401)
	{
		// Signing out broadcasts OnAuthSessionCleared, so its listeners run before Completion
		// reports the failure.
		ClearAuthSession();
		Completion(false, TEXT("Your remembered sign-in expired. Please sign in again."));
		return;
	}
	// A refusal the service explains
	if (bReplied && Response->GetResponseCode() != 200)
	{
		const FString Reason = ReadRefusalReason(Response);
		Completion(false, Reason.IsEmpty() ? FString(JoinUnavailableText) : Reason);
		return;
	}

	// The grant, taken only while it is fresh and the player is still there
	FString GrantedToken;
	// Read into locals first, so a reply with a good credential but a bad key never reaches the
	// members.
	TArray<uint8> GrantedKey;
	APlayerController* PlayerController = WeakController.Get();
	const double ExpiresAt = SentAtSeconds + JoinCredentialLifetimeSeconds;
	// The order matters: bReplied guards the response that ReadJoinGrant reads. The status is
	// already known to be 200 here, since other codes have returned above.
	if (!bReplied || !ReadJoinGrant(Response, GrantedToken, GrantedKey) || !PlayerController || FPlatformTime::Seconds() >= ExpiresAt)
	{
		Completion(false, JoinUnavailableText);
		return;
	}
	// All three members must be set before BuildMasterServerTravelURL is called, because it
	// compares its argument with JoinToken and checks the key and the expiry.
	JoinEncryptionKey = std::move(GrantedKey);
	JoinToken = GrantedToken;
	JoinCredentialExpiresAt = ExpiresAt;
	// Completion runs ahead of the travel, so the menu can show the text before the client leaves
	// for the server.
	Completion(true, TEXT("Connecting securely to the official server\u2026"));
	const FString TravelURL = BuildMasterServerTravelURL(GrantedToken);
	UE_LOG(LogTemp, Log, TEXT("Joining the official server at %s."), *FURL(TravelURL).ToStringForLog());
	PlayerController->ClientTravel(TravelURL, TRAVEL_Absolute);
}

FString UOstrelGameInstance::BuildMasterServerTravelURL(const FString& AuthToken) const
{
	// Only the credential held now, compared exactly, and only while its key is there and fresh.
	if (!HasConfiguredMasterServer() || AuthToken.IsEmpty() || !AuthToken.Equals(JoinToken, ESearchCase::CaseSensitive)
		|| JoinEncryptionKey.Num() != ConnectionKeyBytes || JoinCredentialExpiresAt <= FPlatformTime::Seconds())
	{
		// Empty stands for no address at all; a caller must not travel with it.
		return FString();
	}
	// Each travel option starts with its own '?'. Address "host", port 7777, password "a b" and
	// credential "T" give "host:7777?password=a%20b?EncryptionToken=T".
	FString URL = FString::Printf(TEXT("%s:%d"), *MasterServerAddress.TrimStartAndEnd(), MasterServerPort);
	if (!MasterServerPassword.IsEmpty())
	{
		URL += FString::Printf(TEXT("?password=%s"), *PercentEncode(MasterServerPassword));
	}
	URL += FString::Printf(TEXT("?EncryptionToken=%s"), *PercentEncode(AuthToken));
	return URL;
}

void UOstrelGameInstance::ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate)
{
	// Starts out as a refusal, so the engine gets an answer on every path and only the full check
	// below turns it into a success.
	FEncryptionKeyResponse Result(EEncryptionResponse::Failure, TEXT("Join credential expired. Sign in and try again."));
	if (JoinEncryptionKey.Num() == ConnectionKeyBytes && JoinCredentialExpiresAt > FPlatformTime::Seconds())
	{
		Result = FEncryptionKeyResponse(EEncryptionResponse::Success, FString());
		// Copied into the result before the member is emptied below; swapping the two would send
		// an empty key.
		Result.EncryptionData.Key = JoinEncryptionKey;
	}
	// A key is handed over once: a second ack (a replayed or forged one) finds nothing.
	JoinEncryptionKey.Empty();
	JoinToken.Empty();
	JoinCredentialExpiresAt = 0.0;
	// Answered last, when the pending join is already forgotten, so nothing that the delegate sets
	// off can find the key again.
	Respond(Delegate, Result);
}

void UOstrelGameInstance::ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate)
{
	UWorld* World = GetWorld();
	UNetConnection* Connection = FindBoundConnection(World, Delegate);
	// The world has a game mode only on the server, so this handler refuses everywhere else.
	AOstrelGameMode* GameMode = World ? Cast<AOstrelGameMode>(World->GetAuthGameMode()) : nullptr;
	// These checks cost no web request: a credential of the wrong length, or a server without a
	// usable service key, is refused before the account service is asked.
	if (!Connection || !GameMode || EncryptionToken.Len() != ServerSessionLength || !GameMode->IsLoginDatabaseSecure()
		|| GameMode->LoginDatabaseServerKey.Len() < MinServerKeyLength)
	{
		Respond(Delegate, FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Encrypted account service unavailable.")));
		return;
	}

	const double Now = FPlatformTime::Seconds();
	// Gathered first and removed afterwards, since a map must not lose entries while it is being
	// walked. Doing this at every handshake keeps sessions of clients that never reached the
	// admission from piling up.
	TArray<TWeakObjectPtr<UNetConnection>> Lapsed;
	for (const auto& Pair : ServerHandshakeSessions)
	{
		if (!Pair.Key.IsValid() || Pair.Value.ExpiresAtSeconds < Now)
		{
			Lapsed.Add(Pair.Key);
		}
	}
	for (const TWeakObjectPtr<UNetConnection>& Key : Lapsed)
	{
		ServerHandshakeSessions.Remove(Key);
	}

	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("join_token"), EncryptionToken);
	const FHttpRequestPtr Request = GameMode->CreateLoginDatabaseRequest(TEXT("join/redeem"), Body);
	if (Request.IsValid())
	{
		Request->SetTimeout(JoinRedeemTimeoutSeconds);
		// The delegate is captured by value, because the reply arrives after this call has
		// returned. The connection is held weakly, as the client may leave meanwhile.
		Request->OnProcessRequestComplete().BindLambda(
			[WeakThis = TWeakObjectPtr<UOstrelGameInstance>(this), WeakConnection = TWeakObjectPtr<UNetConnection>(Connection),
				Delegate](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnectedSuccessfully)
			{
				if (UOstrelGameInstance* GameInstance = WeakThis.Get())
				{
					GameInstance->HandleJoinRedeemResponse(WeakConnection, Response, bConnectedSuccessfully, Delegate);
					return;
				}
				// The engine is waiting for an answer even when the game instance has gone.
				Respond(Delegate, FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Join credential expired or invalid.")));
			});
	}
	// A request that could not be made and one that could not be started end in the same refusal,
	// so the client is not left waiting.
	if (!Request.IsValid() || !Request->ProcessRequest())
	{
		Respond(Delegate, FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Account service unreachable.")));
	}
}

void UOstrelGameInstance::HandleJoinRedeemResponse(const TWeakObjectPtr<UNetConnection>& WeakConnection, FHttpResponsePtr Response,
	bool bConnectedSuccessfully, const FOnEncryptionKeyResponse& Delegate)
{
	FEncryptionKeyResponse Result(EEncryptionResponse::Failure, TEXT("Join credential expired or invalid."));
	const TSharedPtr<FJsonObject> Reply =
		bConnectedSuccessfully && Response.IsValid() ? ParseJsonObjectText(Response->GetContentAsString()) : nullptr;
	FString ServerSession;
	FString EncodedKey;
	TArray<uint8> Key;
	// A connection that closed during the request gets no entry. Reply is only set for a valid
	// response, so testing it first protects the status read after it.
	if (WeakConnection.IsValid() && Reply.IsValid() && Response->GetResponseCode() == 200
		&& Reply->TryGetStringField(TEXT("server_session"), ServerSession) && ServerSession.Len() == ServerSessionLength
		&& Reply->TryGetStringField(TEXT("encryption_key"), EncodedKey) && FBase64::Decode(EncodedKey, Key)
		&& Key.Num() == ConnectionKeyBytes)
	{
		// A repeated handshake on the same connection overwrites its earlier session, so each
		// connection has at most one.
		FOstrelServerHandshakeSession& Entry = ServerHandshakeSessions.FindOrAdd(WeakConnection);
		Entry.ServerSession = ServerSession;
		// Counted from the reply: redeemed at second 200, the session can be taken up to and
		// including second 235.
		Entry.ExpiresAtSeconds = FPlatformTime::Seconds() + HandshakeSessionLifetimeSeconds;
		Result = FEncryptionKeyResponse(EEncryptionResponse::Success, FString());
		// The key is moved to the engine and not stored; the map keeps only the server session.
		// The entry is in place before the success goes out, since the admission looks for it
		// afterwards.
		Result.EncryptionData.Key = std::move(Key);
	}
	Respond(Delegate, Result);
}

FString UOstrelGameInstance::TakeServerSessionForConnection(UNetConnection* Connection)
{
	if (!Connection)
	{
		return FString();
	}
	const TWeakObjectPtr<UNetConnection> Key(Connection);
	const FOstrelServerHandshakeSession* Entry = ServerHandshakeSessions.Find(Key);
	if (!Entry)
	{
		return FString();
	}
	// Copied out before the removal, which destroys what Entry points to. A lapsed session is
	// removed too but gives an empty string, so a second call finds nothing in either case.
	const FString ServerSession = Entry->ExpiresAtSeconds >= FPlatformTime::Seconds() ? Entry->ServerSession : FString();
	ServerHandshakeSessions.Remove(Key);
	return ServerSession;
}
