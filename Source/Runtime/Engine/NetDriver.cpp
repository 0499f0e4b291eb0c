/*
 * Connects a world to the packet layer, as either a server or a client. TickDispatch takes in
 * traffic and TickFlush sends what has built up. On the server each relevant actor gets a channel
 * per connection, and ReplicateActor sends the values whose serialized bits differ from those last
 * sent there. On the client ReceivedUpdate spawns the actor and applies those values, and closing
 * the channel destroys it again. Remote calls travel over the same channels. Both directions share
 * each connection's ActorChannels map and the PackageMap, which turns object references into ids.
 */
#include "Engine/NetDriver.h"

#include "Core/Logging.h"
#include "Core/PlatformTime.h"
#include "CoreUObject/Class.h"
#include "CoreUObject/Function.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Actor.h"
#include "Engine/ActorChannel.h"
#include "Engine/GameInstance.h"
#include "Engine/GameModeBase.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetConnection.h"
#include "Engine/Pawn.h"
#include "Engine/PlayerController.h"
#include "Engine/SceneComponent.h"
#include "Engine/World.h"
#include "Net/NetLog.h"
#include "Net/UdpTransport.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const FName ActorChannelName(TEXT("Actor"));
// Longest function name and class path a receiver accepts. A message with a longer one is dropped.
constexpr int32 MaxFunctionNameChars = 256;
constexpr int32 MaxClassPathChars = 1024;

// Zeroed storage with the alignment of any reflected value, for old values and parameter blocks.
class FValueBuffer
{
public:
	// Rounds up to whole units and adds one, so that even a size of zero yields a valid pointer.
	// With a unit of 16 bytes, 20 bytes give 35 / 16 + 1 = 3 units and 0 bytes give 1.
	explicit FValueBuffer(int32 NumBytes) : Storage((static_cast<size_t>(NumBytes) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1) {}
	void* Get() { return Storage.data(); }

private:
	// The vector knows only raw units. A value constructed in this storage has to be destroyed by
	// the code that initialized it, before the buffer goes away.
	std::vector<std::max_align_t> Storage;
};

// The bit count goes first, so that the receiver can cut each value out of the message and read it
// on its own, or keep its bits for later.
void WriteBits(FBitWriter& Writer, const FRepShadowValue& Value)
{
	uint32 NumBits = static_cast<uint32>(Value.NumBits);
	Writer.SerializeIntPacked(NumBits);
	Writer.SerializeBits(const_cast<uint8*>(Value.Bytes.GetData()), Value.NumBits);
}

bool ReadBits(FBitReader& Reader, FRepShadowValue& OutValue)
{
	uint32 NumBits = 0;
	Reader.SerializeIntPacked(NumBits);
	// The count is checked against what is left in the message before the array is sized, so a
	// corrupt count cannot ask for a huge allocation.
	if (Reader.IsError() || static_cast<int64>(NumBits) > Reader.GetBitsLeft())
	{
		Reader.SetError();
		return false;
	}
	OutValue.NumBits = NumBits;
	// Rounded up to whole bytes: 13 bits take (13 + 7) / 8 = 2 bytes.
	OutValue.Bytes.SetNumZeroed(static_cast<int32>((NumBits + 7) / 8));
	Reader.SerializeBits(OutValue.Bytes.GetData(), NumBits);
	OutValue.bValid = !Reader.IsError();
	return OutValue.bValid;
}

FRepShadowValue ToShadow(const FBitWriter& Writer)
{
	FRepShadowValue Value;
	Value.bValid = true;
	Value.NumBits = Writer.GetNumBits();
	Value.Bytes = TArray<uint8>(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()));
	return Value;
}

bool SameShadow(const FRepShadowValue& A, const FRepShadowValue& B)
{
	// A shadow that was never filled is not valid and equals nothing, which is what makes a new
	// channel send every value its conditions allow.
	return A.bValid && B.bValid && A.NumBits == B.NumBits && A.Bytes == B.Bytes;
}

// The viewer a connection's relevance is measured from: its pawn, else its controller.
FVector GetViewLocation(const APlayerController* Controller)
{
	if (const APawn* Pawn = Controller->GetPawn())
	{
		return Pawn->GetActorLocation();
	}
	return Controller->GetActorLocation();
}

// Location and velocity travel rounded to a millimetre, as packed zigzag integers, so slow and small values take
// few bytes; positions beyond the range of a 32-bit count of millimetres are clamped.
void WriteQuantized(FBitWriter& Writer, double Value)
{
	// A NaN or an infinity is sent as 0, since neither has an integer form.
	const double Scaled = FMath::IsFinite(Value) ? std::round(Value * 10.0) : 0.0;
	// Clamped while still a double, because converting an out-of-range double to int32 is
	// undefined.
	const int32 Quantized = static_cast<int32>(Scaled > 2147483647.0 ? 2147483647.0 : (Scaled < -2147483647.0 ? -2147483647.0 : Scaled));
	// Zigzag puts the sign in the lowest bit, so small negative numbers stay short: 0, -1, 1, -2
	// become 0, 1, 2, 3. A value of -0.3 is scaled to -3 and written as 5.
	uint32 ZigZag = (static_cast<uint32>(Quantized) << 1) ^ static_cast<uint32>(Quantized >> 31);
	Writer.SerializeIntPacked(ZigZag);
}

