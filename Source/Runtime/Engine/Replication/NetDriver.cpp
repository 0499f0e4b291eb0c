/*
 * Carries actors and remote calls between a server's world and its clients over a transport, which
 * it owns unless one is passed in. TickDispatch takes packets in; TickFlush carries out noted
 * closes, replicates and sends. On the server the due actors are gathered once, then ranked for
 * each ready connection and compared with what its channel last sent. On a client an update spawns
 * the actor or finds it by channel, sets its properties, then runs the callbacks. Remote calls
 * travel on the same channels, so the server replicates an actor right before calling on it.
 */
#include "Engine/Replication/NetDriver.h"

#include "Core/ConfigCacheIni.h"
#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Replication/ActorChannel.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/Replication/NetConnection.h"
#include "Engine/Replication/NetSerialization.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/World/World.h"
#include "Net/NetLog.h"
#include "Net/UdpTransport.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace
{
// Priority (highest first) and slot as one unsigned number: the float's bits flipped into unsigned order, then
// reversed.
uint64 MakeReplicationOrder(float Priority, int32 Slot)
{
	// For example 2.0 has the bits 0x40000000, which become 0xC0000000 and reversed 0x3FFFFFFF;
	// 1.0 (0x3F800000) ends as 0x407FFFFF, so 2.0 sorts first. Negative numbers have all bits
	// flipped, as their bits grow with their magnitude. The slot in the low half settles ties, the
	// lower one first.
	const uint32 Bits = std::bit_cast<uint32>(Priority);
	const uint32 Ascending = (Bits & 0x80000000u) != 0 ? ~Bits : (Bits | 0x80000000u);
	return (static_cast<uint64>(~Ascending) << 32) | static_cast<uint32>(Slot);
}

const FName ActorChannelName(TEXT("Actor"));
constexpr int32 MaxFunctionNameChars = 256;

// Zeroed storage with the alignment of any reflected value, for old values and parameter blocks.
class FValueBuffer
{
public:
	// Rounds up to whole units and adds one, so even a size of 0 gives an address. With 16-byte
	// units, 20 bytes take 3 units.
	explicit FValueBuffer(int32 NumBytes) : Storage((static_cast<size_t>(NumBytes) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1) {}
	void* Get() { return Storage.data(); }

private:
	// The vector zeroes its units but knows nothing of the values built in them: whoever
	// initializes a value here has to destroy it too.
	std::vector<std::max_align_t> Storage;
};

// The viewer a connection's relevance is measured from: its pawn, else its controller.
FVector GetViewLocation(const APlayerController* Controller)
{
	if (const APawn* Pawn = Controller->GetPawn())
	{
		return Pawn->GetActorLocation();
	}
	return Controller->GetActorLocation();
}

// The actor's component of that name, or null.
UActorComponent* FindComponentByName(const AActor* Actor, FName Name)
{
	for (UActorComponent* Component : Actor->GetComponents())
	{
		if (Component && Component->GetFName() == Name)
		{
			return Component;
		}
	}
	return nullptr;
}

// A replication callback waiting for the rest of its update, with the value the property had before.
struct FRepNotify
{
	UObject* Object = nullptr;
	const FRepLayoutCmd* Cmd = nullptr;
	// Holds an initialized value that CallRepNotify destroys after the callback, so a collected
	// notify has to be run and not just dropped.
	std::unique_ptr<FValueBuffer> OldValue;
};

// Sets Object's slots from a received block; null Object ignores the block. Slots naming actors not yet here are
// remembered on the channel under Subobject. False when the block names a slot the class does not have.
bool ApplyProperties(const FRepPropertyBlock& Block, UObject* Object, FName Subobject, FActorChannel& Channel, UPackageMap& Map,
	TArray<FRepNotify>& OutNotifies)
{
	if (!Object)
	{
		return true;
	}
	const TArray<FRepLayoutCmd>& Cmds = FRepLayout::Get(Object).GetCmds();
	for (int32 Index = 0; Index < Block.Handles.Num(); ++Index)
	{
		const int32 Handle = Block.Handles[Index];
		const FRepShadowValue& Bits = Block.Values[Index];
		// Handles come off the wire, so each is checked before it indexes. Slots set before a bad
		// one keep their new values and their notifies.
		if (!Cmds.IsValidIndex(Handle))
		{
			return false;
		}
		const FRepLayoutCmd& Cmd = Cmds[Handle];
		void* Value = Cmd.Property->ContainerPtrToValuePtr<void>(Object, Cmd.ArrayIndex);
		// ReadValue writes straight into the object, so the old value is copied out first, for the
		// comparison and for the callback.
		auto OldValue = std::make_unique<FValueBuffer>(Cmd.Property->ElementSize);
		Cmd.Property->InitializeValue(OldValue->Get());
		Cmd.Property->CopySingleValue(OldValue->Get(), Value);
		FBitReader ValueReader(Bits.Bytes.GetData(), Bits.NumBits);
		TArray<uint32> Unresolved;
		RepSerialization::ReadValue(ValueReader, Cmd.Property, Value, Map, &Unresolved);
		// A newer value replaces what was remembered for the slot. Were the older record kept, the
		// arrival of its actor would write the old value over the new one.
		Channel.Unresolved.RemoveAll([Subobject, Handle](const FRepUnresolvedSlot& Slot) { return Slot.Subobject == Subobject && Slot.Cmd == Handle; });
		if (!Unresolved.IsEmpty())
		{
			// The bits are kept as received, so ResolvePendingReferences can read the whole value
			// again later.
			Channel.Unresolved.Add(FRepUnresolvedSlot{Subobject, Handle, Bits, Unresolved});
		}
		const bool bChanged = !Cmd.Property->Identical(OldValue->Get(), Value);
		// Either the notify takes over the old value or it is destroyed here. REPNOTIFY_Always
		// asks for the callback even when the value came in unchanged.
		if (!Cmd.Property->RepNotifyFunc.IsNone() && (bChanged || Cmd.RepNotifyCondition == REPNOTIFY_Always))
		{
			OutNotifies.Add(FRepNotify{Object, &Cmd, std::move(OldValue)});
		}
		else
		{
			Cmd.Property->DestroyValue(OldValue->Get());
		}
	}
	return true;
}

// Runs a replication callback, handing it the old value when it takes one.
void CallRepNotify(FRepNotify& Notify)
{
	if (UFunction* Function = Notify.Object->GetClass()->FindFunctionByName(Notify.Cmd->Property->RepNotifyFunc))
	{
		FValueBuffer Parms(Function->ParmsSize);
		Function->InitializeParms(Parms.Get());
		const TArray<FProperty*> Parameters = Function->GetParameters();
		// A callback without parameters is called plain, and a first parameter of another size
		// keeps its initial value.
		if (!Parameters.IsEmpty() && Parameters[0]->ElementSize == Notify.Cmd->Property->ElementSize)
		{
			Parameters[0]->CopySingleValue(Parameters[0]->ContainerPtrToValuePtr<void>(Parms.Get()), Notify.OldValue->Get());
		}
		Function->Invoke(Notify.Object, Parms.Get());
		Function->DestroyParms(Parms.Get());
	}
	// Runs whether or not a callback was found, as the old value was initialized in
	// ApplyProperties either way.
	Notify.Cmd->Property->DestroyValue(Notify.OldValue->Get());
}

// More components than any actor of the game carries: a server naming more is not followed.
constexpr int32 MaxComponentsPerActor = 256;

// Makes the component under the server's name for it, because later updates, removals and remote
// calls find it by that name. Null when the actor is full or the class is unknown, abstract or no
// component; ApplyProperties then ignores its block.
UActorComponent* SpawnReplicatedComponent(AActor* Actor, FName Name, const FString& ClassPath)
{
	if (Actor->GetComponents().Num() >= MaxComponentsPerActor)
	{
		UE_LOG(LogNet, Warning, TEXT("%s already has %d components; the replicated component %s is not made"), *Actor->GetName(),
			MaxComponentsPerActor, *Name.ToString());
		return nullptr;
	}
	UClass* Class = FindFirstObject<UClass>(*ClassPath);
	if (!Class || !Class->IsChildOf(UActorComponent::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogNet, Warning, TEXT("The server replicated a component %s of unknown class %s on %s"), *Name.ToString(), *ClassPath,
			*Actor->GetName());
		return nullptr;
	}
	UActorComponent* Component = NewObject<UActorComponent>(Actor, Class, Name);
	if (!Component)
	{
		return nullptr;
	}
	// Needed for remote calls as well: ReceivedRemoteCall refuses a component that does not
	// replicate.
	Component->SetIsReplicated(true);
	Actor->AddInstanceComponent(Component);
	Component->RegisterComponent();
	return Component;
}

// Applies the replicated components' parts of an update, making the components the actor does not have yet, and
// removes those the server no longer replicates.
void ApplySubobjects(const FActorUpdate& Update, AActor* Actor, FActorChannel& Channel, UPackageMap& Map, TArray<FRepNotify>& Notifies)
{
	for (const FRepSubobjectUpdate& Subobject : Update.Subobjects)
	{
		UActorComponent* Component = FindComponentByName(Actor, Subobject.Name);
		// A component already present under that name is used even on its first update, and the
		// class path is then ignored. Without bFirst there is no class to make one from.
		if (!Component && Subobject.bFirst)
		{
			Component = SpawnReplicatedComponent(Actor, Subobject.Name, Subobject.ClassPath);
		}
		// A component this side cannot have is skipped, so the rest of the update still applies.
		if (!ApplyProperties(Subobject.Properties, Component, Subobject.Name, Channel, Map, Notifies))
		{
			// A block naming an unknown slot ends the whole part, the removals below included.
			return;
		}
	}
	for (const FName& Name : Update.RemovedSubobjects)
	{
		// Without this, an actor arriving later would bring back a value for a component that is
		// no longer replicated.
		Channel.Unresolved.RemoveAll([Name](const FRepUnresolvedSlot& Slot) { return Slot.Subobject == Name; });
		// Those this side made for the server go away.
		UActorComponent* Component = FindComponentByName(Actor, Name);
		// A component made in another way, such as by the actor's own class, stays in place and
		// merely gets no more updates.
		if (Component && Component->CreationMethod == EComponentCreationMethod::Instance)
		{
			Component->DestroyComponent();
		}
	}
}

// Connections mid-login beyond the session's players and spectators, so a full server can still tell a newcomer so.
constexpr int32 LoginHeadroom = 8;
// Replication priority: every considered actor counts as having waited at least this long (so an actor just
// looked at still orders by its NetPriority and closeness), an actor the connection has no channel for yet as
// having waited this long, and actors within this distance of the viewer count double.
constexpr double MinimumReplicationWait = 1.0 / 60.0;
constexpr double NewChannelWait = 2.0;
constexpr double NearViewerDistance = 1500.0;

// As many connections as the game session takes players and spectators (its configuration, or the game's options),
// plus the login headroom; Default when the session sets no player limit.
int32 GetConnectionLimit(const AGameModeBase* GameMode, int32 Default)
{
	const AGameSession* Session = GameMode ? GameMode->GameSession.Get() : nullptr;
	// Before the game mode has made its session, the class's default object tells the limits.
	if (!Session && GameMode)
	{
		Session = GameMode->GetGameSessionClass().GetDefaultObject();
	}
	if (!Session || Session->MaxPlayers <= 0)
	{
		return Default;
	}
	// With 16 players and 2 spectators this gives 16 + 2 + 8 = 26. A negative spectator limit
	// counts as 0.
	return Session->MaxPlayers + FMath::Max(Session->MaxSpectators, 0) + LoginHeadroom;
}

// The least send rate a configuration may give a client: below it one join would take minutes.
constexpr int32 MinClientRate = 2000;

// The send rate to each client: the engine configuration's MaxClientRate, Default without one.
int32 GetConfiguredClientRate(int32 Default)
{
	int32 Rate = 0;
	// No configuration, no engine file name and no such key all lead to the default.
	if (!GConfig || GEngineIni.IsEmpty() || !GConfig->GetInt(TEXT("/Script/Engine.NetDriver"), TEXT("MaxClientRate"), Rate, GEngineIni))
	{
		return Default;
	}
	// A configured 500 is raised to 2000 with a warning instead of being refused, and so is a zero
	// or negative rate.
	if (Rate < MinClientRate)
	{
		UE_LOG(LogNet, Warning, TEXT("MaxClientRate=%d is below the least rate of %d bytes a second; using %d."), Rate, MinClientRate,
			MinClientRate);
		return MinClientRate;
	}
	return Rate;
}
} // namespace

// ---- Set-up ----

UNetDriver::UNetDriver()
{
	// Read at construction, so a caller that assigns ServerSettings as a whole afterwards, as
	// RelistenForClients does, replaces this rate with its own.
	ServerSettings.Connection.MaxBytesPerSecond = GetConfiguredClientRate(ServerSettings.Connection.MaxBytesPerSecond);
}

UNetDriver::~UNetDriver()
{
	// Collected without a shutdown: the transport may still report closes, which must not reach a world that is gone.
	if (Server)
	{
		Server->OnConnectionClosed = nullptr;
	}
	if (Client)
	{
		Client->OnClosed = nullptr;
	}
}

// Starts the server side. The port is bound before any member is set, so a failed bind leaves the
// driver as it was and it may be started again. A transport passed in is not owned and has to stay
// alive until Shutdown has let go of it.
bool UNetDriver::InitListen(UWorld* InWorld, const FURL& URL, FString& OutError, INetTransport* InTransport)
{
	if (!InWorld || Server || Client)
	{
		OutError = TEXT("The net driver needs a world and may only be started once.");
		return false;
	}
	if (!InTransport)
	{
		auto Udp = std::make_unique<FUdpTransport>();
		if (!Udp->Bind(FNetAddress(0, static_cast<uint16>(URL.Port))))
		{
			OutError = FString::Printf(TEXT("Could not listen on port %d."), URL.Port);
			return false;
		}
		OwnedTransport = std::move(Udp);
		InTransport = OwnedTransport.get();
	}
	World = InWorld;
	Transport = InTransport;
	// The server is built from these settings on the next line, so the limit has to be settled
	// first. Without a game mode or a player limit the set value stays.
	ServerSettings.MaxConnections = GetConnectionLimit(World->GetAuthGameMode(), ServerSettings.MaxConnections);
	Server = std::make_unique<FNetServer>(*Transport, ServerSettings);
	Server->OnEncryptionToken = [this](FPacketConnection& Connection, const FString& Token, const FOnEncryptionKeyResponse& Respond) {
		HandleEncryptionToken(Connection, Token, Respond);
	};
	Server->OnPreLogin = [this](const FString& Options, const FString& Address, const FString& UniqueId, FString& Error) {
		HandlePreLogin(Options, Address, UniqueId, Error);
	};
	Server->OnJoin = [this](FPacketConnection& Connection, const FString& Options, const FString& UniqueId, FString& Error) {
		HandleJoin(Connection, Options, UniqueId, Error);
	};
	Server->OnConnectionClosed = [this](FPacketConnection& Connection, const FString& Reason, bool bWasJoined) {
		HandleConnectionClosed(Connection, Reason, bWasJoined);
	};
	// Clients never open actor channels; the server opens one per replicated actor.
	Server->ChannelFactory = [](FPacketConnection&, uint32, FName) { return std::unique_ptr<FNetChannel>(); };
	// A listen server keeps its mode; a world in any other mode becomes a dedicated server.
	if (!World->IsNetMode(NM_ListenServer))
	{
		World->SetNetMode(NM_DedicatedServer);
	}
	World->NetDriver = this;
	return true;
}

// Starts the client side: port 0 lets the system choose a free local port. Success means only that
// connecting has begun; the join completes over later ticks, and IsConnectedToServer tells when.
bool UNetDriver::InitConnect(UWorld* InWorld, const FURL& URL, FString& OutError, INetTransport* InTransport)
{
	if (!InWorld || Server || Client)
	{
		OutError = TEXT("The net driver needs a world and may only be started once.");
		return false;
	}
	if (!InTransport)
	{
		auto Udp = std::make_unique<FUdpTransport>();
		if (!Udp->Bind(FNetAddress(0, 0)))
		{
			OutError = TEXT("Could not open a UDP socket.");
			return false;
		}
		OwnedTransport = std::move(Udp);
		InTransport = OwnedTransport.get();
	}
	World = InWorld;
	Transport = InTransport;
	Client = std::make_unique<FNetClient>(*Transport, ClientSettings);
	Client->OnEncryptionAck = [this](const FOnEncryptionKeyResponse& Respond) {
		UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
		if (!GameInstance)
		{
			Respond.ExecuteIfBound(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("No game instance holds a connection key.")));
			return;
		}
		GameInstance->ReceivedNetworkEncryptionAck(Respond);
	};
	Client->OnClosed = [this](const FString& Reason) { HandleClientClosed(Reason); };
	Client->OnChannelOpened = [this](FNetChannel& Channel) {
		// Channels opened by the server are given their handlers here, before which their payloads
		// would reach nobody in the engine.
		if (ServerConnection)
		{
			AttachChannel(ServerConnection, Channel);
		}
	};
	Client->ChannelFactory = [](FPacketConnection& Connection, uint32 Index, FName ChName) {
		// Only channels of the actor name are taken; null for any other name turns the channel
		// down.
		return ChName == ActorChannelName ? std::make_unique<FNetChannel>(Connection, Index, ChName, false) : std::unique_ptr<FNetChannel>();
	};
	// No tick has set the time yet, and the connection attempt needs one to start from.
	CurrentTime = FPlatformTime::Seconds();
	if (!Client->Connect(URL, CurrentTime))
	{
		OutError = FString::Printf(TEXT("'%s' is not an address to connect to."), *URL.ToStringForLog());
		// Dropping the client lets a further InitConnect pass the check at the top.
		Client.reset();
		return false;
	}
	// Its transport connection is still unset: TickDispatch fills it in once the client has one.
	ServerConnection = NewObject<UNetConnection>(this);
	ServerConnection->Driver = this;
	World->SetNetMode(NM_Client);
	World->NetDriver = this;
	return true;
}

