#pragma once

#include "Core/Map.h"
#include "Core/Serialization/BitWriter.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/GameFramework/EngineTypes.h"
#include "Engine/Replication/ActorChannel.h"
#include "Engine/Replication/PackageMap.h"
#include "Engine/Replication/RemoteCallRefusals.h"
#include "Engine/Replication/RepLayout.h"
#include "Net/NetClient.h"
#include "Net/NetServer.h"
#include "Net/URL.h"

#include <memory>

#include "NetDriver.generated.h"

class AActor;
class APlayerController;
class FNetChannel;
class INetTransport;
class UFunction;
class UNetConnection;
class UWorld;

// A world's networking: the server side listens, admits players through the game mode and replicates actors and
// remote calls to each connection they are relevant to; the client side connects with a travel URL and builds the
// server's actors in its world. The world ticks it (TickDispatch before its actors, TickFlush after them) on the
// platform clock, so tests drive several worlds in one process through FTestClock.
UCLASS(Transient)
class UNetDriver : public UObject
{
	GENERATED_BODY()

public:
	// The server settings start from the engine configuration (MaxClientRate).
	UNetDriver();
	~UNetDriver() override;

	// Listens on URL's port (UDP on all addresses unless a transport is given) and makes World a server.
	bool InitListen(UWorld* InWorld, const FURL& URL, FString& OutError, INetTransport* InTransport = nullptr);
	// Connects to URL's host and port (UDP unless a transport is given); URL's options go to the server's login.
	bool InitConnect(UWorld* InWorld, const FURL& URL, FString& OutError, INetTransport* InTransport = nullptr);
	// Closes every connection with the reason (by default, that the server shuts down or the client leaves) and
	// detaches from the world.
	void Shutdown(const FString& Reason = FString());

	void TickDispatch(double Now);
	void TickFlush(double Now);
	// Server: reads the socket as datagrams come until the platform clock reaches Until (see FNetServer).
	void ReceiveUntil(double Until);

	bool IsServer() const { return Server != nullptr; }
	// The port the transport is bound to (0 without one).
	uint16 GetLocalPort() const;
	UWorld* GetWorld() const override { return World; }
	UPackageMap& GetPackageMap() { return PackageMap; }

	// Server settings (read by InitListen) and client settings (read by InitConnect).
	FNetServerSettings ServerSettings;
	FNetClientSettings ClientSettings;

	UPROPERTY(Transient)
	TObjectPtr<UNetConnection> ServerConnection;
	UPROPERTY(Transient)
	TArray<TObjectPtr<UNetConnection>> ClientConnections;

	// Client: why the connection to the server ended (or could not start); empty while it is open.
	const FString& GetConnectionFailure() const { return ConnectionFailure; }
	// Client: this side ended the connection (Shutdown, or a Close of the server connection). Such an end is not a
	// failure; any other end sends the client back to the menu map with the reason.
	bool WasClosedLocally() const { return bClosedLocally; }
	bool IsConnectedToServer() const;

	// ---- Remote calls and replication (AActor routes through these) ----
	// The connection that owns the actor: its owner chain ends at a player controller of that connection.
	UNetConnection* GetOwningConnection(const AActor* Actor) const;
	// A remote call on the actor or, with SubObject, on one of its replicated components.
	void ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject = nullptr);
	void ForceNetUpdate(AActor* Actor);
	// Server: the client connection whose Server call is running now; null outside one, as in a call the server
	// makes itself. A call's implementation reads it to know which player asked.
	UNetConnection* GetServerCallConnection() const { return ServerCallConnection; }

	// Bytes of game traffic sent over all connections, for the bandwidth figures.
	int64 GetBytesSent() const;