double ReadQuantized(FBitReader& Reader)
{
	uint32 ZigZag = 0;
	Reader.SerializeIntPacked(ZigZag);
	// Undoes the zigzag: for 5 the shift gives 2, the low bit gives a mask of all ones, and the
	// exclusive or yields -3, which is returned as -0.3.
	const int32 Quantized = static_cast<int32>((ZigZag >> 1) ^ (~(ZigZag & 1) + 1));
	return Quantized / 10.0;
}

// Writes location, velocity and then pitch, yaw and roll. ReadMovement relies on exactly this
// order, as nothing in the data marks the fields.
void WriteMovement(FBitWriter& Writer, const AActor* Actor)
{
	const FVector Location = Actor->GetActorLocation();
	const FRotator Rotation = Actor->GetActorRotation();
	const FVector Velocity = Actor->GetVelocity();
	for (double Component : {Location.X, Location.Y, Location.Z, Velocity.X, Velocity.Y, Velocity.Z})
	{
		WriteQuantized(Writer, Component);
	}
	// A full turn is split into 65536 steps, so 90 degrees become 16384. An angle such as 359.999
	// rounds up to 65536, which the mask wraps to 0, the same direction.
	for (double Axis : {Rotation.Pitch, Rotation.Yaw, Rotation.Roll})
	{
		// The engine's short rotator form: 16 bits per axis.
		uint16 Short = static_cast<uint16>(static_cast<int64>(std::floor(FRotator::ClampAxis(Axis) * 65536.0 / 360.0 + 0.5)) & 0xFFFF);
		Writer << Short;
	}
}

// Fills the outputs even if the data ran out, so they may be used only when this returns true.
bool ReadMovement(FBitReader& Reader, FVector& OutLocation, FRotator& OutRotation, FVector& OutVelocity)
{
	double Values[6] = {};
	for (double& Value : Values)
	{
		Value = ReadQuantized(Reader);
	}
	uint16 Shorts[3] = {};
	for (uint16& Short : Shorts)
	{
		Reader << Short;
	}
	OutLocation = FVector(Values[0], Values[1], Values[2]);
	OutVelocity = FVector(Values[3], Values[4], Values[5]);
	OutRotation = FRotator(Shorts[0] * 360.0 / 65536.0, Shorts[1] * 360.0 / 65536.0, Shorts[2] * 360.0 / 65536.0);
	return !Reader.IsError();
}
} // namespace

// ---- Set-up ----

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

// Without a transport passed in, the driver opens and owns a UDP one. A transport that is passed
// in stays the caller's and has to outlive its use here.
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
		// Kept only after the bind succeeded. A failed attempt leaves no server behind, so the
		// driver can be started again, for example on another port.
		OwnedTransport = std::move(Udp);
		InTransport = OwnedTransport.get();
	}
	World = InWorld;
	Transport = InTransport;
	Server = std::make_unique<FNetServer>(*Transport, ServerSettings);
	// The handlers capture this driver as a plain pointer, so they must not run once it is gone.
	// The destructor detaches the one that could still fire.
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
	// A world already marked as a listen server keeps that mode, as it has a local player too. Any
	// other becomes a dedicated server.
	if (!World->IsNetMode(NM_ListenServer))
	{
		World->SetNetMode(NM_DedicatedServer);
	}
	World->NetDriver = this;
	return true;
}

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
		// Port 0 lets the system pick a free port, since the client has no need of a fixed one.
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
		// Answered with a failure at once, as nobody else would ever respond to this request.
		if (!GameInstance)
		{
			Respond.ExecuteIfBound(FEncryptionKeyResponse(EEncryptionResponse::Failure, TEXT("No game instance holds a connection key.")));
			return;
		}
		GameInstance->ReceivedNetworkEncryptionAck(Respond);
	};
	Client->OnClosed = [this](const FString& Reason) { HandleClientClosed(Reason); };
	Client->OnChannelOpened = [this](FNetChannel& Channel) {
		if (ServerConnection)
		{
			AttachChannel(ServerConnection, Channel);
		}
	};
	// Accepts actor channels only. A null result refuses a channel of any other name.
	Client->ChannelFactory = [](FPacketConnection& Connection, uint32 Index, FName ChName) {
		return ChName == ActorChannelName ? std::make_unique<FNetChannel>(Connection, Index, ChName, false) : std::unique_ptr<FNetChannel>();
	};
	CurrentTime = FPlatformTime::Seconds();
	if (!Client->Connect(URL, CurrentTime))
	{
		OutError = FString::Printf(TEXT("'%s' is not an address to connect to."), *URL.ToString());
		// Dropped again so that the check at the top allows another attempt.
		Client.reset();
		return false;
	}
	// Created before there is a packet connection to put in it. TickDispatch links the two once
	// the client has one, and until then IsOpen is false.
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
		Server->Shutdown(Reason.IsEmpty() ? FString(TEXT("The server is shutting down.")) : Reason, Now);
		// One more tick after the shutdown request gives the closing messages a chance to go out
		// before the server object is destroyed.
		Server->Tick(Now);
	}
	if (Client)
	{
		Client->Disconnect(Reason.IsEmpty() ? FString(TEXT("The player left the game.")) : Reason, Now);
		Client->Tick(Now);
	}
	// The maps and the world are cleared only after the shutdown, because closing connections can
	// call back into HandleConnectionClosed, which needs both.
	Server.reset();
	Client.reset();
	ConnectionMap.Empty();
	ClientConnections.Empty();
	ServerConnection = nullptr;
	// The world may have been given another driver since, and that one must stay.
	if (World && World->NetDriver == this)
	{
		World->NetDriver = nullptr;
	}
	World = nullptr;
}