void UNetDriver::Shutdown(const FString& Reason)
{
	const double Now = FPlatformTime::Seconds();
	if (Server)
	{
		// The server is dropped below, so the tick that follows is the last chance for its closing
		// packets to leave.
		Server->Shutdown(Reason.IsEmpty() ? FString(TEXT("The server is shutting down.")) : Reason, Now);
		Server->Tick(Now);
	}
	if (Client)
	{
		// Set before Disconnect, which may report the close at once: HandleClientClosed would
		// otherwise take the player's own leaving for a failure and send the game to its main
		// menu.
		bClosedLocally = true;
		Client->Disconnect(Reason.IsEmpty() ? FString(TEXT("The player left the game.")) : Reason, Now);
		Client->Tick(Now);
	}
	// Server and client refer to the transport, so both go before it does.
	Server.reset();
	Client.reset();
	ConnectionMap.Empty();
	ClientConnections.Empty();
	ServerConnection = nullptr;
	// The port is free again at once, for a server that listens on it in its next map.
	Transport = nullptr;
	OwnedTransport.reset();
	// The world may have another driver by now, and that one is left alone.
	if (World && World->GetNetDriver() == this)
	{
		World->NetDriver = nullptr;
	}
	World = nullptr;
}

uint16 UNetDriver::GetLocalPort() const
{
	// 0 before a start and after Shutdown. After listening on port 0 this is how the port the
	// system chose is learned.
	return Transport ? Transport->GetLocalAddress().Port : 0;
}

