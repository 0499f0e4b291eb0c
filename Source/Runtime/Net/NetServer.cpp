/*
 * Runs the listening side: datagrams enter through TickReceive, Tick or ReceiveUntil, handshakes
 * are handled here, and other traffic goes to the connection that Peers holds for its address.
 * That connection passes control payloads back to ReceivedControl, which accepts a message only in
 * the login state that expects it and leads to the game's hooks. A refused peer is closed but
 * stays in Peers until RemoveClosedPeers erases it. Handlers without a time argument read
 * CurrentTime, so it is set before packets are delivered. Rate buckets, log windows and remembered
 * token refusals bound the work, and Tick sweeps them.
 */
#include "Net/NetServer.h"

#include "Core/NetworkVersion.h"
#include "Core/PlatformTime.h"
#include "Net/NetLog.h"
#include "Net/PacketHeader.h"
#include "Net/URL.h"

// The transport is held by reference and must outlive the server; the settings are copied, so
// later changes to the caller's struct have no effect here.
FNetServer::FNetServer(INetTransport& InTransport, const FNetServerSettings& InSettings) : Transport(InTransport), Settings(InSettings)
{
}

FNetServer::~FNetServer()
{
	// Connections someone still holds must not call back into a server that is going away.
	for (auto& Pair : Peers)
	{
		FPacketConnection& Connection = *Pair.Value.Connection;
		Connection.OnClosed = nullptr;
		Connection.ChannelFactory = nullptr;
		Connection.OnChannelOpened = nullptr;
		Connection.GetControlChannel()->OnReceive = nullptr;
	}
}

// Returns a snapshot of shared references, so the tick loops can close connections, and hooks can
// run, without disturbing an iteration over Peers.
TArray<TSharedRef<FPacketConnection>> FNetServer::GetConnections() const
{
	TArray<TSharedRef<FPacketConnection>> Result;
	for (const auto& Pair : Peers)
	{
		Result.Add(Pair.Value.Connection.ToSharedRef());
	}
	return Result;
}

EServerLoginState FNetServer::GetLoginState(const FPacketConnection& Connection) const
{
	const FPeer* Peer = Peers.Find(Connection.GetRemoteAddress());
	// The pointer comparison matters when an address has reconnected: the replaced connection must
	// not be given its successor's state.
	return Peer && Peer->Connection.Get() == &Connection ? Peer->State : EServerLoginState::AwaitingHello;
}

void FNetServer::TickReceive(double Now)
{
	ReceivePackets(Now);
	for (const TSharedRef<FPacketConnection>& Connection : GetConnections())
	{
		Connection->SendQueued(Now);
	}
	RemoveClosedPeers();
}

void FNetServer::ReceivePackets(double Now)
{
	CurrentTime = Now;
	// The list is moved out before delivery, leaving the member empty for the next ReceiveUntil.
	// These datagrams arrived before what is still in the socket, so they go first to keep the
	// order.
	TArray<FKeptDatagram> Kept = std::move(KeptDatagrams);
	KeptDatagrams.Reset();
	for (const FKeptDatagram& Datagram : Kept)
	{
		ReceivedDatagram(Datagram.From, Datagram.Data, Now);
	}
	FNetAddress From;
	// What is left waits in the socket for the next tick, so a flood costs the frame a bounded time.
	const double ReadUntil = FPlatformTime::Seconds() + Settings.MaxReceiveSecondsPerTick;
	// The count is tested before Receive, so a datagram is not taken from the socket once the
	// budget is spent.
	for (int32 Read = 0; Read < Settings.MaxDatagramsPerTick && Transport.Receive(From, ReadBuffer, Now); ++Read)
	{
		ReceivedDatagram(From, ReadBuffer, Now);
		// The clock is read once per 256 datagrams to keep its cost down, so the time limit can be
		// overrun by up to that many.
		if (Read % 256 == 255 && FPlatformTime::Seconds() > ReadUntil)
		{
			break;
		}
	}
}

