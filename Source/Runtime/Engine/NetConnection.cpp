/*
 * Wraps a packet connection that may not be there yet, and keeps the records of the actor channels
 * open on it.
 */
#include "Engine/NetConnection.h"

#include "Core/PlatformTime.h"
#include "Engine/NetDriver.h"
#include "Net/PacketConnection.h"

bool UNetConnection::IsOpen() const
{
	return Connection.IsValid() && Connection->IsOpen();
}

FString UNetConnection::LowLevelGetRemoteAddress(bool bAppendPort) const
{
	if (!Connection.IsValid())
	{
		return FString();
	}
	return bAppendPort ? Connection->GetRemoteAddress().ToString() : Connection->GetRemoteAddress().ToIpString();
}

void UNetConnection::Close(const FString& Reason)
{
	// Only notes the reason, and the first one wins. The net driver does the closing in TickFlush.
	if (IsOpen() && PendingCloseReason.IsEmpty())
	{
		PendingCloseReason = Reason.IsEmpty() ? FString(TEXT("The connection was closed.")) : Reason;
	}
}

void UNetConnection::FinalizeEncryptedConnection(const FEncryptionKeyResponse& Response)
{
	// Copied and unbound before it runs, so a second answer finds nothing to call.
	FOnEncryptionKeyResponse Respond = PendingKeyResponse;
	PendingKeyResponse.Unbind();
	Respond.ExecuteIfBound(Response);
}

FActorChannel* UNetConnection::FindActorChannel(const AActor* Actor)
{
	for (auto& Pair : ActorChannels)
	{
		if (Pair.Value.Actor.Get() == Actor)
		{
			return &Pair.Value;
		}
	}
	return nullptr;
}

FActorChannel* UNetConnection::FindActorChannelByIndex(uint32 ChIndex)
{
	return ActorChannels.Find(ChIndex);
}