bool UNetDriver::IsConnectedToServer() const
{
	return Client && Client->GetState() == EClientConnectionState::Joined;
}

int64 UNetDriver::GetBytesSent() const
{
	// Covers the connections the transport lists at this moment, so it is no running total over
	// those that have left.
	int64 Bytes = 0;
	if (Server)
	{
		for (const TSharedRef<FPacketConnection>& Connection : Server->GetConnections())
		{
			Bytes += Connection->GetStats().BytesSent;
		}
	}
	if (Client && Client->GetConnection())
	{
		Bytes += Client->GetConnection()->GetStats().BytesSent;
	}
	return Bytes;
}

// ---- Ticking ----

void UNetDriver::TickDispatch(double Now)
{
	CurrentTime = Now;
	// No packet of acknowledgements alone here: they leave with the frame's data in TickFlush.
	if (Server)
	{
		Server->TickReceive(Now);
	}
	if (Client)
	{
		Client->TickReceive(Now);
		// The client's transport connection appears some time after InitConnect, so the engine's
		// connection is tied to it on the first tick that finds it, and entered in ConnectionMap
		// once.
		if (ServerConnection && !ServerConnection->Connection.IsValid() && Client->GetConnection())
		{
			ServerConnection->Connection = Client->GetConnection()->AsShared();
			ConnectionMap.Add(Client->GetConnection(), ServerConnection);
		}
	}
}

// Takes in packets on a server until the given time; a client does nothing here. CurrentTime stays
// as the last tick set it.
void UNetDriver::ReceiveUntil(double Until)
{
	if (Server)
	{
		Server->ReceiveUntil(Until);
	}
}

void UNetDriver::TickFlush(double Now)
{
	CurrentTime = Now;
	// Worked on as a copy: closing a connection can run HandleConnectionClosed, which takes it out
	// of ClientConnections.
	TArray<UNetConnection*> Connections;
	for (UNetConnection* Connection : ClientConnections)
	{
		Connections.Add(Connection);
	}
	if (ServerConnection)
	{
		Connections.Add(ServerConnection);
	}
	for (UNetConnection* Connection : Connections)
	{
		if (Connection && !Connection->PendingCloseReason.IsEmpty() && Connection->IsOpen())
		{
			const FString Reason = Connection->PendingCloseReason;
			// The client's own connection is closed through FNetClient, with bClosedLocally set
			// first for the reason given in Shutdown's order: a chosen close is not reported as a
			// failure.
			if (Client && Connection == ServerConnection)
			{
				bClosedLocally = true;
				Client->Disconnect(Reason, Now);
			}
			else
			{
				Connection->Connection->Close(Reason, Now);
			}
		}
	}
	if (Server)
	{
		// Runs before the server's tick, so the updates queued here can leave in the same frame.
		ServerReplicateActors(Now);
		Server->Tick(Now);
		CallRefusals.Flush(Now);
	}
	if (Client)
	{
		Client->Tick(Now);
	}
}

// ---- Login (server) ----

UNetConnection* UNetDriver::FindOrAddConnection(FPacketConnection& Connection)
{
	// A join with a token comes through here twice, first for the key and then for the login, and
	// has to get the same connection both times.
	if (UNetConnection** Found = ConnectionMap.Find(&Connection))
	{
		return *Found;
	}
	UNetConnection* NetConnection = NewObject<UNetConnection>(this);
	NetConnection->Driver = this;
	NetConnection->Connection = Connection.AsShared();
	ConnectionMap.Add(&Connection, NetConnection);
	ClientConnections.Add(NetConnection);
	return NetConnection;
}

void UNetDriver::HandleEncryptionToken(FPacketConnection& Connection, const FString& Token, const FOnEncryptionKeyResponse& Respond)
{
	UNetConnection* NetConnection = FindOrAddConnection(Connection);
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (!GameInstance)
	{
		Respond.ExecuteIfBound(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("This server cannot accept encrypted joins.")));
		return;
	}
	// Stored before the game is asked, because the game may answer within the call, and
	// FinalizeEncryptedConnection then looks for this delegate.
	NetConnection->PendingKeyResponse = Respond;
	GameInstance->ReceivedNetworkEncryptionToken(Token,
		FOnEncryptionKeyResponse::CreateUObject(NetConnection, &UNetConnection::FinalizeEncryptedConnection));
}

void UNetDriver::HandlePreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (!GameMode)
	{
		ErrorMessage = TEXT("The server is not running a game.");
		return;
	}
	GameMode->PreLogin(Options, Address, UniqueId, ErrorMessage);
}

void UNetDriver::HandleJoin(FPacketConnection& Connection, const FString& Options, const FString& UniqueId, FString& ErrorMessage)
{
	AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (!GameMode)
	{
		ErrorMessage = TEXT("The server is not running a game.");
		return;
	}
	UNetConnection* NetConnection = FindOrAddConnection(Connection);
	APlayerController* Controller = GameMode->Login(NetConnection, ROLE_AutonomousProxy, FString(), Options, UniqueId, ErrorMessage);
	if (!Controller)
	{
		// A login that failed without a reason still has to tell the client something.
		if (ErrorMessage.IsEmpty())
		{
			ErrorMessage = TEXT("The server could not make a player for this login.");
		}
		return;
	}
	// The controller is tied to its connection before PostLogin, so that client calls made there
	// find their way through GetOwningConnection.
	Controller->SetPlayer(NetConnection);
	Controller->SetReplicates(true);
	Controller->SetAutonomousProxy(true);
	// A controller is its own player's business only.
	Controller->bOnlyRelevantToOwner = true;
	GameMode->PostLogin(Controller);
	UE_LOG(LogNet, Log, TEXT("Join succeeded: %s (%s)"), *Controller->GetName(), *NetConnection->LowLevelGetRemoteAddress(true));
}

