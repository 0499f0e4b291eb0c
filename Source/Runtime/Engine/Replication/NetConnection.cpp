/*
 * Keeps a connection's actor channels findable by channel index, by actor address and by the
 * driver's actor slot. The index map owns the channels, while a slot's look-up caches a pointer
 * into it, so adding and removing have to keep all three in step. Closes and answers to key
 * lookups also pass through here on their way to the transport; a close is only noted, and the
 * driver carries it out in its next flush.
 */
#include "Engine/Replication/NetConnection.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/Replication/NetDriver.h"
#include "Engine/World/World.h"
#include "Net/NetLog.h"
#include "Net/PacketConnection.h"

bool UNetConnection::IsOpen() const
{
	return Connection.IsValid() && Connection->IsOpen();
}

bool UNetConnection::IsEncryptionEnabled() const
{
	return Connection.IsValid() && Connection->HasEncryptionKey();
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
	// The first reason stands, and further calls before the flush change nothing. An empty reason
	// is replaced because an empty PendingCloseReason means that no close is waiting.
	if (IsOpen() && PendingCloseReason.IsEmpty())
	{
		PendingCloseReason = Reason.IsEmpty() ? FString(TEXT("The connection was closed.")) : Reason;
	}
}

void UNetConnection::FinalizeEncryptedConnection(const FEncryptionKeyResponse& Response)
{
	if (Response.Response != EEncryptionResponse::Success)
	{
		NotifyEncryptionFailure();
	}
	// Copied and unbound before it runs, so one lookup is answered once even if the answer leads
	// back here. A failed response is passed on as well.
	FOnEncryptionKeyResponse Respond = PendingKeyResponse;
	PendingKeyResponse.Unbind();
	Respond.ExecuteIfBound(Response);
}

void UNetConnection::NotifyEncryptionFailure()
{
	UWorld* World = Driver ? Driver->GetWorld() : nullptr;
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (GameInstance && GameInstance->ReceivedNetworkEncryptionFailure(this) == EEncryptionFailureAction::AllowConnection)
	{
		UE_LOG(LogNet, Warning, TEXT("%s: the game allows an unencrypted join after a failed key; refused anyway"),
			*LowLevelGetRemoteAddress(true));
	}
}

FActorChannel* UNetConnection::FindActorChannel(const AActor* Actor)
{
	const uint32* ChIndex = Actor ? ChannelIndexByActor.Find(Actor) : nullptr;
	FActorChannel* Channel = ChIndex ? ActorChannels.Find(*ChIndex) : nullptr;
	// An actor gone since its channel was made may share its address with a new one.
	return Channel && Channel->Actor.Get() == Actor ? Channel : nullptr;
}

FActorChannel* UNetConnection::FindActorChannel(const AActor* Actor, int32 Slot)
{
	if (Slot < 0)
	{
		return FindActorChannel(Actor);
	}
	if (Slot >= ChannelsBySlot.Num())
	{
		ChannelsBySlot.SetNum(Slot + 1);
	}
	// A found channel is a pointer into ActorChannels, so it holds while the relocation count is
	// unchanged; a look-up that found none holds while ChannelsAdded is unchanged. ChannelsAdded
	// starts at 1, so a cleared look-up with generation 0 does not match.
	FSlotLookup& Lookup = ChannelsBySlot[Slot];
	// A slot passes to another actor once its own stops replicating.
	const bool bHolds = Lookup.Actor == Actor && Lookup.Generation == (Lookup.Channel ? ActorChannels.GetRelocations() : ChannelsAdded);
	if (bHolds)
	{
		return Lookup.Channel;
	}
	FActorChannel* Channel = FindActorChannel(Actor);
	if (Channel)
	{
		// One look-up per channel, so that removing the channel has one to clear.
		ClearSlotLookup(*Channel);
		Channel->LookupSlot = Slot;
	}
	Lookup = FSlotLookup{Actor, Channel, Channel ? ActorChannels.GetRelocations() : ChannelsAdded, Channel ? Channel->LastReplicationTime : 0.0};
	return Channel;
}

