#pragma once

#include "Core/Map.h"
#include "Core/SharedPointer.h"
#include "Engine/Replication/ActorChannel.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Player.h"
#include "Net/EncryptionKeyResponse.h"

#include "NetConnection.generated.h"

class FPacketConnection;
class UNetDriver;

// A remote player as the engine sees it: on a server one per client, on a client the one to its server. It wraps
// the transport's connection and keeps the actor channels that replicate over it; its PlayerController is the
// player's controller on this side.
UCLASS(Transient)
class UNetConnection : public UPlayer
{
	GENERATED_BODY()

public:
	UNetConnection() = default;

	UNetDriver* GetDriver() const { return Driver; }
	FPacketConnection* GetPacketConnection() const { return Connection.Get(); }
	bool IsOpen() const;
	// The transport holds this connection's key, so it takes only authenticated AES-GCM packets from now on: true
	// for a join that carried a token and got its key, false for one without.
	bool IsEncryptionEnabled() const;
	// The peer's address without the port ("127.0.0.1"), or with it.
	FString LowLevelGetRemoteAddress(bool bAppendPort = false) const;
	// Closes the connection with the reason, which the peer reports.
	void Close(const FString& Reason);

	// The engine's answer to the game's key lookup for this connection (the delegate the game instance gets is
	// bound to this connection): hands the key or the refusal to the transport.
	void FinalizeEncryptedConnection(const FEncryptionKeyResponse& Response);
	// Tells the world's game instance that this connection's key could not be set up.
	void NotifyEncryptionFailure();

	// Both by hash: the server looks up every relevant actor on every connection each frame.
	FActorChannel* FindActorChannel(const AActor* Actor);
	// The same through the driver's slot for the actor: a plain index once the slot was looked up, as channels
	// of other actors come and go. A slot names one actor object while it holds it (another object at its address
	// gets another slot).
	FActorChannel* FindActorChannel(const AActor* Actor, int32 Slot);
	// The same, with the channel's LastReplicationTime (0 without a channel) read from the slot's look-up: the
	// server weighs every relevant actor on every connection each frame, and the channels themselves lie far apart.
	FActorChannel* FindActorChannel(const AActor* Actor, int32 Slot, double& OutLastReplicationTime);
	// Sets the channel's LastReplicationTime, and the copy its slot's look-up keeps.
	void SetLastReplicationTime(FActorChannel& Channel, double Time);
	FActorChannel* FindActorChannelByIndex(uint32 ChIndex);
	// Slot, when given, is the driver's slot for the channel's actor: its look-up takes the channel at once, and the
	// look-ups of other slots that found no channel still hold. Without it they are all made again.
	FActorChannel& AddActorChannel(FActorChannel&& Channel, int32 Slot = INDEX_NONE);
	// The slot passes to another actor (or to none): its look-up is made again. The driver forgets every slot it
	// frees or hands on, so a look-up that found no channel only ever speaks of its slot's current actor.
	void ForgetSlot(int32 Slot);
	void RemoveActorChannel(uint32 ChIndex);
	void ClearActorChannels();
	const TMap<uint32, FActorChannel>& GetActorChannels() const { return ActorChannels; }

private:
	friend class UNetDriver;

	UNetDriver* Driver = nullptr;
	TSharedPtr<FPacketConnection> Connection;
	FOnEncryptionKeyResponse PendingKeyResponse;
	// A close asked for while the transport was delivering; done at the next flush.
	FString PendingCloseReason;
	TMap<uint32, FActorChannel> ActorChannels;
	TMap<const AActor*, uint32> ChannelIndexByActor;
	// Look-ups by actor slot, each for its actor. One that found a channel holds while ActorChannels keeps its
	// entries in place (removing that channel clears it); one that found none holds until a channel is added.
	struct FSlotLookup
	{
		const AActor* Actor = nullptr;
		FActorChannel* Channel = nullptr;
		// ActorChannels' relocation count for a found channel, ChannelsAdded for none.
		uint64 Generation = 0;
		// The found channel's LastReplicationTime, kept equal to it.
		double LastReplicationTime = 0.0;
	};
	void ClearSlotLookup(const FActorChannel& Channel);
	TArray<FSlotLookup> ChannelsBySlot;
	uint64 ChannelsAdded = 1;
	// The driver's count of passes in which actors left, when this connection's channels were last looked over.
	uint64 LeftActorsChecked = 0;
	// Server: actors whose channel the client refused (it had too many open); not offered again while they stay
	// relevant to this connection.
	TMap<const AActor*, TWeakObjectPtr<AActor>> RefusedActors;
};