void UNetDriver::HandleConnectionClosed(FPacketConnection& Connection, const FString& Reason, bool bWasJoined)
{
	UNetConnection** Found = ConnectionMap.Find(&Connection);
	if (!Found)
	{
		return;
	}
	UNetConnection* NetConnection = *Found;
	// Out of both lists before the game's clean-up runs, so multicast calls made during it pass
	// this connection by.
	ConnectionMap.Remove(&Connection);
	ClientConnections.Remove(NetConnection);
	NetConnection->ClearActorChannels();
	APlayerController* Controller = NetConnection->PlayerController;
	// The connection closed before its login made a player, so the game has nothing to clean up.
	if (!Controller)
	{
		return;
	}
	UE_LOG(LogNet, Log, TEXT("%s left: %s"), *Controller->GetName(), *Reason);
	// As the engine's net clean-up: the pawn leaves while it still exists, then destroying the controller logs it
	// out (a controller without a player state is logged out here instead).
	NetConnection->PlayerController = nullptr;
	// With both links cut, GetOwningConnection no longer leads from the controller or what it owns
	// to the closed connection.
	Controller->Player = nullptr;
	Controller->PawnLeavingGame();
	if (!Controller->GetPlayerState())
	{
		if (AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr)
		{
			GameMode->Logout(Controller);
		}
	}
	Controller->Destroy();
}

void UNetDriver::HandleClientClosed(const FString& Reason)
{
	// Kept for a local close too; only the report below depends on who ended the connection.
	ConnectionFailure = Reason.IsEmpty() ? FString(TEXT("The connection to the server was lost.")) : Reason;
	UE_LOG(LogNet, Log, TEXT("Connection to the server ended: %s"), *ConnectionFailure);
	if (ServerConnection)
	{
		ServerConnection->ClearActorChannels();
	}
	if (!bClosedLocally)
	{
		ReportConnectionFailure();
	}
}

void UNetDriver::ReportConnectionFailure()
{
	if (!World)
	{
		return;
	}
	if (UGameInstance* GameInstance = World->GetGameInstance())
	{
		// Set before the return to the menu, so the reason is there when the menu comes up.
		GameInstance->ReturnToMainMenuReason = FText::FromString(ConnectionFailure);
		GameInstance->ReturnToMainMenu();
	}
	else if (GEngine)
	{
		GEngine->HandleDisconnect(World);
	}
}

// ---- Ownership and relevance ----

UNetConnection* UNetDriver::GetOwningConnection(const AActor* Actor) const
{
	// Climbs the owners to the nearest controller, for instance from a weapon to its pawn to the
	// pawn's controller. That controller decides: owners above it are not looked at.
	for (const AActor* Current = Actor; Current; Current = Current->GetOwner())
	{
		if (const APlayerController* Controller = Cast<APlayerController>(Current))
		{
			if (UNetConnection* Connection = Cast<UNetConnection>(Controller->Player))
			{
				return Connection;
			}
			// On a client the controller's player is the local player and not a connection, so its
			// own controller is recognised through ServerConnection.
			if (ServerConnection && ServerConnection->PlayerController == Controller)
			{
				return ServerConnection;
			}
			return nullptr;
		}
	}
	return nullptr;
}

bool UNetDriver::IsOwnedByConnection(const AActor* Actor, const UNetConnection* Connection) const
{
	return Connection && Connection->PlayerController && Actor && Actor->IsOwnedBy(Connection->PlayerController);
}

bool UNetDriver::IsActorRelevantTo(const AActor* Actor, const UNetConnection* Connection) const
{
	// The order of the tests matters: an owner or an always relevant actor passes before the
	// owner-only flag and the distance can rule it out.
	if (IsOwnedByConnection(Actor, Connection) || Actor->bAlwaysRelevant)
	{
		return true;
	}
	if (Actor->bOnlyRelevantToOwner)
	{
		return false;
	}
	// The viewer comes from the connection's controller, so callers have to make sure that it has
	// one.
	const FVector Viewer = GetViewLocation(Connection->PlayerController);
	// Squares are compared, which spares the root. With a limit of 225000000 an actor 14999 away
	// is relevant, and one at exactly 15000 is not.
	return FVector::DistSquared(Viewer, Actor->GetActorLocation()) < Actor->NetCullDistanceSquared;
}

void UNetDriver::ForceNetUpdate(AActor* Actor)
{
	if (Server && Actor)
	{
		// Time 0 has passed for the next pass, which therefore finds the actor due whatever its
		// update frequency.
		NextUpdateTimes.FindOrAdd(Actor).NextTime = 0.0;
	}
}

// ---- Replication (server) ----

void UNetDriver::ServerReplicateActors(double Now)
{
	TArray<UNetConnection*> Ready;
	for (UNetConnection* Connection : ClientConnections)
	{
		// A connection without a controller has no viewer to measure from, and one with a close
		// waiting would get data only to be cut off.
		if (Connection && Connection->IsOpen() && Connection->PlayerController && Connection->PendingCloseReason.IsEmpty())
		{
			Ready.Add(Connection);
		}
	}
	if (!FrameValues)
	{
		FrameValues = std::make_unique<FRepFrameValues>();
	}
	// Values serialized in an earlier frame may have changed since, so the new pass must not serve
	// them as current.
	FrameValues->BeginPass();
	// Set for the length of the pass only. A remote call between passes also runs ReplicateActor,
	// and by then game code may have changed the actor, so that comparison reads it directly.
	ActiveFrameValues = FrameValues.get();
	++SchedulePass;
	TArray<FDueActor>& Due = ScratchDue;
	Due.Reset();
	for (AActor* Actor : World->GetAllActors())
	{
		if (!Actor || !Actor->GetIsReplicated() || Actor->IsPendingKillPending())
		{
			continue;
		}
		// An actor new to replication is due at once.
		FUpdateSchedule& Schedule = NextUpdateTimes.FindOrAdd(Actor);
		// Marked before the due check: ReleaseActorSlots takes an actor without this pass's mark
		// for one that has left, even if it was merely not due.
		Schedule.Pass = SchedulePass;
		if (Now < Schedule.NextTime)
		{
			continue;
		}
		// The floor avoids a division by zero: a frequency of 0 gives an update every 100 seconds,
		// one of 100 every 0.01 seconds.
		const double Frequency = Actor->NetUpdateFrequency > 0.01f ? Actor->NetUpdateFrequency : 0.01;
		Schedule.NextTime = Now + 1.0 / Frequency;
		Due.Add(MakeDueActor(Actor, GetActorSlot(Actor)));
	}
	// One connection at a time, so its channels and their states stay in the cache through its pass.
	for (UNetConnection* Connection : Ready)
	{
		ReplicateDueActorsTo(Connection, Due, Now);
	}
	// Cleared before anything else can replicate, so no later comparison uses this pass's values.
	ActiveFrameValues = nullptr;
	ReleaseActorSlots();
	// Follows ReleaseActorSlots, which raises ActorsLeftCount when actors have left; without that
	// change the scan below is skipped.
	for (UNetConnection* Connection : Ready)
	{
		CloseChannelsOfLeftActors(Connection);
	}
}

void UNetDriver::CloseChannelsOfLeftActors(UNetConnection* Connection)
{
	// Walking all channels is costly, so it is done only when some actor has left since this
	// connection's last look.
	if (Connection->LeftActorsChecked == ActorsLeftCount)
	{
		return;
	}
	Connection->LeftActorsChecked = ActorsLeftCount;
	// The client destroys its copy when the channel closes.
	TArray<uint32> Gone;
	for (const auto& Pair : Connection->GetActorChannels())
	{
		const AActor* Actor = Pair.Value.Actor.Get();
		if (!Actor || Actor->IsPendingKillPending() || !Actor->GetIsReplicated())
		{
			Gone.Add(Pair.Key);
		}
	}
	// Closed in a second loop, since closing removes entries from the map the first one walks.
	for (uint32 ChIndex : Gone)
	{
		CloseActorChannel(Connection, ChIndex);
	}
	// Refusals are keyed by address. Dropping those of actors that are gone keeps a new actor at
	// the same address from being held back.
	TArray<const AActor*> Forgotten;
	for (const auto& Pair : Connection->RefusedActors)
	{
		if (!Pair.Value.IsValid())
		{
			Forgotten.Add(Pair.Key);
		}
	}
	for (const AActor* Actor : Forgotten)
	{
		Connection->RefusedActors.Remove(Actor);
	}
}