void FNetServer::ReceiveUntil(double Until)
{
	FNetAddress From;
	// Bounded in idle waits too, so a clock that does not move (a test's) cannot hold the loop.
	constexpr double WaitSeconds = 0.002;
	// Example: with 11 ms left, 0.011 / 0.002 truncates to 5, plus 2 gives at most 7 waits that
	// bring no data.
	const int32 MaxIdleWaits = static_cast<int32>(FMath::Max(Until - FPlatformTime::Seconds(), 0.0) / WaitSeconds) + 2;
	int32 IdleWaits = 0;
	for (double Now = FPlatformTime::Seconds(); Now < Until && IdleWaits < MaxIdleWaits; Now = FPlatformTime::Seconds())
	{
		Transport.WaitForData(FMath::Min(Until - Now, WaitSeconds));
		// The wait may have used up to 2 ms, so the time is read again before datagrams are
		// stamped and cookies are checked with it.
		Now = FPlatformTime::Seconds();
		CurrentTime = Now;
		int32 Read = 0;
		while (Read < Settings.MaxDatagramsPerTick && Transport.Receive(From, ReadBuffer, Now))
		{
			ReceivedBetweenFrames(From, Now);
			// The frame starts on time however much is waiting.
			if (++Read % 64 == 0 && FPlatformTime::Seconds() >= Until)
			{
				break;
			}
		}
		// Only a wait that brought nothing counts as idle, so steady traffic does not use up the
		// allowance.
		IdleWaits += Read == 0 ? 1 : 0;
	}
}

void FNetServer::ReceivedBetweenFrames(const FNetAddress& From, double Now)
{
	if (ReadBuffer.IsEmpty())
	{
		return;
	}
	// A request is answered or dropped now: it changes nothing but its address's budget.
	const uint8 Kind = ReadBuffer[0] & ~FPacketHeader::EncryptedFlag;
	if (Kind == static_cast<uint8>(EPacketKind::HandshakeRequest))
	{
		ReceivedHandshake(From, ReadBuffer, Now);
		return;
	}
	// What may change a connection waits for the frame: a proven response, and a connection's own traffic.
	bool bKeep = Peers.Contains(From);
	if (Kind == static_cast<uint8>(EPacketKind::HandshakeResponse))
	{
		HandshakePacket::FChallenge Challenge;
		// This overrides the known-address test above: a response needs a valid cookie even from a
		// connected address. It is checked again at delivery, with that frame's time.
		bKeep = HandshakePacket::ParseResponse(ReadBuffer.GetData(), ReadBuffer.Num(), Challenge) && Cookies.IsValid(From, Challenge, Now);
		HandshakesRejected += bKeep ? 0 : 1;
	}
	if (bKeep && KeptDatagrams.Num() < MaxKeptDatagrams)
	{
		// The data is copied because ReadBuffer is overwritten by the next Receive.
		KeptDatagrams.Add(FKeptDatagram{From, ReadBuffer});
	}
}

void FNetServer::Tick(double Now)
{
	ReceivePackets(Now);
	ForgetIdleLimits(Now);
	for (const TSharedRef<FPacketConnection>& Connection : GetConnections())
	{
		FPeer* Peer = Peers.Find(Connection->GetRemoteAddress());
		// With the defaults, a peer created at 100 s must say hello by 105 s. A plain hello at 103
		// s then gives it until 108 s to log in. Peers that wait for a key, or already hold a
		// slot, have only the overall limit, here 130 s.
		const bool bSilent = Peer && Peer->State == EServerLoginState::AwaitingHello && Now - Peer->CreatedTime > Settings.HelloTimeoutSeconds;
		// A plain hello that never logs in: nothing on the client's side is slow here.
		const bool bIdle = Peer && Peer->State == EServerLoginState::AwaitingLogin && !Peer->bHoldsSlot &&
						   Now - Peer->HelloTime > Settings.AwaitingLoginTimeoutSeconds;
		if (Peer && (bSilent || bIdle || (Peer->State != EServerLoginState::Joined && Now - Peer->CreatedTime > Settings.LoginTimeoutSeconds)))
		{
			Connection->Close(TEXT("Login timed out."), Now);
		}
		Connection->Tick(Now);
	}
	// Runs after the loop, so entries closed by a timeout or by a connection's own tick go
	// together.
	RemoveClosedPeers();
}

void FNetServer::Shutdown(const FString& Reason, double Now)
{
	CurrentTime = Now;
	for (const TSharedRef<FPacketConnection>& Connection : GetConnections())
	{
		Connection->Close(Reason, Now);
	}
	RemoveClosedPeers();
}