uint16 UNetDriver::GetLocalPort() const
{
	return Transport ? Transport->GetLocalAddress().Port : 0;
}

bool UNetDriver::IsConnectedToServer() const
{
	return Client && Client->GetState() == EClientConnectionState::Joined;
}

int64 UNetDriver::GetBytesSent() const
{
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
	if (Server)
	{
		Server->Tick(Now);
	}
	if (Client)
	{
		Client->Tick(Now);
		// Runs once per connection attempt, on the first tick after which the client has a packet
		// connection.
		if (ServerConnection && !ServerConnection->Connection.IsValid() && Client->GetConnection())
		{
			ServerConnection->Connection = Client->GetConnection()->AsShared();
			ConnectionMap.Add(Client->GetConnection(), ServerConnection);
		}
	}
}

void UNetDriver::TickFlush(double Now)
{
	CurrentTime = Now;
	// Works on a copy of the list, because closing a connection can lead to
	// HandleConnectionClosed, which removes it from ClientConnections.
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
		// Carries out the closes that UNetConnection::Close only noted. Code that is still
		// handling a received message can therefore ask for a close without pulling the connection
		// from under itself.
		if (Connection && !Connection->PendingCloseReason.IsEmpty() && Connection->IsOpen())
		{
			const FString Reason = Connection->PendingCloseReason;
			if (Client && Connection == ServerConnection)
			{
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
		// Replication queues its bunches before the server ticks, so that they can leave in this
		// same flush.
		ServerReplicateActors(Now);
		Server->Tick(Now);
	}
	if (Client)
	{
		Client->Tick(Now);
	}
}

// ---- Login (server) ----

UNetConnection* UNetDriver::FindOrAddConnection(FPacketConnection& Connection)
{
	// The entry may already exist: an encrypted join passes through HandleEncryptionToken first
	// and HandleJoin later, and both must end up with the same object. The key is the packet
	// connection's address, so the entry has to go when that connection closes.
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
	// Stored before the game instance is asked, because it may answer within the call, and
	// FinalizeEncryptedConnection then looks for the response here.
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
		// A failed login always leaves with a message, even if the game mode gave none.
		if (ErrorMessage.IsEmpty())
		{
			ErrorMessage = TEXT("The server could not make a player for this login.");
		}
		return;
	}
	// The controller is tied to its connection and its roles are set before PostLogin. Game code
	// may already make remote calls from there, and GetOwningConnection finds the connection
	// through the controller's player.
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
	// A connection that got neither as far as an encryption token nor a join was never recorded,
	// so there is nothing to clean up.
	if (!Found)
	{
		return;
	}
	UNetConnection* NetConnection = *Found;
	// Taken out of the lists first, so that nothing set off by the pawn leaving or the
	// controller's destruction is replicated to a closed connection.
	ConnectionMap.Remove(&Connection);
	ClientConnections.Remove(NetConnection);
	NetConnection->ActorChannels.Empty();
	APlayerController* Controller = NetConnection->PlayerController;
	// The connection closed before its login produced a controller.
	if (!Controller)
	{
		return;
	}
	UE_LOG(LogNet, Log, TEXT("%s left: %s"), *Controller->GetName(), *Reason);
	// As the engine's net clean-up: the pawn leaves while it still exists, then destroying the controller logs it
	// out (a controller without a player state is logged out here instead).
	NetConnection->PlayerController = nullptr;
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
	ConnectionFailure = Reason.IsEmpty() ? FString(TEXT("The connection to the server was lost.")) : Reason;
	UE_LOG(LogNet, Log, TEXT("Connection to the server ended: %s"), *ConnectionFailure);
	if (ServerConnection)
	{
		// Only the channel records are dropped. The actors already replicated stay in the world.
		ServerConnection->ActorChannels.Empty();
	}
}

// ---- Ownership and relevance ----