// Copies what ranking and relevance need, so the loop over connections does not have to visit each
// actor again.
UNetDriver::FDueActor UNetDriver::MakeDueActor(AActor* Actor, int32 Slot) const
{
	FDueActor Due;
	Due.Actor = Actor;
	Due.Slot = Slot;
	Due.Location = Actor->GetActorLocation();
	// Looks for up to two controllers among the actor and its owners. With one, ownership is a
	// single pointer comparison for each connection; a second one sets bOwnedByControllers, and
	// the owners are then walked in full.
	for (const AActor* Current = Actor; Current; Current = Current->GetOwner())
	{
		if (!Cast<APlayerController>(Current))
		{
			continue;
		}
		if (Due.OwningController)
		{
			Due.bOwnedByControllers = true;
			break;
		}
		Due.OwningController = Current;
	}
	Due.bAlwaysRelevant = Actor->bAlwaysRelevant;
	Due.bOnlyRelevantToOwner = Actor->bOnlyRelevantToOwner;
	Due.NetPriority = Actor->NetPriority;
	Due.CullDistanceSquared = Actor->NetCullDistanceSquared;
	return Due;
}

bool UNetDriver::IsDueActorOwnedBy(const FDueActor& Due, const UNetConnection* Connection) const
{
	// Either of several controllers may be this connection's, and OwningController remembers just
	// the nearest.
	if (Due.bOwnedByControllers)
	{
		return IsOwnedByConnection(Due.Actor, Connection);
	}
	// An actor with no controller above it is owned by no connection, even one whose controller is
	// null.
	return Due.OwningController && Due.OwningController == Connection->PlayerController.Get();
}

void UNetDriver::ReplicateDueActorsTo(UNetConnection* Connection, const TArray<FDueActor>& Due, double Now)
{
	TArray<FPrioritizedActor>& Candidates = ScratchCandidates;
	Candidates.Reset();
	const FVector Viewer = GetViewLocation(Connection->PlayerController);
	for (const FDueActor& Entry : Due)
	{
		// As IsActorRelevantTo, from what the pass took of the actor.
		const bool bOwned = IsDueActorOwnedBy(Entry, Connection);
		const bool bRelevant = bOwned || Entry.bAlwaysRelevant ||
			(!Entry.bOnlyRelevantToOwner && FVector::DistSquared(Viewer, Entry.Location) < Entry.CullDistanceSquared);
		if (bRelevant)
		{
			double LastReplicationTime = 0.0;
			FActorChannel* Channel = Connection->FindActorChannel(Entry.Actor, Entry.Slot, LastReplicationTime);
			const float Priority = GetReplicationPriority(Entry, bOwned, Channel != nullptr, LastReplicationTime, Viewer, Now);
			Candidates.Add(FPrioritizedActor{MakeReplicationOrder(Priority, Entry.Slot), Entry.Actor, Entry.Slot, Channel, bOwned});
			continue;
		}
		// An actor the client refused gets one more offer once it has been out of relevance.
		if (!Connection->RefusedActors.IsEmpty())
		{
			Connection->RefusedActors.Remove(Entry.Actor);
		}
		if (FActorChannel* Channel = Connection->FindActorChannel(Entry.Actor, Entry.Slot))
		{
			// Out of relevance, the actor leaves this client, which destroys its copy. A return to
			// relevance opens a new channel with a full first update.
			CloseActorChannel(Connection, Channel->ChIndex);
		}
	}
	// Slots are unique, so the order is total and a plain sort is as deterministic as a stable one.
	std::sort(Candidates.begin(), Candidates.end(), [](const FPrioritizedActor& A, const FPrioritizedActor& B) { return A.Order < B.Order; });
	FPacketConnection* Packet = Connection->GetPacketConnection();
	// Each update touches the channels' state in memory the last pass left long ago: it is fetched ahead.
	const uint64 Relocations = Connection->ActorChannels.GetRelocations();
	for (int32 Index = 0; Index < Candidates.Num(); ++Index)
	{
		// Past the rate cap, the rest wait for a later pass; their priority grows with the wait, so none starves.
		if (!Packet || Packet->IsSaturated(Now))
		{
			break;
		}
		// The candidates' channel pointers were taken before this loop, and a channel opened in it
		// may move the others. Once the relocation count differs they are no longer followed;
		// ReplicateActor looks its channel up afresh.
		PrefetchChannels(Candidates, Index, *Packet, Relocations == Connection->ActorChannels.GetRelocations());
		ReplicateActor(Candidates[Index].Actor, Connection, true, Candidates[Index].Slot, &Candidates[Index].bOwned);
	}
}

// For an actor of NetPriority 1 last looked at 0.5 seconds ago the wait is about 0.517: that is
// its priority far away, about 1.03 near the viewer and about 2.07 when owned. Far away and
// without a channel it gets 2.0.
float UNetDriver::GetReplicationPriority(const FDueActor& Due, bool bOwned, bool bHasChannel, double LastReplicationTime, const FVector& Viewer, double Now)
{
	// Waiting time since this connection last looked at the actor; one without a channel has waited long.
	const double Waited = bHasChannel ? std::max(Now - LastReplicationTime, 0.0) + MinimumReplicationWait : NewChannelWait;
	float Closeness = 1.0f;
	// The factors do not combine: an owned actor close to the viewer counts four times, not eight.
	if (bOwned)
	{
		Closeness = 4.0f;
	}
	else if (FVector::DistSquared(Viewer, Due.Location) < NearViewerDistance * NearViewerDistance)
	{
		Closeness = 2.0f;
	}
	return static_cast<float>(Waited) * Due.NetPriority * Closeness;
}

// Gives the actor its slot, a small number that stays its own while it replicates, so
// per-connection look-ups can be plain indexing. Every due actor passes through here before the
// connections are served.
int32 UNetDriver::GetActorSlot(AActor* Actor)
{
	int32 Reused = INDEX_NONE;
	if (const int32* Slot = ActorSlots.Find(Actor))
	{
		// The map knows addresses only; the weak pointer tells whether the object there is still
		// the one that got the slot.
		if (SlotActors[*Slot].Get(true) == Actor)
		{
			return *Slot;
		}
		// The actor that had the address is gone; its channels close at the end of the pass, and its slot is free
		// once this actor has another.
		Reused = *Slot;
		// Makes CloseChannelsOfLeftActors look for the channels of the actor that is gone.
		++ActorsLeftCount;
	}
	// Chosen before the old slot is freed, so this actor cannot be given that one: what was cached
	// for it names the same address.
	const int32 Slot = FreeActorSlots.IsEmpty() ? SlotActors.Num() : FreeActorSlots.Pop();
	if (Slot == SlotActors.Num())
	{
		SlotActors.AddDefaulted();
	}
	SlotActors[Slot] = Actor;
	ActorSlots.Add(Actor, Slot);
	// The address already leads to the new slot by now, so freeing the old one does not touch this
	// actor's entry.
	if (Reused != INDEX_NONE)
	{
		FreeActorSlot(Reused);
	}
	return Slot;
}

void UNetDriver::FreeActorSlot(int32 Slot)
{
	SlotActors[Slot].Reset();
	FreeActorSlots.Add(Slot);
	// All connections are told, not just those served in this pass, since any of them may hold a
	// look-up for the slot.
	for (UNetConnection* Connection : ClientConnections)
	{
		if (Connection)
		{
			Connection->ForgetSlot(Slot);
		}
	}
}

void UNetDriver::ReleaseActorSlots()
{
	// Works in two steps: actors the pass did not mark lose their schedule, then slots whose actor
	// has no schedule are freed. The keys are gathered first because removing while walking a map
	// would upset the walk.
	TArray<const AActor*> Left;
	for (const auto& Pair : NextUpdateTimes)
	{
		if (Pair.Value.Pass != SchedulePass)
		{
			Left.Add(Pair.Key);
		}
	}
	for (const AActor* Actor : Left)
	{
		NextUpdateTimes.Remove(Actor);
	}
	Left.Reset();
	for (const auto& Pair : ActorSlots)
	{
		const FUpdateSchedule* Schedule = NextUpdateTimes.Find(Pair.Key);
		if (!Schedule)
		{
			Left.Add(Pair.Key);
		}
	}
	// The keys may be addresses of actors already destroyed, so they serve for look-ups and are
	// not followed.
	for (const AActor* Actor : Left)
	{
		FreeActorSlot(ActorSlots.FindChecked(Actor));
		ActorSlots.Remove(Actor);
	}
	// One step is enough however many left, as connections only compare the count with the one
	// they saw last.
	ActorsLeftCount += Left.IsEmpty() ? 0 : 1;
}

void UNetDriver::CloseActorChannel(UNetConnection* Connection, uint32 ChIndex)
{
	// The transport may have dropped the channel already; the engine's record of it is removed
	// either way.
	if (FNetChannel* Channel = Connection->Connection.IsValid() ? Connection->Connection->GetChannel(ChIndex) : nullptr)
	{
		Channel->Close();
	}
	Connection->RemoveActorChannel(ChIndex);
}