void FNetServer::ReceivedDatagram(const FNetAddress& From, const TArray<uint8>& Data, double Now)
{
	// The empty test must come first, because ReceivedHandshake reads Data[0] unchecked.
	if (Data.IsEmpty() || ReceivedHandshake(From, Data, Now))
	{
		return;
	}
	// Connected traffic from an address without a connection is ignored: no state, no reply.
	if (FPeer* Peer = Peers.Find(From))
	{
		// Holds a reference of its own, so the connection outlives the call even if a handler
		// further down drops its entry from Peers.
		const TSharedPtr<FPacketConnection> Connection = Peer->Connection;
		Connection->ReceivedRawPacket(Data.GetData(), Data.Num(), Now);
	}
}

bool FNetServer::ReceivedHandshake(const FNetAddress& From, const TArray<uint8>& Data, double Now)
{
	// The encrypted flag shares this byte with the packet kind, so it is masked off before
	// comparing.
	const uint8 Kind = Data[0] & ~FPacketHeader::EncryptedFlag;
	if (Kind == static_cast<uint8>(EPacketKind::HandshakeRequest))
	{
		uint64 Nonce = 0;
		// Parsing comes first, so a malformed request is rejected without spending the address's
		// budget.
		if (HandshakePacket::ParseRequest(Data.GetData(), Data.Num(), Nonce) && TakeFromBucket(HandshakeBuckets, From.Ip, Settings.HandshakeBurstPerAddress, Settings.HandshakesPerSecondPerAddress, Now))
		{
			// The challenge is made from the address, the nonce and the time; no peer entry exists
			// until a response brings it back valid.
			const TArray<uint8> Reply = HandshakePacket::MakeChallenge(Cookies.MakeChallenge(From, Nonce, Now));
			Transport.Send(From, Reply.GetData(), Reply.Num(), Now);
		}
		else
		{
			++HandshakesRejected;
		}
		return true;
	}
	if (Kind == static_cast<uint8>(EPacketKind::HandshakeResponse))
	{
		HandshakePacket::FChallenge Challenge;
		if (HandshakePacket::ParseResponse(Data.GetData(), Data.Num(), Challenge) && Cookies.IsValid(From, Challenge, Now))
		{
			ReceivedHandshakeResponse(From, Challenge, Now);
		}
		else
		{
			++HandshakesRejected;
		}
		// True even for a rejected response, so the caller does not pass it on as connection
		// traffic.
		return true;
	}
	return false;
}

// Three cases meet here. An unknown address gets a new peer, a known one with the same nonce just
// gets its acknowledgement again, and a known one with another nonce is closed, removed and then
// treated as unknown.
void FNetServer::ReceivedHandshakeResponse(const FNetAddress& From, const HandshakePacket::FChallenge& Challenge, double Now)
{
	if (FPeer* Existing = Peers.Find(From))
	{
		if (Existing->ClientNonce != Challenge.ClientNonce)
		{
			// The same address started over (a restarted client): the old connection is gone on its side.
			Existing->Connection->Close(TEXT("Replaced by a new connection from the same address."), Now);
			// The old entry must go before the Contains test below, or the restarted client would
			// be acknowledged without getting a new connection. Existing is dangling from here on.
			RemoveClosedPeers();
		}
	}
	if (!Peers.Contains(From))
	{
		if (!HasPendingRoom(From.Ip))
		{
			// Say nothing: the client's own connect timeout reports it, and a full server sends no traffic.
			++HandshakesRejected;
			return;
		}
		FPeer Peer;
		Peer.Connection = MakeShared<FPacketConnection>(Transport, From, true, Settings.Connection, Now);
		Peer.ClientNonce = Challenge.ClientNonce;
		Peer.CreatedTime = Now;
		FPacketConnection& Connection = *Peer.Connection;
		// The hooks capture the address rather than a pointer to the peer, since map entries can
		// move or be replaced; each lookup finds the current one. Unreliable payloads on the
		// control channel are ignored.
		Connection.GetControlChannel()->OnReceive = [this, From](FNetChannel&, const TArray<uint8>& Payload, bool bReliable) {
			if (bReliable)
			{
				ReceivedControl(From, Payload);
			}
		};
		Connection.ChannelFactory = [this, From](FPacketConnection& Owner, uint32 Index, FName ChName) -> std::unique_ptr<FNetChannel> {
			const FPeer* Known = Peers.Find(From);
			// This relies on the order of EServerLoginState: the values before LoggedIn are the
			// ones that may not open game channels, so a new state must be placed with that in
			// mind.
			if (!Known || Known->State < EServerLoginState::LoggedIn)
			{
				return nullptr;
			}
			return ChannelFactory ? ChannelFactory(Owner, Index, ChName) : std::make_unique<FNetChannel>(Owner, Index, ChName, false);
		};
		// The server's hook is read when a channel opens, so the game may set or change it after
		// the connection was accepted.
		Connection.OnChannelOpened = [this](FNetChannel& Channel) {
			if (OnChannelOpened)
			{
				OnChannelOpened(Channel);
			}
		};
		Connection.OnClosed = [this, From](FPacketConnection& Closed, const FString& Reason, bool) {
			// The entry is still in Peers while a close is reported, because removal comes later;
			// its state tells whether the player had joined.
			const FPeer* Known = Peers.Find(From);
			const bool bWasJoined = Known && Known->State == EServerLoginState::Joined;
			if (OnConnectionClosed)
			{
				OnConnectionClosed(Closed, Reason, bWasJoined);
			}
		};
		const bool bLogged = ShouldLogConnection(From.Ip, From, Now);
		Connection.SetLogsClose(bLogged);
		Peers.Add(From, std::move(Peer));
		if (bLogged)
		{
			UE_LOG(LogNet, Log, TEXT("Connection from %s accepted."), *From.ToString());
		}
	}
	// Also answers a repeated response whose acknowledgement was lost.
	const TArray<uint8> Ack = HandshakePacket::MakeAck(Challenge.ClientNonce);
	Transport.Send(From, Ack.GetData(), Ack.Num(), Now);
}