UNetConnection* UNetDriver::GetOwningConnection(const AActor* Actor) const
{
	// Climbs the owner chain, and the first player controller met decides. For a weapon owned by a
	// pawn that is owned by a controller, the result is that controller's connection. An actor
	// with no controller above it belongs to no connection.
	for (const AActor* Current = Actor; Current; Current = Current->GetOwner())
	{
		if (const APlayerController* Controller = Cast<APlayerController>(Current))
		{
			if (UNetConnection* Connection = Cast<UNetConnection>(Controller->Player))
			{
				return Connection;
			}
			// On a client the controller's player is a local player and not a connection, so the
			// controller is matched against the one the server assigned.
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
	// Ownership is tested first, so an actor relevant only to its owner still reaches that owner.
	// The connection needs a player controller here, as the distance test below measures from it,
	// and the callers check for one.
	if (IsOwnedByConnection(Actor, Connection) || Actor->bAlwaysRelevant)
	{
		return true;
	}
	if (Actor->bOnlyRelevantToOwner)
	{
		return false;
	}
	const FVector Viewer = GetViewLocation(Connection->PlayerController);
	// Compares squares to save the root, so the limit has to be stored squared: 15000 units are
	// stored as 225000000. An actor at exactly that distance is already out.
	return FVector::DistSquared(Viewer, Actor->GetActorLocation()) < Actor->NetCullDistanceSquared;
}

void UNetDriver::ForceNetUpdate(AActor* Actor)
{
	if (Server && Actor)
	{
		// A time of 0 is always due, so the next pass handles the actor whatever its frequency.
		// That pass then schedules it normally again.
		NextUpdateTimes.Add(Actor, 0.0);
	}
}

// ---- Replication (server) ----

void UNetDriver::ServerReplicateActors(double Now)
{
	TArray<UNetConnection*> Ready;
	for (UNetConnection* Connection : ClientConnections)
	{
		// Leaves out connections that have not logged in yet and those about to be closed.
		if (Connection && Connection->IsOpen() && Connection->PlayerController && Connection->PendingCloseReason.IsEmpty())
		{
			Ready.Add(Connection);
		}
	}
	// The schedule is rebuilt on each pass from the actors still in the world, so pointers to
	// destroyed actors do not pile up as keys.
	TMap<const AActor*, double> NextTimes;
	for (AActor* Actor : World->GetAllActors())
	{
		if (!Actor || !Actor->GetIsReplicated() || Actor->IsPendingKillPending())
		{
			continue;
		}
		const double* Scheduled = NextUpdateTimes.Find(Actor);
		if (Scheduled && Now < *Scheduled)
		{
			NextTimes.Add(Actor, *Scheduled);
			continue;
		}
		// The floor avoids a division by zero and means an actor is looked at once every 100 s at
		// the least. A frequency of 10 makes it due again after 0.1 s.
		const double Frequency = Actor->NetUpdateFrequency > 0.01f ? Actor->NetUpdateFrequency : 0.01;
		NextTimes.Add(Actor, Now + 1.0 / Frequency);
		for (UNetConnection* Connection : Ready)
		{
			if (IsActorRelevantTo(Actor, Connection))
			{
				ReplicateActor(Actor, Connection);
			}
			else if (FActorChannel* Channel = Connection->FindActorChannel(Actor))
			{
				// An actor that stopped being relevant loses its channel, and with it the client's
				// copy. Should it become relevant again, it starts over on a new channel.
				CloseActorChannel(Connection, Channel->ChIndex);
			}
		}
	}
	NextUpdateTimes = std::move(NextTimes);
	// Channels of actors that are gone: the client destroys its copy when the channel closes.
	for (UNetConnection* Connection : Ready)
	{
		// Collected first and closed afterwards, since closing removes entries from the map being
		// walked.
		TArray<uint32> Gone;
		for (const auto& Pair : Connection->ActorChannels)
		{
			const AActor* Actor = Pair.Value.Actor.Get();
			if (!Actor || Actor->IsPendingKillPending() || !Actor->GetIsReplicated())
			{
				Gone.Add(Pair.Key);
			}
		}
		for (uint32 ChIndex : Gone)
		{
			CloseActorChannel(Connection, ChIndex);
		}
	}
}

void UNetDriver::CloseActorChannel(UNetConnection* Connection, uint32 ChIndex)
{
	if (FNetChannel* Channel = Connection->Connection.IsValid() ? Connection->Connection->GetChannel(ChIndex) : nullptr)
	{
		Channel->Close();
	}
	// The shadow values go with the record, so a later channel for the same actor begins with a
	// complete initial update.
	Connection->ActorChannels.Remove(ChIndex);
}

// Brings one client up to date on one actor and returns the channel index, or 0 if that failed.
// ProcessRemoteFunction calls it ahead of a remote call, so that the client knows the actor and
// its current values before the call arrives.
uint32 UNetDriver::ReplicateActor(AActor* Actor, UNetConnection* Connection)
{
	FPacketConnection* Packet = Connection->GetPacketConnection();
	if (!Packet || !Packet->IsOpen())
	{
		return 0;
	}
	uint32 ChIndex = 0;
	if (FActorChannel* Existing = Connection->FindActorChannel(Actor))
	{
		ChIndex = Existing->ChIndex;
	}
	else
	{
		FNetChannel* Channel = Packet->OpenChannel(ActorChannelName);
		if (!Channel)
		{
			return 0;
		}
		AttachChannel(Connection, *Channel);
		FActorChannel State;
		State.ChIndex = Channel->GetIndex();
		State.Actor = Actor;
		State.NetGUID = PackageMap.GetOrAssignNetGUID(Actor);
		Connection->ActorChannels.Add(State.ChIndex, std::move(State));
		ChIndex = Channel->GetIndex();
	}
	// Looked up again by index because a new record was moved into the map. The local one it came
	// from is no longer usable.
	FActorChannel& State = *Connection->FindActorChannelByIndex(ChIndex);
	FNetChannel* Channel = Packet->GetChannel(ChIndex);
	// The packet layer no longer has this channel, so the record is stale. Without it the next
	// pass opens a fresh channel.
	if (!Channel)
	{
		Connection->ActorChannels.Remove(ChIndex);
		return 0;
	}

	FReplicationFlags Flags;
	Flags.bNetInitial = !State.bInitialSent;
	Flags.bNetOwner = IsOwnedByConnection(Actor, Connection);
	// Only the owner's client may act as autonomous proxy. The other clients see the same actor as
	// a simulated one.
	Flags.bAutonomous = Flags.bNetOwner && Actor->GetRemoteRole() == ROLE_AutonomousProxy;
	const ENetRole ClientRole = Flags.bAutonomous ? ROLE_AutonomousProxy : ROLE_SimulatedProxy;

	const FRepLayout& Layout = FRepLayout::Get(Actor->GetClass(), Cast<AActor>(Actor->GetClass()->GetDefaultObject()));
	const TArray<FRepLayoutCmd>& Cmds = Layout.GetCmds();
	State.Shadow.SetNum(Cmds.Num());
	TArray<int32> Changed;
	TArray<FRepShadowValue> Values;
	for (int32 Index = 0; Index < Cmds.Num(); ++Index)
	{
		const FRepLayoutCmd& Cmd = Cmds[Index];
		// A skipped property keeps its old shadow. When its condition holds again, it is compared
		// with what this client was last sent.
		if (!FRepLayout::ShouldSend(Cmd.Condition, Flags))
		{
			continue;
		}
		// Values are compared in the form they travel in, so a change that the serialization
		// rounds away causes no traffic, and one comparison serves every property type.
		FBitWriter ValueWriter(0, true);
		RepSerialization::WriteValue(ValueWriter, Cmd.Property, Cmd.Property->ContainerPtrToValuePtr<void>(Actor, Cmd.ArrayIndex), PackageMap);
		FRepShadowValue Value = ToShadow(ValueWriter);
		if (!SameShadow(Value, State.Shadow[Index]))
		{
			Changed.Add(Index);
			Values.Add(std::move(Value));
		}
	}
	FRepShadowValue Movement;
	if (Actor->IsReplicatingMovement() && Actor->GetRootComponent())
	{
		FBitWriter MovementWriter(0, true);
		WriteMovement(MovementWriter, Actor);
		Movement = ToShadow(MovementWriter);
	}
	const bool bSendMovement = Movement.bValid && !SameShadow(Movement, State.MovementShadow);
	// A changed role is reason enough for an update, even when no property or movement changed.
	if (State.bInitialSent && Changed.IsEmpty() && !bSendMovement && State.SentRole == ClientRole)
	{
		return ChIndex;
	}

	FBitWriter Writer(0, true);
	uint32 Message = static_cast<uint32>(EActorChannelMessage::Update);
	// There are two kinds of message, so the value is written with a bound of 2. The reader has to
	// use the same bound.
	Writer.SerializeInt(Message, 2);
	Writer.WriteBit(Flags.bNetInitial ? 1 : 0);
	// Only the first update carries what the client needs to spawn the actor: its id, class path
	// and starting transform. Later ones rely on the channel to identify it.
	if (Flags.bNetInitial)
	{
		uint32 NetGUID = State.NetGUID;
		Writer.SerializeIntPacked(NetGUID);
		FString ClassPath = Actor->GetClass()->GetPathName();
		Writer << ClassPath;
		FVector Location = Actor->GetActorLocation();
		FRotator Rotation = Actor->GetActorRotation();
		Writer << Location;
		Writer << Rotation;
	}
	uint32 Role = static_cast<uint32>(ClientRole);
	Writer.SerializeInt(Role, ROLE_MAX);
	Writer.WriteBit(bSendMovement ? 1 : 0);
	if (bSendMovement)
	{
		WriteBits(Writer, Movement);
	}
	uint32 NumChanged = static_cast<uint32>(Changed.Num());
	Writer.SerializeIntPacked(NumChanged);
	for (int32 Index = 0; Index < Changed.Num(); ++Index)
	{
		// The handle is the property's index in the class layout, so both sides must build the
		// same layout for the class.
		uint32 Handle = static_cast<uint32>(Changed[Index]);
		Writer.SerializeIntPacked(Handle);
		WriteBits(Writer, Values[Index]);
	}
	// If the bunch cannot be queued, the shadows stay as they were, so the next pass finds the
	// same differences and tries again.
	if (!Channel->SendBunch(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), true))
	{
		return 0;
	}
	// The bunch is reliable: once queued, the client will have these values.
	for (int32 Index = 0; Index < Changed.Num(); ++Index)
	{
		State.Shadow[Changed[Index]] = std::move(Values[Index]);
	}
	if (bSendMovement)
	{
		State.MovementShadow = std::move(Movement);
	}
	State.bInitialSent = true;
	State.SentRole = ClientRole;
	return ChIndex;
}

// ---- Remote calls ----

void UNetDriver::ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parms)
{
	if (!Actor || !Function)
	{
		return;
	}
	if (Server)
	{
		if (Function->HasAnyFunctionFlags(FUNC_NetMulticast))
		{
			// A multicast reaches only the clients the actor is relevant to. For the others the
			// call is not kept for later.
			for (UNetConnection* Connection : ClientConnections)
			{
				if (Connection && Connection->PlayerController && IsActorRelevantTo(Actor, Connection))
				{
					if (const uint32 ChIndex = ReplicateActor(Actor, Connection))
					{
						SendRemoteCall(Connection, ChIndex, Function, Parms);
					}
				}
			}
			return;
		}
		// Any other call on the server goes to the client that owns the actor. Without an owning
		// connection it goes nowhere.
		UNetConnection* Connection = GetOwningConnection(Actor);
		if (Connection && Connection->PlayerController)
		{
			if (const uint32 ChIndex = ReplicateActor(Actor, Connection))
			{
				SendRemoteCall(Connection, ChIndex, Function, Parms);
			}
		}
		return;
	}
	if (ServerConnection && Function->HasAnyFunctionFlags(FUNC_NetServer))
	{
		// The actor has to have arrived from the server first, as its channel is what names it in
		// the call.
		if (FActorChannel* Channel = ServerConnection->FindActorChannel(Actor))
		{
			SendRemoteCall(ServerConnection, Channel->ChIndex, Function, Parms);
			return;
		}
		UE_LOG(LogNet, Warning, TEXT("%s on %s: the actor is not on the server's connection; the call is dropped"), *Function->GetName(),
			*Actor->GetName());
	}
}