// Finds the actor's channel or opens one, giving both the engine's state and the transport's
// channel. Null when the connection is not open, the client refused the actor or the transport
// opens no channel. The state lies in the connection's map, so the pointer is good until another
// channel is added or this one removed.
FActorChannel* UNetDriver::OpenActorChannel(AActor* Actor, UNetConnection* Connection, FNetChannel*& OutChannel, int32 Slot)
{
	OutChannel = nullptr;
	FPacketConnection* Packet = Connection->GetPacketConnection();
	if (!Packet || !Packet->IsOpen())
	{
		return nullptr;
	}
	if (FActorChannel* Existing = Connection->FindActorChannel(Actor, Slot))
	{
		OutChannel = Packet->GetChannel(Existing->ChIndex);
		if (OutChannel)
		{
			return Existing;
		}
		// The state has outlived its transport channel. It is dropped and this call gives up; the
		// next one finds no state and opens a new channel.
		Connection->RemoveActorChannel(Existing->ChIndex);
		return nullptr;
	}
	if (Connection->RefusedActors.Contains(Actor))
	{
		return nullptr;
	}
	OutChannel = Packet->OpenChannel(ActorChannelName);
	if (!OutChannel)
	{
		return nullptr;
	}
	// The handlers find the state by channel index when they run, so they can be attached before
	// it is added.
	AttachChannel(Connection, *OutChannel);
	FActorChannel State;
	State.ChIndex = OutChannel->GetIndex();
	State.Actor = Actor;
	State.NetGUID = PackageMap.GetOrAssignNetGUID(Actor);
	return &Connection->AddActorChannel(std::move(State), Slot);
}

void UNetDriver::PrefetchChannels(const TArray<FPrioritizedActor>& Candidates, int32 Index, FPacketConnection& Packet, bool bChannelsInPlace)
{
	// Two ahead the actor channel, one ahead (its actor channel in the cache by now) the transport's channel.
	if (!bChannelsInPlace)
	{
		return;
	}
	if (Candidates.IsValidIndex(Index + 2) && Candidates[Index + 2].Channel)
	{
		Candidates[Index + 2].Channel->Prefetch();
	}
	if (Candidates.IsValidIndex(Index + 1) && Candidates[Index + 1].Channel)
	{
		// This reads the actor channel to learn its index, which is why that channel was fetched
		// one step earlier.
		if (const FNetChannel* Next = Packet.GetChannel(Candidates[Index + 1].Channel->ChIndex))
		{
			Next->Prefetch();
		}
	}
}

FReplicationFlags UNetDriver::GetReplicationFlags(const AActor* Actor, bool bOwned, const FActorChannel& State) const
{
	FReplicationFlags Flags;
	// Holds until the first update has gone out, so slots meant for the initial update are part of
	// that one.
	Flags.bNetInitial = !State.bInitialSent;
	Flags.bNetOwner = bOwned;
	// Only the owner's copy may act ahead of the server; the same actor is a simulated proxy on
	// other connections.
	Flags.bAutonomous = Flags.bNetOwner && Actor->GetRemoteRole() == ROLE_AutonomousProxy;
	return Flags;
}

bool UNetDriver::SendActorUpdate(FNetChannel& Channel, FActorUpdate& Update)
{
	const auto Write = [&Update](FBitWriter& Writer) {
		uint32 Message = static_cast<uint32>(EActorChannelMessage::Update);
		// The 2 is the exclusive upper bound and decides how many bits are written. ReadInt in
		// ReceivedActorPayload has to use the same bound, so a third kind of message changes it
		// here, in SendRemoteCall and there.
		Writer.SerializeInt(Message, 2);
		Update.Serialize(Writer);
	};
	// Most updates of a moving actor are its movement alone, the same for every connection in step with it.
	if (const TArray<uint8>* Shared = ActiveFrameValues ? ActiveFrameValues->GetMovementMessage(Update, Write) : nullptr)
	{
		// Sent reliably, which is what lets ReplicateActor count the values as received once the
		// bunch is queued.
		return Channel.SendBunch(Shared->GetData(), Shared->Num(), true);
	}
	// The channel copies the bytes, so one writer serves every update.
	UpdateWriter.Reset();
	Write(UpdateWriter);
	return Channel.SendBunch(UpdateWriter.GetData(), static_cast<int32>(UpdateWriter.GetNumBytes()), true);
}

// Brings the connection's copy up to date and returns the channel's index, also when there was
// nothing to send, so that a remote call can follow on it. 0 means that no channel is to be had or
// the update could not be queued. Remote calls leave bUnlessSaturated unset, so changed values are
// queued ahead of the call.
uint32 UNetDriver::ReplicateActor(AActor* Actor, UNetConnection* Connection, bool bUnlessSaturated, int32 Slot, const bool* Owned)
{
	FNetChannel* Channel = nullptr;
	FActorChannel* State = OpenActorChannel(Actor, Connection, Channel, Slot);
	if (!State)
	{
		return 0;
	}
	// Noted even if nothing is sent below, so that an unchanged actor falls back in priority and
	// others get their turn.
	Connection->SetLastReplicationTime(*State, CurrentTime);
	// The rate cap has not let the last update out yet: a newer one would only queue behind it. Skipping loses
	// nothing, as the next comparison is against what was sent.
	if (bUnlessSaturated && Channel->HasUnsentReliable())
	{
		return State->ChIndex;
	}
	// The pass has already worked out the ownership; other callers leave it null and it is looked
	// up here.
	const FReplicationFlags Flags = GetReplicationFlags(Actor, Owned ? *Owned : IsOwnedByConnection(Actor, Connection), *State);
	const ENetRole ClientRole = Flags.bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;
	FActorUpdate Update;
	if (!State->CompareState(Actor, Flags, ClientRole, PackageMap, Update, ActiveFrameValues, Slot))
	{
		return State->ChIndex;
	}
	// The channel's record of sent values is untouched on failure, so the next comparison finds
	// the same differences and tries again.
	if (!SendActorUpdate(*Channel, Update))
	{
		return 0;
	}
	// The bunch is reliable: once queued, the client will have these values.
	State->CommitState(Update);
	return State->ChIndex;
}

// ---- Remote calls ----

void UNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject)
{
	if (!Actor || !Function)
	{
		return;
	}
	if (Server)
	{
		// A multicast goes to the connections the actor is relevant to at this moment; the others
		// do not get the call later.
		if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
		{
			for (UNetConnection* Connection : ClientConnections)
			{
				if (Connection && Connection->PlayerController && IsActorRelevantTo(Actor, Connection))
				{
					if (const uint32 ChIndex = ReplicateActor(Actor, Connection))
					{
						SendRemoteCall(Connection, ChIndex, Function, Parms, SubObject);
					}
				}
			}
			return;
		}
		// Any other call made on a server is meant for the client that owns the actor. Without
		// such a connection it is dropped.
		UNetConnection* Connection = GetOwningConnection(Actor);
		if (Connection && Connection->PlayerController)
		{
			if (const uint32 ChIndex = ReplicateActor(Actor, Connection))
			{
				SendRemoteCall(Connection, ChIndex, Function, Parms, SubObject);
			}
		}
		return;
	}
	// A client sends nothing but Server functions.
	if (ServerConnection && Function->HasAnyFunctionFlags(FUNC_NetServer))
	{
		// A client cannot open a channel itself, so the actor must be one that came from the
		// server.
		if (FActorChannel* Channel = ServerConnection->FindActorChannel(Actor))
		{
			SendRemoteCall(ServerConnection, Channel->ChIndex, Function, Parms, SubObject);
			return;
		}
		UE_LOG(LogNet, Warning, TEXT("%s on %s: the actor is not on the server's connection; the call is dropped"), *Function->GetName(),
			*Actor->GetName());
	}
}

void UNetDriver::SendRemoteCall(UNetConnection* Connection, uint32 ChIndex, UFunction* Function, void* Parms, UObject* SubObject)
{
	FNetChannel* Channel = Connection->GetPacketConnection() ? Connection->GetPacketConnection()->GetChannel(ChIndex) : nullptr;
	if (!Channel)
	{
		return;
	}
	// On the wire stand the message kind, a bit for a component, its name if the bit is set, the
	// function's name and the parameters. ReceivedRemoteCall and ReadParms read them in this
	// order.
	FBitWriter Writer(0, true);
	uint32 Message = static_cast<uint32>(EActorChannelMessage::RemoteCall);
	Writer.SerializeInt(Message, 2);
	// A component's call names the component; the receiver finds it on its copy of the actor.
	Writer.WriteBit(SubObject ? 1 : 0);
	if (SubObject)
	{
		FString SubObjectName = SubObject->GetName();
		Writer << SubObjectName;
	}
	FString FunctionName = Function->GetName();
	Writer << FunctionName;
	RepSerialization::WriteParms(Writer, Function, Parms, PackageMap);
	// Only a call marked reliable is sent again after a loss.
	Channel->SendBunch(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Function->HasAnyFunctionFlags(FUNC_NetReliable));
}