void FNetServer::SendControl(FPeer& Peer, const FNetControlMessage& Message)
{
	Peer.Connection->GetControlChannel()->SendBunch(Message.ToPayload(), true);
}

void FNetServer::Refuse(FPeer& Peer, ENetControlMessage Type, const FString& Message)
{
	FNetControlMessage Refusal(Type);
	Refusal.Message = Message;
	const TSharedPtr<FPacketConnection> Connection = Peer.Connection;
	SendControl(Peer, Refusal);
	// Ticked while the connection is still open, so the queued refusal can go out before the
	// close.
	Connection->Tick(CurrentTime);
	if (ShouldLogConnection(Connection->GetRemoteAddress().Ip, Connection->GetRemoteAddress(), CurrentTime))
	{
		UE_LOG(LogNet, Log, TEXT("Refused %s: %s"), *Connection->GetRemoteAddress().ToString(), *Message);
	}
	Connection->Close(Message, CurrentTime);
}

void FNetServer::ReceivedControl(const FNetAddress& Address, const TArray<uint8>& Payload)
{
	FPeer* Peer = Peers.Find(Address);
	// A peer refused earlier in the same tick is still in Peers, so further payloads from it are
	// dropped here.
	if (!Peer || !Peer->Connection->IsOpen())
	{
		return;
	}
	FNetControlMessage Message;
	if (!FNetControlMessage::FromPayload(Payload, Message))
	{
		Peer->Connection->Close(TEXT("Malformed control message."), CurrentTime);
		return;
	}
	// Each message fits one state. A second Hello, a Login while the key is pending, or a server
	// message such as Welcome sent by a client therefore closes the connection.
	const bool bExpected = (Message.Type == ENetControlMessage::Hello && Peer->State == EServerLoginState::AwaitingHello) ||
						   (Message.Type == ENetControlMessage::Login && Peer->State == EServerLoginState::AwaitingLogin) ||
						   (Message.Type == ENetControlMessage::Join && Peer->State == EServerLoginState::LoggedIn);
	if (!bExpected)
	{
		Peer->Connection->Close(TEXT("Unexpected control message."), CurrentTime);
		return;
	}
	switch (Message.Type)
	{
	case ENetControlMessage::Hello:
		ReceivedHello(*Peer, Message);
		break;
	case ENetControlMessage::Login:
		ReceivedLogin(*Peer, Message);
		break;
	// The check above leaves only Hello, Login and Join, so this is Join.
	default:
		ReceivedJoin(*Peer);
		break;
	}
}