void UNetDriver::SendRemoteCall(UNetConnection* Connection, uint32 ChIndex, UFunction* Function, void* Parms)
{
	FNetChannel* Channel = Connection->GetPacketConnection() ? Connection->GetPacketConnection()->GetChannel(ChIndex) : nullptr;
	if (!Channel)
	{
		return;
	}
	FBitWriter Writer(0, true);
	uint32 Message = static_cast<uint32>(EActorChannelMessage::RemoteCall);
	Writer.SerializeInt(Message, 2);
	// The function travels by name, and the receiver looks it up in the class of its own actor.
	FString FunctionName = Function->GetName();
	Writer << FunctionName;
	RepSerialization::WriteParms(Writer, Function, Parms, PackageMap);
	// Calls are sent reliably only if the function is declared so, unlike property updates, which
	// always are.
	Channel->SendBunch(Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), Function->HasAnyFunctionFlags(FUNC_NetReliable));
}

void UNetDriver::AttachChannel(UNetConnection* NetConnection, FNetChannel& Channel)
{
	// The handlers hold the connection weakly, so a message arriving after it was collected is
	// ignored.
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
	FBitReader Reader(Payload.GetData(), static_cast<int64>(Payload.Num()) * 8);
	const uint32 Message = Reader.ReadInt(2);
	if (Reader.IsError())
	{
		return;
	}
	if (Message == static_cast<uint32>(EActorChannelMessage::Update))
	{
		// Property updates flow from server to client only, so a server ignores any it receives.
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
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	AActor* Actor = Channel ? Channel->Actor.Get() : nullptr;
	// The actor may have been destroyed on this side while the call was under way.
	if (!Actor)
	{
		return;
	}
	ReceivedRemoteCall(Connection, Actor, Reader);
}

void UNetDriver::ReceivedRemoteCall(UNetConnection* Connection, AActor* Actor, FBitReader& Reader)
{
	FString FunctionName;
	Reader << FunctionName;
	if (Reader.IsError() || FunctionName.Len() > MaxFunctionNameChars)
	{
		return;
	}
	UFunction* Function = Actor->GetClass()->FindFunctionByName(FName(*FunctionName));
	// The server takes only functions marked for the server, and a client only client and
	// multicast ones. A function that exists but is not meant for this direction is refused like
	// an unknown one.
	const EFunctionFlags Expected = Server ? FUNC_NetServer : static_cast<EFunctionFlags>(FUNC_NetClient | FUNC_NetMulticast);
	if (!Function || !Function->HasAnyFunctionFlags(Expected) || !Function->Func)
	{
		UE_LOG(LogNet, Warning, TEXT("Remote call %s on %s is not a call this side accepts; dropped"), *FunctionName, *Actor->GetName());
		return;
	}
	if (Server)
	{
		ReceivedServerCall(Connection, Actor, Function, Reader);
		return;
	}
	FValueBuffer Parms(Function->ParmsSize);
	Function->InitializeParms(Parms.Get());
	if (RepSerialization::ReadParms(Reader, Function, Parms.Get(), PackageMap))
	{
		Function->Invoke(Actor, Parms.Get());
	}
	// The parameters were constructed by InitializeParms, so they are destroyed even if reading
	// them failed and the call was never made.
	Function->DestroyParms(Parms.Get());
}

void UNetDriver::ReceivedServerCall(UNetConnection* Connection, AActor* Actor, UFunction* Function, FBitReader& Reader)
{
	// Only the connection that owns an actor may call its Server functions.
	if (GetOwningConnection(Actor) != Connection)
	{
		UE_LOG(LogNet, Warning, TEXT("%s on %s came from a connection that does not own the actor; dropped"), *Function->GetName(),
			*Actor->GetName());
		return;
	}
	FValueBuffer Parms(Function->ParmsSize);
	Function->InitializeParms(Parms.Get());
	// Unreadable parameters end the connection on the server, while a client merely drops such a
	// call.
	if (!RepSerialization::ReadParms(Reader, Function, Parms.Get(), PackageMap))
	{
		Function->DestroyParms(Parms.Get());
		Connection->Close(FString::Printf(TEXT("Malformed remote call %s."), *Function->GetName()));
		return;
	}
	// The validation function sees the parameters before the function itself runs. If it returns
	// false, the call is dropped and the connection is marked for closing.
	if (Function->HasAnyFunctionFlags(FUNC_NetValidate) && Function->ValidateFunc && !Function->ValidateFunc(Actor, Parms.Get()))
	{
		UE_LOG(LogNet, Warning, TEXT("%s_Validate failed on %s; closing the connection of %s"), *Function->GetName(), *Actor->GetName(),
			*Connection->LowLevelGetRemoteAddress(true));
		Function->DestroyParms(Parms.Get());
		Connection->Close(FString::Printf(TEXT("Remote call %s failed validation."), *Function->GetName()));
		return;
	}
	Function->Func(Actor, Parms.Get());
	Function->DestroyParms(Parms.Get());
}

// ---- Replication (client) ----

AActor* UNetDriver::SpawnReplicatedActor(uint32 NetGUID, const FString& ClassPath, const FVector& Location, const FRotator& Rotation, ENetRole Role)
{
	// Looks among the classes already in memory first and loads from the path only if that finds
	// nothing.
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
	// Construction is held back so that ReceivedUpdate can apply the replicated values before it
	// calls FinishSpawning.
	Parameters.bDeferConstruction = true;
	AActor* Actor = World->SpawnActor(Class, &Location, &Rotation, Parameters);
	if (!Actor)
	{
		return nullptr;
	}
	Actor->bReplicates = true;
	Actor->SetRole(Role);
	// Seen from the client, the other side holds the authority.
	Actor->RemoteRole = ROLE_Authority;
	// Registered before any property is read, so that a reference of the actor to itself already
	// resolves.
	PackageMap.RegisterRemoteActor(NetGUID, Actor);
	return Actor;
}

// Reads the fields in the order ReplicateActor writes them, and the two have to change together.
// Property values go in first, then movement, then the spawn is finished, and only then do
// notifications run.
void UNetDriver::ReceivedUpdate(UNetConnection* Connection, uint32 ChIndex, FBitReader& Reader)
{
	const bool bInitial = Reader.ReadBit() != 0;
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	AActor* Actor = Channel ? Channel->Actor.Get() : nullptr;
	uint32 NetGUID = Channel ? Channel->NetGUID : 0;
	FString ClassPath;
	FVector SpawnLocation = FVector::ZeroVector;
	FRotator SpawnRotation = FRotator::ZeroRotator;
	if (bInitial)
	{
		Reader.SerializeIntPacked(NetGUID);
		Reader << ClassPath;
		Reader << SpawnLocation;
		Reader << SpawnRotation;
		// An initial update for a channel whose actor is still alive is dropped, as it would spawn
		// a second copy.
		if (Reader.IsError() || ClassPath.Len() > MaxClassPathChars || Actor)
		{
			return;
		}
	}
	const ENetRole Role = static_cast<ENetRole>(Reader.ReadInt(ROLE_MAX));
	// The role comes from the message, so anything but the two proxy roles is rejected. A client
	// copy never gains authority this way.
	if (Reader.IsError() || (Role != ROLE_SimulatedProxy && Role != ROLE_AutonomousProxy))
	{
		return;
	}
	bool bSpawned = false;
	if (bInitial)
	{
		Actor = SpawnReplicatedActor(NetGUID, ClassPath, SpawnLocation, SpawnRotation, Role);
		if (!Actor)
		{
			return;
		}
		FActorChannel State;
		State.ChIndex = ChIndex;
		State.Actor = Actor;
		State.NetGUID = NetGUID;
		Connection->ActorChannels.Add(ChIndex, std::move(State));
		Channel = Connection->FindActorChannelByIndex(ChIndex);
		bSpawned = true;
	}
	// A later update whose actor is unknown or already destroyed here cannot be applied.
	if (!Actor)
	{
		return;
	}
	Actor->SetRole(Role);

	bool bMovement = Reader.ReadBit() != 0;
	FRepShadowValue MovementBits;
	// Read now because of its place in the message, but applied only after the properties.
	if (bMovement && !ReadBits(Reader, MovementBits))
	{
		return;
	}

	// A notification waiting for the update to finish. It owns the old value, which has to be
	// destroyed through its property even if no function turns up to receive it.
	struct FNotify
	{
		const FRepLayoutCmd* Cmd;
		std::unique_ptr<FValueBuffer> OldValue;
	};
	TArray<FNotify> Notifies;
	const FRepLayout& Layout = FRepLayout::Get(Actor->GetClass(), Cast<AActor>(Actor->GetClass()->GetDefaultObject()));
	const TArray<FRepLayoutCmd>& Cmds = Layout.GetCmds();
	uint32 NumChanged = 0;
	Reader.SerializeIntPacked(NumChanged);
	for (uint32 Count = 0; Count < NumChanged && !Reader.IsError(); ++Count)
	{
		uint32 Handle = 0;
		Reader.SerializeIntPacked(Handle);
		FRepShadowValue Bits;
		// A bad value or handle ends the loop, since the rest of the message can no longer be
		// trusted to line up. Properties already applied keep their new values.
		if (!ReadBits(Reader, Bits) || Handle >= static_cast<uint32>(Cmds.Num()))
		{
			break;
		}
		const FRepLayoutCmd& Cmd = Cmds[static_cast<int32>(Handle)];
		void* Value = Cmd.Property->ContainerPtrToValuePtr<void>(Actor, Cmd.ArrayIndex);
		auto OldValue = std::make_unique<FValueBuffer>(Cmd.Property->ElementSize);
		Cmd.Property->InitializeValue(OldValue->Get());
		// Copied before the new value overwrites it, both to detect a change and to hand it to the
		// notification.
		Cmd.Property->CopySingleValue(OldValue->Get(), Value);
		FBitReader ValueReader(Bits.Bytes.GetData(), Bits.NumBits);
		// Receives the ids of referenced objects this client does not know yet.
		TArray<uint32> Unresolved;
		RepSerialization::ReadValue(ValueReader, Cmd.Property, Value, PackageMap, &Unresolved);
		const int32 Existing = Channel->UnresolvedCmds.Find(static_cast<int32>(Handle));
		// A newer value replaces one still waiting for references, which would otherwise overwrite
		// it later. The three arrays are parallel, so entries are added and removed in all of them
		// at the same index.
		if (Existing != INDEX_NONE)
		{
			Channel->UnresolvedCmds.RemoveAt(Existing);
			Channel->UnresolvedValues.RemoveAt(Existing);
			Channel->UnresolvedGUIDs.RemoveAt(Existing);
		}
		if (!Unresolved.IsEmpty())
		{
			Channel->UnresolvedCmds.Add(static_cast<int32>(Handle));
			// The raw bits are kept so that the whole value can be read again once the missing
			// object arrives.
			Channel->UnresolvedValues.Add(Bits);
			Channel->UnresolvedGUIDs.Add(Unresolved);
		}
		const bool bChanged = !Cmd.Property->Identical(OldValue->Get(), Value);
		// A value that arrives unchanged notifies only if the property asks for it with
		// REPNOTIFY_Always.
		if (!Cmd.Property->RepNotifyFunc.IsNone() && (bChanged || Cmd.RepNotifyCondition == REPNOTIFY_Always))
		{
			Notifies.Add(FNotify{&Cmd, std::move(OldValue)});
		}
		else
		{
			Cmd.Property->DestroyValue(OldValue->Get());
		}
	}
	if (bMovement)
	{
		FBitReader MovementReader(MovementBits.Bytes.GetData(), MovementBits.NumBits);
		FVector Location;
		FRotator Rotation;
		FVector Velocity;
		if (ReadMovement(MovementReader, Location, Rotation, Velocity))
		{
			Actor->SetActorLocationAndRotation(Location, Rotation, false, nullptr, ETeleportType::TeleportPhysics);
			if (USceneComponent* Root = Actor->GetRootComponent())
			{
				Root->ComponentVelocity = Velocity;
			}
		}
	}
	if (bSpawned)
	{
		// Finishing comes after the properties and movement, so code run by it already sees the
		// replicated state.
		Actor->FinishSpawning(FTransform(SpawnRotation, SpawnLocation));
		// A controller arriving as autonomous proxy is this client's own. Recording it on the
		// connection is what lets GetOwningConnection answer on the client.
		if (APlayerController* Controller = Cast<APlayerController>(Actor); Controller && Role == ROLE_AutonomousProxy)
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
	for (FNotify& Notify : Notifies)
	{
		UFunction* Function = Actor->GetClass()->FindFunctionByName(Notify.Cmd->Property->RepNotifyFunc);
		if (Function)
		{
			FValueBuffer Parms(Function->ParmsSize);
			Function->InitializeParms(Parms.Get());
			const TArray<FProperty*> Parameters = Function->GetParameters();
			// A notification function may take the old value as its first parameter. The size
			// check keeps a parameter of another size from being filled with it.
			if (!Parameters.IsEmpty() && Parameters[0]->ElementSize == Notify.Cmd->Property->ElementSize)
			{
				Parameters[0]->CopySingleValue(Parameters[0]->ContainerPtrToValuePtr<void>(Parms.Get()), Notify.OldValue->Get());
			}
			Function->Invoke(Actor, Parms.Get());
			Function->DestroyParms(Parms.Get());
		}
		Notify.Cmd->Property->DestroyValue(Notify.OldValue->Get());
	}
	if (bSpawned)
	{
		// Done last, as the new actor may be the one that values on other channels have been
		// waiting for.
		ResolvePendingReferences(Connection, NetGUID);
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
		const TArray<FRepLayoutCmd>& Cmds = FRepLayout::Get(Actor->GetClass(), Cast<AActor>(Actor->GetClass()->GetDefaultObject())).GetCmds();
		// Walks backwards so that removing an entry does not shift those still to be visited.
		for (int32 Index = Channel.UnresolvedCmds.Num() - 1; Index >= 0; --Index)
		{
			if (!Channel.UnresolvedGUIDs[Index].Contains(NetGUID))
			{
				continue;
			}
			const FRepLayoutCmd& Cmd = Cmds[Channel.UnresolvedCmds[Index]];
			void* Value = Cmd.Property->ContainerPtrToValuePtr<void>(Actor, Cmd.ArrayIndex);
			FBitReader ValueReader(Channel.UnresolvedValues[Index].Bytes.GetData(), Channel.UnresolvedValues[Index].NumBits);
			TArray<uint32> Unresolved;
			RepSerialization::ReadValue(ValueReader, Cmd.Property, Value, PackageMap, &Unresolved);
			if (Unresolved.IsEmpty())
			{
				Channel.UnresolvedCmds.RemoveAt(Index);
				Channel.UnresolvedValues.RemoveAt(Index);
				Channel.UnresolvedGUIDs.RemoveAt(Index);
			}
			else
			{
				// Still waiting for others: a value that refers to ids 7 and 9 is read again when
				// 7 arrives and then waits for 9 alone.
				Channel.UnresolvedGUIDs[Index] = Unresolved;
			}
			// The earlier value is not kept here, so only notification functions without
			// parameters can be called.
			if (UFunction* Function = Cmd.Property->RepNotifyFunc.IsNone() ? nullptr : Actor->GetClass()->FindFunctionByName(Cmd.Property->RepNotifyFunc);
				Function && Function->GetParameters().IsEmpty())
			{
				FValueBuffer Parms(Function->ParmsSize);
				Function->Invoke(Actor, Parms.Get());
			}
		}
	}
}

void UNetDriver::ReceivedActorChannelClosed(UNetConnection* Connection, uint32 ChIndex)
{
	FActorChannel* Channel = Connection->FindActorChannelByIndex(ChIndex);
	if (!Channel)
	{
		return;
	}
	// Taken out before the record is removed, because Channel points into the map.
	AActor* Actor = Channel->Actor.Get();
	PackageMap.RemoveNetGUID(Channel->NetGUID);
	Connection->ActorChannels.Remove(ChIndex);
	// Only a client destroys the actor. On the server the actor lives on, and the next pass opens
	// a new channel if it is still relevant.
	if (!Server && Actor && World)
	{
		// Cleared before the actor is destroyed, so that the connection does not keep pointing at
		// it.
		if (Connection->PlayerController == Actor)
		{
			Connection->PlayerController = nullptr;
		}
		World->DestroyActor(Actor);
	}
}
