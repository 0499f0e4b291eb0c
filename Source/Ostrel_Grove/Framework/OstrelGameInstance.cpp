#include "Ostrel_Grove/Framework/OstrelGameInstance.h"

#include "Core/Base64.h"
#include "Core/Json/JsonSerializer.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Casts.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Http/IHttpResponse.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"

namespace
{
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
} // namespace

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
		Registry = LevelRegistryAsset.LoadSynchronous();
	}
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

void UOstrelGameInstance::ReceivedNetworkEncryptionToken(const FString& EncryptionToken, const FOnEncryptionKeyResponse& Delegate)
{
	UWorld* World = GetWorld();
	UNetConnection* Connection = FindBoundConnection(World, Delegate);
	AOstrelGameMode* GameMode = World ? Cast<AOstrelGameMode>(World->GetAuthGameMode()) : nullptr;
	if (!Connection || !GameMode || EncryptionToken.Len() != ServerSessionLength || !GameMode->IsLoginDatabaseSecure()
		|| GameMode->LoginDatabaseServerKey.Len() < MinServerKeyLength)
	{
		Respond(Delegate, FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Encrypted account service unavailable.")));
		return;
	}

	const double Now = FPlatformTime::Seconds();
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
	if (!Request.IsValid() || !Request->ProcessRequest())
	{
		Respond(Delegate, FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("Account service unreachable.")));
	}
}

void UOstrelGameInstance::HandleJoinRedeemResponse(const TWeakObjectPtr<UNetConnection>& WeakConnection, FHttpResponsePtr Response,
	bool bConnectedSuccessfully, const FOnEncryptionKeyResponse& Delegate)
{
	FEncryptionKeyResponse Result(EEncryptionResponse::Failure, TEXT("Join credential expired or invalid."));
	TSharedPtr<FJsonObject> Reply;
	FString ServerSession;
	FString EncodedKey;
	TArray<uint8> Key;
	if (WeakConnection.IsValid() && bConnectedSuccessfully && Response.IsValid() && Response->GetResponseCode() == 200
		&& FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Response->GetContentAsString()), Reply) && Reply.IsValid()
		&& Reply->TryGetStringField(TEXT("server_session"), ServerSession) && ServerSession.Len() == ServerSessionLength
		&& Reply->TryGetStringField(TEXT("encryption_key"), EncodedKey) && FBase64::Decode(EncodedKey, Key)
		&& Key.Num() == ConnectionKeyBytes)
	{
		FOstrelServerHandshakeSession& Entry = ServerHandshakeSessions.FindOrAdd(WeakConnection);
		Entry.ServerSession = ServerSession;
		Entry.ExpiresAtSeconds = FPlatformTime::Seconds() + HandshakeSessionLifetimeSeconds;
		Result = FEncryptionKeyResponse(EEncryptionResponse::Success, FString());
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
	const FString ServerSession = Entry->ExpiresAtSeconds >= FPlatformTime::Seconds() ? Entry->ServerSession : FString();
	ServerHandshakeSessions.Remove(Key);
	return ServerSession;
}

void UOstrelGameInstance::ReceivedNetworkEncryptionAck(const FOnEncryptionKeyResponse& Delegate)
{
	FEncryptionKeyResponse Result(EEncryptionResponse::Failure, TEXT("Join credential expired. Sign in and try again."));
	if (JoinEncryptionKey.Num() == ConnectionKeyBytes && JoinCredentialExpiresAt > FPlatformTime::Seconds())
	{
		Result = FEncryptionKeyResponse(EEncryptionResponse::Success, FString());
		Result.EncryptionData.Key = JoinEncryptionKey;
	}
	// A key is handed over once: a second ack (a replayed or forged one) finds nothing.
	JoinEncryptionKey.Empty();
	JoinToken.Empty();
	JoinCredentialExpiresAt = 0.0;
	Respond(Delegate, Result);
}

void UOstrelGameInstance::SetCurrentLevelState(const FText& Name, const FText& Subtitle, int32 ThreatClass, const FString& Safety,
	const FString& Stability, const FString& Entities)
{
	CurrentLevelName = Name;
	CurrentLevelSubtitle = Subtitle;
	CurrentThreatClass = ThreatClass;
	CurrentThreatSafety = Safety;
	CurrentThreatStability = Stability;
	CurrentThreatEntities = Entities;
	bHasCurrentLevelState = true;
	UE_LOG(LogTemp, Verbose, TEXT("GameInstance: Updated level state - %s (%s), Class %d"), *Subtitle.ToString(), *Name.ToString(), ThreatClass);
}