void FNetServer::ReceivedHello(FPeer& Peer, const FNetControlMessage& Message)
{
	const FString LocalProject = FNetworkVersion::GetProjectVersion();
	const uint32 LocalProtocol = FNetworkVersion::GetGameNetworkProtocolVersion();
	if (!FNetworkVersion::IsNetworkCompatible(LocalProtocol, Message.ProtocolVersion) ||
		!Message.ProjectVersion.Equals(LocalProject, ESearchCase::CaseSensitive))
	{
		Refuse(Peer, ENetControlMessage::Upgrade,
			FString::Printf(TEXT("The server is running a different release of the game (%s, protocol %u) than this client (%s, protocol %u). Update the game and try again."),
				*LocalProject, LocalProtocol, *Message.ProjectVersion, Message.ProtocolVersion));
		return;
	}
	// This only looks for a free slot, to turn clients away early. The slot is taken by
	// TakePlayerSlot later in the login, which checks again.
	if (!HasPlayerSlot())
	{
		Refuse(Peer, ENetControlMessage::Failure, TEXT("The server is full."));
		return;
	}
	// Asked while this peer is still in AwaitingHello, so it does not count itself: with a limit
	// of 4, three waiting peers let it in and four refuse it.
	const FString LoginRoomRefusal = GetLoginRoomRefusal(Peer.Connection->GetRemoteAddress().Ip);
	if (!LoginRoomRefusal.IsEmpty())
	{
		Refuse(Peer, ENetControlMessage::Failure, LoginRoomRefusal);
		return;
	}
	// Starts the shorter timeout that Tick applies to a plain hello without a login.
	Peer.HelloTime = CurrentTime;
	if (Message.EncryptionToken.IsEmpty())
	{
		if (Settings.bRequireEncryption)
		{
			Refuse(Peer, ENetControlMessage::Failure, TEXT("This server only accepts encrypted connections."));
			return;
		}
		Peer.State = EServerLoginState::AwaitingLogin;
		SendControl(Peer, FNetControlMessage(ENetControlMessage::Challenge));
		return;
	}
	if (!OnEncryptionToken)
	{
		Refuse(Peer, ENetControlMessage::Failure, TEXT("This server does not accept encrypted connections."));
		return;
	}
	// A spent or forged token replayed from many addresses costs the account service one request, not one each.
	if (const FString* Refusal = FindRefusedToken(Message.EncryptionToken, CurrentTime))
	{
		Refuse(Peer, ENetControlMessage::Failure, *Refusal);
		return;
	}
	// Placed after the remembered refusals, so a token already known as refused does not use up
	// the address's budget. With the defaults, 8 attempts may come at once, then one every 2
	// seconds.
	if (!TakeFromBucket(RedemptionBuckets, Peer.Connection->GetRemoteAddress().Ip, Settings.RedemptionBurstPerAddress,
			Settings.RedemptionsPerSecondPerAddress, CurrentTime))
	{
		Refuse(Peer, ENetControlMessage::Failure, TEXT("Too many join attempts from this address. Try again shortly."));
		return;
	}
	// State and token must be set before the hook runs: it may answer at once, and
	// ReceivedKeyResponse ignores an answer unless the peer is in AwaitingKey.
	Peer.State = EServerLoginState::AwaitingKey;
	Peer.EncryptionToken = Message.EncryptionToken;
	const FNetAddress Address = Peer.Connection->GetRemoteAddress();
	// A weak pointer lets a slow key lookup outlast the connection without keeping it alive, and
	// lets the answer be told apart from one for a newer connection at the same address.
	const TWeakPtr<FPacketConnection> Weak(Peer.Connection);
	FOnEncryptionKeyResponse Respond;
	Respond.BindLambda([this, Address, Weak](const FEncryptionKeyResponse& Response) { ReceivedKeyResponse(Address, Weak, Response); });
	const TSharedPtr<FPacketConnection> Connection = Peer.Connection;
	OnEncryptionToken(*Connection, Message.EncryptionToken, Respond);
}