void UNetDriver::AttachChannel(UNetConnection* NetConnection, FNetChannel& Channel)
{
	// The handlers are kept by the transport's channel, so they hold the connection weakly and do
	// nothing once it has been collected.
	TWeakObjectPtr<UNetConnection> WeakConnection(NetConnection);
	Channel.OnReceive = [this, WeakConnection](FNetChannel& From, const TArray<uint8>& Payload, bool) {
		if (UNetConnection* Connection = WeakConnection.Get())
		{
			ReceivedActorPayload(Connection, From.GetIndex(), Payload);
		}
	};
	Channel.OnClosedByPeer = [this, WeakConnection](FNetChannel& From) {
		if (UNetConnection* Connection = WeakConnection.Get())
		{
			ReceivedActorChannelClosed(Connection, From.GetIndex());
		}
	};
}

void UNetDriver::ReceivedActorPayload(UNetConnection* Connection, uint32 ChIndex, const TArray<uint8>& Payload)
{
	// The length is counted in whole bytes, so the reader may see a few padding bits after the
	// last value.
	FBitReader Reader(Payload.GetData(), static_cast<int64>(Payload.Num()) * 8);
	const uint32 Message = Reader.ReadInt(2);
	if (Reader.IsError())
	{
		return;
	}
	if (Message == static_cast<uint32>(EActorChannelMessage::Update))
	{
		// State travels from server to client only; a server drops an update that a client sends
		// it.
		if (!Server)
		{
			ReceivedUpdate(Connection, ChIndex, Reader);
		}
		return;
	}
	if (Message != static_cast<uint32>(EActorChannelMessage::RemoteCall))
	{
		return;
	}
	// The actor is taken from the channel and not from the message, so a call reaches no actor but
	// the channel's own. Without a living actor the call is dropped.
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	AActor* Actor = Channel ? Channel->Actor.Get() : nullptr;
	if (!Actor)
	{
		return;
	}
	ReceivedRemoteCall(Connection, Actor, Reader);
}

void UNetDriver::ReceivedRemoteCall(UNetConnection* Connection, AActor* Actor, FBitReader& Reader)
{
	// The call is for the actor itself unless the message names one of its components.
	UObject* Target = Actor;
	if (Reader.ReadBit() != 0)
	{
		FString SubObjectName;
		Reader << SubObjectName;
		// The length is checked before the text becomes an FName.
		if (Reader.IsError() || SubObjectName.Len() > MaxFunctionNameChars)
		{
			return;
		}
		UActorComponent* Component = FindComponentByName(Actor, FName(*SubObjectName));
		if (!Component || !Component->GetIsReplicated())
		{
			RefuseRemoteCall(Connection,
				FString::Printf(TEXT("Remote call for %s.%s, which does not replicate here; dropped"), *Actor->GetName(), *SubObjectName));
			return;
		}
		Target = Component;
	}
	FString FunctionName;
	Reader << FunctionName;
	if (Reader.IsError() || FunctionName.Len() > MaxFunctionNameChars)
	{
		return;
	}
	UFunction* Function = Target->GetClass()->FindFunctionByName(FName(*FunctionName));
	// A server takes Server functions, a client takes Client and NetMulticast ones. A function of
	// any other kind is refused by name below, however well it exists on the target.
	const EFunctionFlags Expected = Server ? FUNC_NetServer : static_cast<EFunctionFlags>(FUNC_NetClient | FUNC_NetMulticast);
	if (!Function || !Function->HasAnyFunctionFlags(Expected) || !Function->Func)
	{
		RefuseRemoteCall(Connection,
			FString::Printf(TEXT("Remote call %s on %s is not a call this side accepts; dropped"), *FunctionName, *Target->GetName()));
		return;
	}
	if (Server)
	{
		ReceivedServerCall(Connection, Actor, Target, Function, Reader);
		return;
	}
	FValueBuffer Parms(Function->ParmsSize);
	Function->InitializeParms(Parms.Get());
	// The function runs only when all its parameters could be read; the parameter block is
	// destroyed in both cases.
	if (RepSerialization::ReadParms(Reader, Function, Parms.Get(), PackageMap))
	{
		Function->Invoke(Target, Parms.Get());
	}
	Function->DestroyParms(Parms.Get());
}

void UNetDriver::RefuseRemoteCall(UNetConnection* Connection, const FString& Line)
{
	// A client only logs, since its calls come from the server it chose to join. A server counts
	// refusals per address, and the verdict says whether to log, stay quiet or close.
	if (!Server)
	{
		UE_LOG(LogNet, Warning, TEXT("%s"), *Line);
		return;
	}
	// The port is part of the key, so two players behind one address are counted apart.
	const FString Address = Connection->LowLevelGetRemoteAddress(true);
	switch (CallRefusals.Refuse(Address, CurrentTime))
	{
	case FRemoteCallRefusals::EVerdict::Log:
		UE_LOG(LogNet, Warning, TEXT("%s (from %s)"), *Line, *Address);
		break;
	case FRemoteCallRefusals::EVerdict::Close:
		// Close just notes the reason, so the connection stays in place while the rest of its
		// packet is handled; the next TickFlush ends it.
		Connection->Close(TEXT("Too many remote calls this connection may not make."));
		break;
	case FRemoteCallRefusals::EVerdict::Quiet:
		break;
	}
}

void UNetDriver::ReceivedServerCall(UNetConnection* Connection, AActor* Actor, UObject* Target, UFunction* Function, FBitReader& Reader)
{
	// Only the connection that owns an actor may call its (and its components') Server functions.
	if (GetOwningConnection(Actor) != Connection)
	{
		RefuseRemoteCall(Connection, FString::Printf(TEXT("%s on %s came from a connection that does not own the actor; dropped"),
										 *Function->GetName(), *Target->GetName()));
		return;
	}
	FValueBuffer Parms(Function->ParmsSize);
	Function->InitializeParms(Parms.Get());
	// After a parameter that could not be read, the rest of the call means nothing, so the
	// connection is closed and not just the call dropped.
	if (!RepSerialization::ReadParms(Reader, Function, Parms.Get(), PackageMap))
	{
		Function->DestroyParms(Parms.Get());
		Connection->Close(FString::Printf(TEXT("Malformed remote call %s."), *Function->GetName()));
		return;
	}
	// Runs on the parsed parameters before the function itself, so a rejected call has had no
	// effect on the target.
	if (Function->HasAnyFunctionFlags(FUNC_NetValidate) && Function->ValidateFunc && !Function->ValidateFunc(Target, Parms.Get()))
	{
		UE_LOG(LogNet, Warning, TEXT("%s_Validate failed on %s; closing the connection of %s"), *Function->GetName(), *Target->GetName(),
			*Connection->LowLevelGetRemoteAddress(true));
		Function->DestroyParms(Parms.Get());
		Connection->Close(FString::Printf(TEXT("Remote call %s failed validation."), *Function->GetName()));
		return;
	}
	// Saved and put back, so a call handled inside another leaves the outer one with its own
	// connection again.
	UNetConnection* const OuterCall = ServerCallConnection;
	ServerCallConnection = Connection;
	Function->Func(Target, Parms.Get());
	ServerCallConnection = OuterCall;
	Function->DestroyParms(Parms.Get());
}

// ---- Replication (client) ----

AActor* UNetDriver::SpawnReplicatedActor(uint32 NetGUID, const FString& ClassPath, const FVector& Location, const FRotator& Rotation, ENetRole Role)
{
	// Classes in memory are tried first; one not there yet is loaded by its path.
	UClass* Class = FindFirstObject<UClass>(*ClassPath);
	if (!Class)
	{
		Class = StaticLoadClass(AActor::StaticClass(), nullptr, *ClassPath);
	}
	if (!Class || !Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogNet, Warning, TEXT("The server replicated an actor of unknown class %s"), *ClassPath);
		return nullptr;
	}
	FActorSpawnParameters Parameters;
	Parameters.bRemoteOwned = true;
	Parameters.bNoFail = true;
	// Construction waits for FinishSpawning in ReceivedUpdate, so the actor has its replicated
	// properties by then.
	Parameters.bDeferConstruction = true;
	AActor* Actor = World->SpawnActor(Class, &Location, &Rotation, Parameters);
	if (!Actor)
	{
		return nullptr;
	}
	Actor->bReplicates = true;
	// The roles are mirrored on this side: the actor takes the role the server gave this client,
	// and the authority lies with the remote end.
	Actor->SetRole(Role);
	Actor->RemoteRole = ROLE_Authority;
	// Registered before the properties are read, so values in the same update that refer to this
	// actor find it.
	PackageMap.RegisterRemoteActor(NetGUID, Actor);
	return Actor;
}