FActorChannel* UNetConnection::FindActorChannel(const AActor* Actor, int32 Slot, double& OutLastReplicationTime)
{
	FActorChannel* Channel = FindActorChannel(Actor, Slot);
	if (Slot < 0)
	{
		OutLastReplicationTime = Channel ? Channel->LastReplicationTime : 0.0;
		return Channel;
	}
	// The look-up above has already grown ChannelsBySlot to take this slot.
	OutLastReplicationTime = ChannelsBySlot[Slot].LastReplicationTime;
	return Channel;
}

void UNetConnection::SetLastReplicationTime(FActorChannel& Channel, double Time)
{
	Channel.LastReplicationTime = Time;
	// The slot may have been looked up for another channel since, so the copy is written only
	// where the look-up still points to this one.
	if (ChannelsBySlot.IsValidIndex(Channel.LookupSlot) && ChannelsBySlot[Channel.LookupSlot].Channel == &Channel)
	{
		ChannelsBySlot[Channel.LookupSlot].LastReplicationTime = Time;
	}
}

void UNetConnection::ClearSlotLookup(const FActorChannel& Channel)
{
	if (ChannelsBySlot.IsValidIndex(Channel.LookupSlot) && ChannelsBySlot[Channel.LookupSlot].Channel == &Channel)
	{
		ChannelsBySlot[Channel.LookupSlot] = FSlotLookup();
	}
}

FActorChannel* UNetConnection::FindActorChannelByIndex(uint32 ChIndex)
{
	return ActorChannels.Find(ChIndex);
}

FActorChannel& UNetConnection::AddActorChannel(FActorChannel&& Channel, int32 Slot)
{
	// A former channel with this index goes first, so that no address or slot look-up still leads
	// to it.
	RemoveActorChannel(Channel.ChIndex);
	Channel.IndexedActor = Channel.Actor.Get();
	if (Channel.IndexedActor)
	{
		// When an actor took the address of one that is gone, the newer channel takes over the key
		// here; RemoveActorChannel then leaves the key alone when the older channel goes.
		ChannelIndexByActor.Add(Channel.IndexedActor, Channel.ChIndex);
	}
	Channel.LookupSlot = INDEX_NONE;
	// Read before the channel is moved from in the calls below.
	const uint32 ChIndex = Channel.ChIndex;
	if (Slot < 0 || !Channel.IndexedActor)
	{
		// Without a slot there is no telling which cached misses this channel makes wrong, so all
		// of them are made stale.
		++ChannelsAdded;
		return ActorChannels.Add(ChIndex, std::move(Channel));
	}
	FActorChannel& Added = ActorChannels.Add(ChIndex, std::move(Channel));
	if (Slot >= ChannelsBySlot.Num())
	{
		ChannelsBySlot.SetNum(Slot + 1);
	}
	Added.LookupSlot = Slot;
	// The relocation count is read after the Add, which may itself have moved the entries.
	ChannelsBySlot[Slot] = FSlotLookup{Added.IndexedActor, &Added, ActorChannels.GetRelocations(), Added.LastReplicationTime};
	return Added;
}

void UNetConnection::ForgetSlot(int32 Slot)
{
	if (ChannelsBySlot.IsValidIndex(Slot))
	{
		ChannelsBySlot[Slot] = FSlotLookup();
	}
}

void UNetConnection::RemoveActorChannel(uint32 ChIndex)
{
	const FActorChannel* Channel = ActorChannels.Find(ChIndex);
	if (!Channel)
	{
		return;
	}
	const uint32* Indexed = Channel->IndexedActor ? ChannelIndexByActor.Find(Channel->IndexedActor) : nullptr;
	if (Indexed && *Indexed == ChIndex)
	{
		ChannelIndexByActor.Remove(Channel->IndexedActor);
	}
	// Has to come before the removal, since it reads the channel and compares its address.
	ClearSlotLookup(*Channel);
	ActorChannels.Remove(ChIndex);
}

void UNetConnection::ClearActorChannels()
{
	ActorChannels.Empty();
	ChannelIndexByActor.Empty();
	// The look-ups hold pointers into the map just emptied, so they go with it.
	ChannelsBySlot.Empty();
	++ChannelsAdded;
	RefusedActors.Empty();
}