void FNetServer::ReceivedKeyResponse(const FNetAddress& Address, const TWeakPtr<FPacketConnection>& Expected, const FEncryptionKeyResponse& Response)
{
	const TSharedPtr<FPacketConnection> Connection = Expected.Pin();
	FPeer* Peer = Peers.Find(Address);
	// A late answer for a connection that is gone (or was replaced) changes nothing.
	if (!Connection || !Peer || Peer->Connection != Connection || !Connection->IsOpen() || Peer->State != EServerLoginState::AwaitingKey)
	{
		return;
	}
	// A key of the wrong length is handled as a refusal even when the response says success.
	if (Response.Response != EEncryptionResponse::Success || Response.EncryptionData.Key.Num() != FAesGcm256::KeyBytes)
	{
		const FString Message = Response.ErrorMsg.IsEmpty() ? FString(TEXT("The connection could not be secured.")) : Response.ErrorMsg;
		// Stored before the refusal closes the peer, so the same token gets this text again
		// without another lookup until the entry expires.
		RememberRefusedToken(Peer->EncryptionToken, Message, CurrentTime);
		Refuse(*Peer, ENetControlMessage::Failure, Message);
		return;
	}
	// Other peers may have filled the server during the lookup. TakePlayerSlot sends the refusal
	// itself, so returning is enough.
	if (!TakePlayerSlot(*Peer))
	{
		return;
	}
	// The acknowledgement is queued before the key, so it is the one message that still goes in clear.
	SendControl(*Peer, FNetControlMessage(ENetControlMessage::EncryptionAck));
	Connection->SetEncryptionKey(Response.EncryptionData.Key, false);
	Peer->State = EServerLoginState::AwaitingLogin;
	SendControl(*Peer, FNetControlMessage(ENetControlMessage::Challenge));
}

void FNetServer::ReceivedLogin(FPeer& Peer, const FNetControlMessage& Message)
{
	// Only the options of the URL are used; the map in the welcome comes from the server's
	// settings.
	const FURL URL(Message.RequestURL);
	Peer.Options = URL.OptionsString();
	Peer.UniqueId = Message.UniqueId;
	FString ErrorMessage;
	if (OnPreLogin)
	{
		OnPreLogin(Peer.Options, Peer.Connection->GetRemoteAddress().ToIpString(), Peer.UniqueId, ErrorMessage);
	}
	if (!ErrorMessage.IsEmpty())
	{
		Refuse(Peer, ENetControlMessage::Failure, ErrorMessage);
		return;
	}
	// An encrypted peer took its slot when its key arrived. A plain one takes it here, after
	// OnPreLogin had its say, so a rejected login does not occupy a slot.
	if (!Peer.bHoldsSlot && !TakePlayerSlot(Peer))
	{
		return;
	}
	// From this state on, the connection's ChannelFactory lets game channels open.
	Peer.State = EServerLoginState::LoggedIn;
	FNetControlMessage Welcome(ENetControlMessage::Welcome);
	Welcome.Map = Settings.Map;
	Welcome.GameMode = Settings.GameMode;
	SendControl(Peer, Welcome);
}

void FNetServer::ReceivedJoin(FPeer& Peer)
{
	FString ErrorMessage;
	// OnJoin is game code that may close connections or change Peers, so what is needed is copied
	// first and the Peer reference is not used after the call.
	const TSharedPtr<FPacketConnection> Connection = Peer.Connection;
	const FNetAddress Address = Connection->GetRemoteAddress();
	const FString Options = Peer.Options;
	const FString UniqueId = Peer.UniqueId;
	// Set before the hook, so GetLoginState already reports Joined inside OnJoin and a close
	// during it is reported as that of a joined player.
	Peer.State = EServerLoginState::Joined;
	if (OnJoin)
	{
		OnJoin(*Connection, Options, UniqueId, ErrorMessage);
	}
	// Looked up again and compared by connection, so an error does not hit a peer that has since
	// taken over the address.
	FPeer* Current = Peers.Find(Address);
	if (!ErrorMessage.IsEmpty() && Current && Current->Connection == Connection)
	{
		// Refused players never joined, so their close is not a logout.
		Current->State = EServerLoginState::LoggedIn;
		Refuse(*Current, ENetControlMessage::Failure, ErrorMessage);
	}
}