void UNetDriver::ReceivedUpdate(UNetConnection* Connection, uint32 ChIndex, FBitReader& Reader)
{
	FActorUpdate Update;
	// Only the two proxy roles are taken, so an update cannot make this side the authority over an
	// actor.
	if (!Update.Serialize(Reader) || (Update.Role != ROLE_SimulatedProxy && Update.Role != ROLE_AutonomousProxy))
	{
		return;
	}
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	AActor* Actor = Channel ? Channel->Actor.Get() : nullptr;
	// An actor is spawned once per channel, and a step of movement needs the location it steps from.
	const bool bHasBase = !Update.bInitial && Channel && Channel->bHasMovementBase;
	// The first test drops an initial update on a channel that has its actor and a later one on a
	// channel that has none. Both would otherwise spawn a second copy or write to nothing.
	if (Update.bInitial == (Actor != nullptr) || (Update.bHasMovement && Update.Movement.bStep && !bHasBase))
	{
		return;
	}
	if (Update.bInitial)
	{
		Actor = SpawnReplicatedActor(Update.NetGUID, Update.ClassPath, Update.SpawnLocation, Update.SpawnRotation, Update.Role);
		if (!Actor)
		{
			return;
		}
		// The state is added only after the spawn has succeeded, so updates that follow a failed
		// one find no actor and are dropped.
		FActorChannel State;
		State.ChIndex = ChIndex;
		State.Actor = Actor;
		State.NetGUID = Update.NetGUID;
		Channel = &Connection->AddActorChannel(std::move(State));
	}
	Actor->SetRole(Update.Role);

	// With a base of (100, 0, 0) a step of (5, 0, 0) means (105, 0, 0); a whole location replaces
	// the base.
	const FVector Location = Update.Movement.bStep ? Channel->MovementBase + Update.Movement.Location : Update.Movement.Location;
	if (Update.bHasMovement)
	{
		// The base is the location as received, not where the actor ends up, because the server
		// measures its next step from what it sent.
		Channel->MovementBase = Location;
		Channel->bHasMovementBase = true;
	}
	TArray<FRepNotify> Notifies;
	// A malformed block keeps the components' part from being applied; the movement and the
	// callbacks gathered so far still go ahead.
	if (ApplyProperties(Update.Properties, Actor, NAME_None, *Channel, PackageMap, Notifies))
	{
		ApplySubobjects(Update, Actor, *Channel, PackageMap, Notifies);
	}
	if (Update.bHasMovement)
	{
		// Applied after the properties, so the actor's own handling of the movement already sees
		// them.
		Actor->PostNetReceiveLocationAndRotation(Location, Update.Movement.Rotation, Update.Movement.Velocity);
	}
	if (Update.bInitial)
	{
		// Completes the spawn that SpawnReplicatedActor deferred, now that properties, components
		// and movement are in.
		Actor->FinishSpawning(FTransform(Update.SpawnRotation, Update.SpawnLocation));
		// A controller that arrives with the autonomous role is this player's own. It becomes the
		// connection's controller, which GetOwningConnection relies on, and is handed to the local
		// player.
		if (APlayerController* Controller = Cast<APlayerController>(Actor); Controller && Update.Role == ROLE_AutonomousProxy)
		{
			Connection->PlayerController = Controller;
			UGameInstance* GameInstance = World->GetGameInstance();
			ULocalPlayer* LocalPlayer = GameInstance ? GameInstance->GetFirstGamePlayer() : nullptr;
			if (LocalPlayer)
			{
				Controller->SetPlayer(LocalPlayer);
			}
		}
	}
	// Notifications run once the whole update is in, as the receiver may read other properties in them.
	for (FRepNotify& Notify : Notifies)
	{
		CallRepNotify(Notify);
	}
	if (Update.bInitial)
	{
		// Comes last, when the new actor is complete, because it points other actors to it and
		// runs their callbacks.
		ResolvePendingReferences(Connection, Update.NetGUID);
	}
}

void UNetDriver::ResolvePendingReferences(UNetConnection* Connection, uint32 NetGUID)
{
	for (auto& Pair : Connection->ActorChannels)
	{
		FActorChannel& Channel = Pair.Value;
		AActor* Actor = Channel.Actor.Get();
		if (!Actor)
		{
			continue;
		}
		// Walked from the end, so removing an entry does not shift those still to be visited.
		for (int32 Index = Channel.Unresolved.Num() - 1; Index >= 0; --Index)
		{
			FRepUnresolvedSlot& Slot = Channel.Unresolved[Index];
			if (!Slot.GUIDs.Contains(NetGUID))
			{
				continue;
			}
			UObject* Object = Slot.Subobject.IsNone() ? static_cast<UObject*>(Actor) : FindComponentByName(Actor, Slot.Subobject);
			const TArray<FRepLayoutCmd>* Cmds = Object ? &FRepLayout::Get(Object).GetCmds() : nullptr;
			// The component has gone, or the slot does not fit the class of the one now under that
			// name; such a record can no longer be filled in.
			if (!Cmds || !Cmds->IsValidIndex(Slot.Cmd))
			{
				Channel.Unresolved.RemoveAt(Index);
				continue;
			}
			const FRepLayoutCmd& Cmd = (*Cmds)[Slot.Cmd];
			void* Value = Cmd.Property->ContainerPtrToValuePtr<void>(Object, Cmd.ArrayIndex);
			// The stored value is read again as a whole, since one value can name several actors.
			// If it waits for 7 and 9 and 7 arrives, the slot is set with 7 in it and goes on
			// waiting for 9.
			FBitReader ValueReader(Slot.Value.Bytes.GetData(), Slot.Value.NumBits);
			TArray<uint32> Unresolved;
			RepSerialization::ReadValue(ValueReader, Cmd.Property, Value, PackageMap, &Unresolved);
			const FName NotifyName = Cmd.Property->RepNotifyFunc;
			if (Unresolved.IsEmpty())
			{
				// Slot refers into this array and must not be used after the removal.
				Channel.Unresolved.RemoveAt(Index);
			}
			else
			{
				Slot.GUIDs = Unresolved;
			}
			// Only callbacks without parameters run here, as the value from before the update was
			// not kept to hand over.
			if (UFunction* Function = NotifyName.IsNone() ? nullptr : Object->GetClass()->FindFunctionByName(NotifyName);
				Function && Function->GetParameters().IsEmpty())
			{
				FValueBuffer Parms(Function->ParmsSize);
				Function->Invoke(Object, Parms.Get());
			}
		}
	}
}

void UNetDriver::ReceivedActorChannelClosed(UNetConnection* Connection, uint32 ChIndex)
{
	// A channel whose spawn failed has no state here, so its close has nothing to undo.
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	if (!Channel)
	{
		return;
	}
	// Taken before the channel's state is removed below.
	AActor* Actor = Channel->Actor.Get();
	if (Server)
	{
		// Only the server opens actor channels: a client closing one refused it (it has as many open as it takes).
		// The actor is not offered again while it stays relevant, rather than filling the connection with retries.
		if (Actor)
		{
			UE_LOG(LogNet, Warning, TEXT("%s refused the channel of %s; it is not sent while it stays relevant"),
				*Connection->LowLevelGetRemoteAddress(true), *Actor->GetName());
			// The address is the key and the weak pointer beside it tells when the actor has gone,
			// so CloseChannelsOfLeftActors can drop the entry.
			Connection->RefusedActors.Add(Actor, Actor);
		}
		Connection->RemoveActorChannel(ChIndex);
		return;
	}
	// Reads the id from the channel's state, so it has to precede the removal on the next line.
	PackageMap.RemoveNetGUID(Channel->NetGUID);
	Connection->RemoveActorChannel(ChIndex);
	if (Actor && World)
	{
		// The link is cleared before the controller is destroyed, so the connection is not left
		// holding a dead one.
		if (Connection->PlayerController == Actor)
		{
			Connection->PlayerController = nullptr;
		}
		World->DestroyActor(Actor);
	}
}