private:
	void HandleEncryptionToken(FPacketConnection& Connection, const FString& Token, const FOnEncryptionKeyResponse& Respond);
	void HandlePreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage);
	void HandleJoin(FPacketConnection& Connection, const FString& Options, const FString& UniqueId, FString& ErrorMessage);
	void HandleConnectionClosed(FPacketConnection& Connection, const FString& Reason, bool bWasJoined);
	void HandleClientClosed(const FString& Reason);
	// The connection to the server failed: the game instance returns to the menu with the reason (without one, the
	// world's context travels to the default map).
	void ReportConnectionFailure();
	void AttachChannel(UNetConnection* NetConnection, FNetChannel& Channel);
	UNetConnection* FindOrAddConnection(FPacketConnection& Connection);

	// ---- Server ----
	void ServerReplicateActors(double Now);
	bool IsActorRelevantTo(const AActor* Actor, const UNetConnection* Connection) const;
	// An actor due in this pass, with what every connection's relevance and priority read of it, taken once for
	// the pass (nothing a pass does moves an actor or changes its owner).
	struct FDueActor
	{
		AActor* Actor = nullptr;
		int32 Slot = -1;
		FVector Location = FVector::ZeroVector;
		// The first player controller up the actor's owner chain: the connection of that controller owns it.
		const AActor* OwningController = nullptr;
		// Another player controller further up the chain (never in the game): ownership is then asked the long way.
		bool bOwnedByControllers = false;
		bool bAlwaysRelevant = false;
		bool bOnlyRelevantToOwner = false;
		float NetPriority = 1.0f;
		float CullDistanceSquared = 0.0f;
	};
	FDueActor MakeDueActor(AActor* Actor, int32 Slot) const;
	bool IsDueActorOwnedBy(const FDueActor& Due, const UNetConnection* Connection) const;
	// The connection's share of the pass: channels of actors no longer relevant close; the relevant ones replicate
	// in order of priority while the connection's rate cap has room.
	void ReplicateDueActorsTo(UNetConnection* Connection, const TArray<FDueActor>& Due, double Now);
	// How urgently the connection needs the actor: its NetPriority, times how long the connection has waited for
	// it, doubled near the viewer and four times for what the player owns.
	// LastReplicationTime is the connection's channel's, without one bHasChannel is false.
	static float GetReplicationPriority(const FDueActor& Due, bool bOwned, bool bHasChannel, double LastReplicationTime, const FVector& Viewer, double Now);
	bool IsOwnedByConnection(const AActor* Actor, const UNetConnection* Connection) const;
	// Sends what changed of the actor to the connection, opening its channel first if needed; the channel index,
	// or 0 when it could not be sent. With bUnlessSaturated nothing new is queued while the last update still waits
	// for the rate cap.
	// Slot is the actor's in ActorSlots during the pass, or -1. Owned, when given, says whether the connection owns
	// the actor (the pass knows it already).
	uint32 ReplicateActor(AActor* Actor, UNetConnection* Connection, bool bUnlessSaturated = false, int32 Slot = -1,
		const bool* Owned = nullptr);
	// The actor's channel on the connection (and the transport's channel under it), opened now if it has none; null
	// when none can be had.
	FActorChannel* OpenActorChannel(AActor* Actor, UNetConnection* Connection, FNetChannel*& OutChannel, int32 Slot = -1);
	// The actor's slot for this and later passes, a new one when it has none (or its address was a gone actor's).
	int32 GetActorSlot(AActor* Actor);
	// Gives the slot back, and every connection forgets its look-up there.
	void FreeActorSlot(int32 Slot);
	// Forgets the schedules of actors that left replication (not seen in this pass) and gives back their slots.
	void ReleaseActorSlots();
	// Closes the connection's channels of actors that are gone or no longer replicate, once for each time some left.
	void CloseChannelsOfLeftActors(UNetConnection* Connection);
	FReplicationFlags GetReplicationFlags(const AActor* Actor, bool bOwned, const FActorChannel& State) const;
	bool SendActorUpdate(FNetChannel& Channel, FActorUpdate& Update);
	void CloseActorChannel(UNetConnection* Connection, uint32 ChIndex);
	void SendRemoteCall(UNetConnection* Connection, uint32 ChIndex, UFunction* Function, void* Parms, UObject* SubObject);
	void ReceivedServerCall(UNetConnection* Connection, AActor* Actor, UObject* Target, UFunction* Function, FBitReader& Reader);

	// ---- Client ----
	void ReceivedActorPayload(UNetConnection* Connection, uint32 ChIndex, const TArray<uint8>& Payload);
	void ReceivedUpdate(UNetConnection* Connection, uint32 ChIndex, FBitReader& Reader);
	AActor* SpawnReplicatedActor(uint32 NetGUID, const FString& ClassPath, const FVector& Location, const FRotator& Rotation, ENetRole Role);
	void ReceivedActorChannelClosed(UNetConnection* Connection, uint32 ChIndex);
	// Re-reads slots that named the actor of NetGUID before it arrived.
	void ResolvePendingReferences(UNetConnection* Connection, uint32 NetGUID);
	void ReceivedRemoteCall(UNetConnection* Connection, AActor* Actor, FBitReader& Reader);
	// A remote call this side does not run: the server logs it within the refusals' budget and closes a connection
	// that keeps sending such calls; a client logs it.
	void RefuseRemoteCall(UNetConnection* Connection, const FString& Line);

	UWorld* World = nullptr;
	FRemoteCallRefusals CallRefusals;
	std::unique_ptr<INetTransport> OwnedTransport;
	INetTransport* Transport = nullptr;
	std::unique_ptr<FNetServer> Server;
	std::unique_ptr<FNetClient> Client;
	TMap<FPacketConnection*, UNetConnection*> ConnectionMap;
	UPackageMap PackageMap;
	// Server: when each replicated actor is next considered, and the last pass that saw it replicating. Kept in
	// place from pass to pass, so a steady set of actors costs no allocation.
	struct FUpdateSchedule
	{
		double NextTime = 0.0;
		uint64 Pass = 0;
	};
	TMap<const AActor*, FUpdateSchedule> NextUpdateTimes;
	uint64 SchedulePass = 0;
	TArray<FDueActor> ScratchDue;
	// A small number for each replicated actor while it replicates, under which every connection keeps its channel
	// for that actor: a pass looks each actor up once instead of once per connection.
	// A slot names one actor object for as long as it holds the slot (another at the same address gets its own),
	// so the connections' look-ups by slot need not check the object again.
	TMap<const AActor*, int32> ActorSlots;
	TArray<TWeakObjectPtr<AActor>> SlotActors;
	TArray<int32> FreeActorSlots;
	// Counts the passes in which a replicated actor left (went, or stopped replicating): only then can a connection
	// hold channels to close.
	uint64 ActorsLeftCount = 0;
	struct FPrioritizedActor
	{
		// Priority, highest first, then slot, as one unsigned number: the order is total and cheap to sort by.
		uint64 Order = 0;
		AActor* Actor = nullptr;
		int32 Slot = -1;
		// Good while the connection's channels stay in place.
		FActorChannel* Channel = nullptr;
		bool bOwned = false;
	};
	// Fetches the channels of the candidates after Index ahead of their updates (bChannelsInPlace: the candidates'
	// channel pointers are still good).
	void PrefetchChannels(const TArray<FPrioritizedActor>& Candidates, int32 Index, FPacketConnection& Packet, bool bChannelsInPlace);
	// Reused by each connection's pass, so steady replication does not allocate.
	TArray<FPrioritizedActor> ScratchCandidates;
	FBitWriter UpdateWriter{0, true};
	// Server: the slots' current bits, shared by the connections within one replication pass (null outside one).
	std::unique_ptr<FRepFrameValues> FrameValues;
	FRepFrameValues* ActiveFrameValues = nullptr;
	FString ConnectionFailure;
	UNetConnection* ServerCallConnection = nullptr;
	bool bClosedLocally = false;
	double CurrentTime = 0.0;
};