// The one place that erases from Peers. Refuse leaves the entry alone, so the FPeer references
// held by its callers stay usable. Addresses are collected first because removing while iterating
// would upset the loop.
void FNetServer::RemoveClosedPeers()
{
	TArray<FNetAddress> Closed;
	for (const auto& Pair : Peers)
	{
		if (!Pair.Value.Connection->IsOpen())
		{
			Closed.Add(Pair.Key);
		}
	}
	for (const FNetAddress& Address : Closed)
	{
		Peers.Remove(Address);
	}
}

bool FNetServer::TakeFromBucket(FBuckets& Buckets, uint32 Ip, double Burst, double PerSecond, double Now)
{
	FRateBucket* Bucket = Buckets.Find(Ip);
	if (!Bucket)
	{
		Bucket = &Buckets.Add(Ip, FRateBucket{Burst, Now});
	}
	// Example with a burst of 8 and 0.5 per second: an empty bucket holds 1.5 after 3 seconds, so
	// one request passes and 0.5 remains. A refused request takes nothing, so the fraction keeps
	// growing.
	Bucket->Tokens = FMath::Min(Burst, Bucket->Tokens + (Now - Bucket->LastTime) * PerSecond);
	Bucket->LastTime = Now;
	if (Bucket->Tokens < 1.0)
	{
		return false;
	}
	Bucket->Tokens -= 1.0;
	return true;
}

void FNetServer::ForgetFullBuckets(FBuckets& Buckets, double Burst, double PerSecond, double Now)
{
	// The time to fill from empty, for example 8 / 0.5 = 16 s. The floor avoids dividing by zero
	// when the rate is 0.
	const double RefillSeconds = Burst / FMath::Max(PerSecond, 1e-6);
	TArray<uint32> Full;
	for (const auto& Pair : Buckets)
	{
		// A bucket untouched for that long is full whatever it held, and a new one starts full, so
		// forgetting it changes no decision.
		if (Now - Pair.Value.LastTime >= RefillSeconds)
		{
			Full.Add(Pair.Key);
		}
	}
	for (uint32 Ip : Full)
	{
		Buckets.Remove(Ip);
	}
}

bool FNetServer::HasPendingRoom(uint32 Ip) const
{
	int32 Pending = 0;
	int32 PendingFromIp = 0;
	for (const auto& Pair : Peers)
	{
		if (Pair.Value.State == EServerLoginState::AwaitingHello)
		{
			++Pending;
			PendingFromIp += Pair.Key.Ip == Ip ? 1 : 0;
		}
	}
	// The newcomer is not in Peers yet, hence the strict comparisons: a limit of 4 admits the
	// fourth and refuses the fifth.
	return Pending < Settings.MaxPendingConnections && PendingFromIp < Settings.MaxPendingPerAddress;
}

// Counts slots held rather than connections. A closed peer's slot becomes free when
// RemoveClosedPeers erases its entry.
bool FNetServer::HasPlayerSlot() const
{
	int32 Players = 0;
	for (const auto& Pair : Peers)
	{
		Players += Pair.Value.bHoldsSlot ? 1 : 0;
	}
	return Players < Settings.MaxConnections;
}

bool FNetServer::IsAwaitingLogin(const FPeer& Peer)
{
	// A peer waiting for its key, or a plain one that has not logged in. Once a slot is held it
	// counts against MaxConnections instead.
	return Peer.State == EServerLoginState::AwaitingKey || (Peer.State == EServerLoginState::AwaitingLogin && !Peer.bHoldsSlot);
}

FString FNetServer::GetLoginRoomRefusal(uint32 Ip) const
{
	int32 Waiting = 0;
	int32 WaitingFromIp = 0;
	for (const auto& Pair : Peers)
	{
		if (IsAwaitingLogin(Pair.Value))
		{
			++Waiting;
			WaitingFromIp += Pair.Key.Ip == Ip ? 1 : 0;
		}
	}
	// Tested before the total, so an address at its own limit is told so even when the server is
	// busy as well.
	if (WaitingFromIp >= Settings.MaxAwaitingLoginPerAddress)
	{
		return TEXT("Too many logins from this address are under way. Try again shortly.");
	}
	if (Waiting >= Settings.MaxAwaitingLoginConnections)
	{
		return TEXT("The server is busy with other logins. Try again shortly.");
	}
	return FString();
}

bool FNetServer::TakePlayerSlot(FPeer& Peer)
{
	if (!HasPlayerSlot())
	{
		Refuse(Peer, ENetControlMessage::Failure, TEXT("The server is full."));
		return false;
	}
	Peer.bHoldsSlot = true;
	return true;
}

bool FNetServer::ShouldLogConnection(uint32 Ip, const FNetAddress& Address, double Now)
{
	// A new address gets a window starting at 0, which normally counts as ended and is restarted
	// at Now below.
	FLogWindow& Window = LogWindows.FindOrAdd(Ip);
	if (Now - Window.StartTime >= Settings.LogWindowSeconds)
	{
		if (Window.Dropped > 0 && TakeLogLine(Now))
		{
			UE_LOG(LogNet, Log, TEXT("%d connection log lines from %s were dropped in the last %.0f s."), Window.Dropped,
				*Address.ToIpString(), Now - Window.StartTime);
		}
		Window = FLogWindow{Now, 0, 0};
	}
	if (Window.Lines < Settings.LogLinesPerWindow)
	{
		// With the defaults, 7 lines wanted within 10 s use 4 here and count 3 as dropped. The
		// address's share is spent even if the limit for all addresses then refuses the line.
		++Window.Lines;
		return TakeLogLine(Now);
	}
	++Window.Dropped;
	return false;
}

bool FNetServer::TakeLogLine(double Now)
{
	// Rolled first, so a window that has ended cannot refuse a line that belongs to the next one.
	RollLogWindow(Now);
	if (AllLogWindow.Lines < Settings.AllLogLinesPerWindow)
	{
		++AllLogWindow.Lines;
		return true;
	}
	++AllLogWindow.Dropped;
	return false;
}

// Also run by the once-a-second sweep, so the summary appears even when no further line is asked
// for. The summary does not count against the new window.
void FNetServer::RollLogWindow(double Now)
{
	if (Now - AllLogWindow.StartTime < Settings.LogWindowSeconds)
	{
		return;
	}
	if (AllLogWindow.Dropped > 0)
	{
		UE_LOG(LogNet, Log, TEXT("%d connection log lines from all addresses were dropped in the last %.0f s."), AllLogWindow.Dropped,
			Now - AllLogWindow.StartTime);
	}
	AllLogWindow = FLogWindow{Now, 0, 0};
}

const FString* FNetServer::FindRefusedToken(const FString& Token, double Now) const
{
	const FRefusedToken* Refused = RefusedTokens.Find(Token);
	// The age is tested here because an expired entry stays until the next sweep. The pointer
	// leads into RefusedTokens, so use it before that table changes.
	return Refused && Now - Refused->Time < Settings.RefusedTokenSeconds ? &Refused->Message : nullptr;
}

void FNetServer::RememberRefusedToken(const FString& Token, const FString& Message, double Now)
{
	if (!Token.IsEmpty())
	{
		RefusedTokens.Add(Token, FRefusedToken{Now, Message});
	}
}

void FNetServer::ForgetIdleLimits(double Now)
{
	// Once a second: the tables hold only what still limits someone.
	if (Now - LastLimitSweep < 1.0)
	{
		return;
	}
	LastLimitSweep = Now;
	RollLogWindow(Now);
	ForgetFullBuckets(HandshakeBuckets, Settings.HandshakeBurstPerAddress, Settings.HandshakesPerSecondPerAddress, Now);
	ForgetFullBuckets(RedemptionBuckets, Settings.RedemptionBurstPerAddress, Settings.RedemptionsPerSecondPerAddress, Now);
	TArray<uint32> Idle;
	for (const auto& Pair : LogWindows)
	{
		// A window with dropped lines is kept, so ShouldLogConnection can still report the count
		// when the address next wants a line.
		if (Pair.Value.Dropped == 0 && Now - Pair.Value.StartTime >= Settings.LogWindowSeconds)
		{
			Idle.Add(Pair.Key);
		}
	}
	for (uint32 Ip : Idle)
	{
		LogWindows.Remove(Ip);
	}
	TArray<FString> Expired;
	for (const auto& Pair : RefusedTokens)
	{
		// The exact opposite of the test in FindRefusedToken, so an entry is erased only once
		// lookups already ignore it.
		if (Now - Pair.Value.Time >= Settings.RefusedTokenSeconds)
		{
			Expired.Add(Pair.Key);
		}
	}
	for (const FString& Token : Expired)
	{
		RefusedTokens.Remove(Token);
	}
}
