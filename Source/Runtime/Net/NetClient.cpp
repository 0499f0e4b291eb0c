/*
 * Takes a client through handshake, login and join, one state at a time. Connect sends the
 * request, Tick repeats the pending handshake datagram and enforces the time limit, and both tick
 * calls feed the server's datagrams to ReceivedDatagram. Once the server answers the response,
 * StartConnection creates the packet connection and routes its control payloads to
 * ReceivedControl, which moves the state on. Failures, disconnects and connection closes end in
 * Finish. An instance serves one attempt, since nothing returns it to Idle.
 */
#include "Net/NetClient.h"

#include "Core/NetworkVersion.h"
#include "Net/HandshakePacket.h"
#include "Net/NetLog.h"
#include "Net/PacketHeader.h"

#include <openssl/rand.h>

FNetClient::FNetClient(INetTransport& InTransport, const FNetClientSettings& InSettings) : Transport(InTransport), Settings(InSettings)
{
}

// The connection is shared and may outlive the client, so the hooks that capture this client are
// cut here.
FNetClient::~FNetClient()
{
	*bAlive = false;
	if (Connection)
	{
		Connection->OnClosed = nullptr;
		Connection->ChannelFactory = nullptr;
		Connection->OnChannelOpened = nullptr;
		Connection->GetControlChannel()->OnReceive = nullptr;
	}
}

bool FNetClient::Connect(const FURL& URL, double Now)
{
	FNetAddress Address;
	if (State != EClientConnectionState::Idle || !URL.Valid || URL.Host.IsEmpty() ||
		!FNetAddress::Parse(URL.GetHostPortString(), Address) || !Address.IsValid())
	{
		return false;
	}
	TravelURL = URL;
	ServerAddress = Address;
	EncryptionToken = URL.GetOption(TEXT("EncryptionToken="), TEXT(""));
	// The nonce ties replies to this attempt: a challenge or acknowledgement with another value is
	// ignored. The state changes only after it is drawn, so a failure here leaves the client Idle.
	if (RAND_bytes(reinterpret_cast<uint8*>(&ClientNonce), sizeof(ClientNonce)) != 1)
	{
		return false;
	}
	State = EClientConnectionState::Requesting;
	StartTime = Now;
	CurrentTime = Now;
	PendingHandshake = HandshakePacket::MakeRequest(ClientNonce);
	LastHandshakeSend = Now;
	Transport.Send(ServerAddress, PendingHandshake.GetData(), PendingHandshake.Num(), Now);
	return true;
}

void FNetClient::TickReceive(double Now)
{
	ReceivePackets(Now);
	if (Connection && (State != EClientConnectionState::Idle && State != EClientConnectionState::Closed))
	{
		// The local reference keeps the connection alive until the call returns, whatever the
		// hooks that run inside it do.
		const TSharedPtr<FPacketConnection> Current = Connection;
		Current->SendQueued(Now);
	}
}

void FNetClient::ReceivePackets(double Now)
{
	CurrentTime = Now;
	FNetAddress From;
	TArray<uint8> Data;
	// The state is tested before each read, because handling a datagram can end the attempt; later
	// ones then stay unread.
	while (State != EClientConnectionState::Idle && State != EClientConnectionState::Closed && Transport.Receive(From, Data, Now))
	{
		if (From == ServerAddress)
		{
			ReceivedDatagram(From, Data, Now);
		}
	}
}

void FNetClient::Tick(double Now)
{
	ReceivePackets(Now);
	if (State == EClientConnectionState::Requesting || State == EClientConnectionState::Responding)
	{
		// StartTime is set only in Connect, so request and response share one limit: with 10
		// seconds, a challenge after 8 leaves 2 for the rest.
		if (Now - StartTime > Settings.ConnectTimeoutSeconds)
		{
			Fail(FString::Printf(TEXT("Could not reach the server at %s."), *ServerAddress.ToString()));
			return;
		}
		if (Now - LastHandshakeSend >= Settings.HandshakeResendSeconds)
		{
			LastHandshakeSend = Now;
			Transport.Send(ServerAddress, PendingHandshake.GetData(), PendingHandshake.Num(), Now);
		}
		return;
	}
	if (Connection)
	{
		const TSharedPtr<FPacketConnection> Current = Connection;
		Current->Tick(Now);
	}
}

void FNetClient::ReceivedDatagram(const FNetAddress& From, const TArray<uint8>& Data, double Now)
{
	if (Data.IsEmpty())
	{
		return;
	}
	// The encrypted flag shares this byte with the packet kind and is masked off, so encrypted and
	// clear packets compare alike.
	const uint8 Kind = Data[0] & ~FPacketHeader::EncryptedFlag;
	if (State == EClientConnectionState::Requesting && Kind == static_cast<uint8>(EPacketKind::HandshakeChallenge))
	{
		HandshakePacket::FChallenge Challenge;
		if (HandshakePacket::ParseChallenge(Data.GetData(), Data.Num(), Challenge) && Challenge.ClientNonce == ClientNonce)
		{
			State = EClientConnectionState::Responding;
			PendingHandshake = HandshakePacket::MakeResponse(Challenge);
			LastHandshakeSend = Now;
			Transport.Send(ServerAddress, PendingHandshake.GetData(), PendingHandshake.Num(), Now);
		}
		return;
	}
	if (State == EClientConnectionState::Responding)
	{
		uint64 Nonce = 0;
		if (Kind == static_cast<uint8>(EPacketKind::HandshakeAck))
		{
			if (HandshakePacket::ParseAck(Data.GetData(), Data.Num(), Nonce) && Nonce == ClientNonce)
			{
				StartConnection(Now);
			}
			return;
		}
		// The server's first packet also proves the connection exists when its acknowledgement was lost.
		if (Kind == static_cast<uint8>(EPacketKind::Data))
		{
			// No return here: the packet that proved the connection also carries data, so it goes
			// on to the new connection below.
			StartConnection(Now);
		}
	}
	if (Connection && (Kind == static_cast<uint8>(EPacketKind::Data) || Kind == static_cast<uint8>(EPacketKind::Close)))
	{
		const TSharedPtr<FPacketConnection> Current = Connection;
		Current->ReceivedRawPacket(Data.GetData(), Data.Num(), Now);
	}
}

// Called only while Responding, a state it leaves at once, so it runs once per client. The hooks
// are set before Hello is queued and before ReceivedDatagram hands over a packet, so no control
// message arrives unheard.
void FNetClient::StartConnection(double Now)
{
	State = EClientConnectionState::LoggingIn;
	PendingHandshake.Reset();
	Connection = MakeShared<FPacketConnection>(Transport, ServerAddress, false, Settings.Connection, Now);
	Connection->GetControlChannel()->OnReceive = [this](FNetChannel&, const TArray<uint8>& Payload, bool bReliable) {
		// Control messages count only when sent reliably; other payloads on this channel are
		// ignored.
		if (bReliable)
		{
			ReceivedControl(Payload);
		}
	};
	Connection->ChannelFactory = [this](FPacketConnection& Owner, uint32 Index, FName ChName) -> std::unique_ptr<FNetChannel> {
		// Until the welcome is handled, a channel opened by the server gets null. After that the
		// game's factory decides, or a plain channel is made if none is set. The factory is looked
		// up on each call, so it may be set after connecting.
		if (State != EClientConnectionState::Welcomed && State != EClientConnectionState::Joined)
		{
			return nullptr;
		}
		return ChannelFactory ? ChannelFactory(Owner, Index, ChName) : std::make_unique<FNetChannel>(Owner, Index, ChName, false);
	};
	Connection->OnChannelOpened = [this](FNetChannel& Channel) {
		if (OnChannelOpened)
		{
			OnChannelOpened(Channel);
		}
	};
	Connection->OnClosed = [this](FPacketConnection&, const FString& Reason, bool) { Finish(Reason); };

	FNetControlMessage Hello(ENetControlMessage::Hello);
	Hello.ProjectVersion = Settings.ProjectVersion.IsEmpty() ? FNetworkVersion::GetProjectVersion() : Settings.ProjectVersion;
	Hello.ProtocolVersion = Settings.ProtocolVersion != 0 ? Settings.ProtocolVersion : FNetworkVersion::GetGameNetworkProtocolVersion();
	Hello.CompatibleProtocolVersion = FNetworkVersion::GetGameCompatibleNetworkProtocolVersion();
	Hello.EncryptionToken = EncryptionToken;
	SendControl(Hello);
	UE_LOG(LogNet, Log, TEXT("Connected to %s; logging in."), *ServerAddress.ToString());
}

void FNetClient::SendControl(const FNetControlMessage& Message)
{
	if (Connection)
	{
		Connection->GetControlChannel()->SendBunch(Message.ToPayload(), true);
	}
}

void FNetClient::ReceivedControl(const TArray<uint8>& Payload)
{
	FNetControlMessage Message;
	if (!FNetControlMessage::FromPayload(Payload, Message))
	{
		Fail(TEXT("The server sent a malformed control message."));
		return;
	}
	const bool bLoggingIn = State == EClientConnectionState::LoggingIn;
	// A handled case returns, while a break means the message does not fit the state and leads to
	// the Fail at the end. A second Welcome goes that way, since the state is no longer LoggingIn.
	switch (Message.Type)
	{
	case ENetControlMessage::Upgrade:
	case ENetControlMessage::Failure:
		Fail(Message.Message.IsEmpty() ? FString(TEXT("The server refused the connection.")) : Message.Message);
		return;
	case ENetControlMessage::EncryptionAck:
		// Accepted only if this client sent a token and has neither a key nor a pending request
		// for one.
		if (bLoggingIn && !EncryptionToken.IsEmpty() && !Connection->HasEncryptionKey() && !bAwaitingKey)
		{
			ReceivedEncryptionAck();
			return;
		}
		break;
	case ENetControlMessage::Challenge:
		if (bLoggingIn)
		{
			// A join that asked for encryption never logs in over a connection that did not get it.
			if (!EncryptionToken.IsEmpty() && !Connection->HasEncryptionKey())
			{
				Fail(TEXT("The server did not secure the connection."));
				return;
			}
			FNetControlMessage Login(ENetControlMessage::Login);
			Login.RequestURL = TravelURL.ToString();
			Login.UniqueId = Settings.UniqueId;
			SendControl(Login);
			return;
		}
		break;
	case ENetControlMessage::Welcome:
		if (bLoggingIn)
		{
			State = EClientConnectionState::Welcomed;
			if (OnWelcome)
			{
				OnWelcome(Message.Map, Message.GameMode);
			}
			// OnWelcome may itself have joined or disconnected, so the state is read again before
			// the automatic join.
			if (Settings.bAutoJoin && State == EClientConnectionState::Welcomed)
			{
				SendJoin();
			}
			return;
		}
		break;
	default:
		break;
	}
	Fail(TEXT("The server sent an unexpected control message."));
}

void FNetClient::ReceivedEncryptionAck()
{
	if (!OnEncryptionAck)
	{
		Fail(TEXT("No connection key is available for this server."));
		return;
	}
	// Set before the game is asked, because it may answer inside the call, and ReceivedKeyResponse
	// ignores an answer while this is false.
	bAwaitingKey = true;
	const TSharedRef<bool> Alive = bAlive;
	const TWeakPtr<FPacketConnection> Weak(Connection);
	FOnEncryptionKeyResponse Respond;
	Respond.BindLambda([this, Alive, Weak](const FEncryptionKeyResponse& Response) {
		// The answer may come much later, and counts only while the client exists and still holds
		// the connection it was requested for. Alive must be tested first, since Connection is a
		// member of the client.
		if (*Alive && Weak.Pin() && Weak.Pin() == Connection)
		{
			ReceivedKeyResponse(Response);
		}
	});
	OnEncryptionAck(Respond);
}

void FNetClient::ReceivedKeyResponse(const FEncryptionKeyResponse& Response)
{
	if (!bAwaitingKey || !Connection || !Connection->IsOpen())
	{
		return;
	}
	// Cleared before the answer is used, so a second one is ignored.
	bAwaitingKey = false;
	// A successful answer still fails the attempt if the connection does not take the key; without
	// an error text the general one is reported.
	if (Response.Response != EEncryptionResponse::Success || !Connection->SetEncryptionKey(Response.EncryptionData.Key, true))
	{
		Fail(Response.ErrorMsg.IsEmpty() ? FString(TEXT("The connection could not be secured.")) : Response.ErrorMsg);
	}
}

void FNetClient::SendJoin()
{
	if (State != EClientConnectionState::Welcomed)
	{
		return;
	}
	// Moving to Joined first means that an automatic join and a call from the game cannot both
	// send the message.
	State = EClientConnectionState::Joined;
	SendControl(FNetControlMessage(ENetControlMessage::Join));
}

// An open connection reaches Finish through its OnClosed hook; otherwise Finish is called
// directly. That also turns an Idle client Closed, after which Connect returns false.
void FNetClient::Disconnect(const FString& Reason, double Now)
{
	CurrentTime = Now;
	if (Connection && Connection->IsOpen())
	{
		Connection->Close(Reason, Now);
		return;
	}
	Finish(Reason);
}

// Control handlers and key answers have no time parameter, so the close uses CurrentTime, the time
// last passed in by the caller.
void FNetClient::Fail(const FString& Reason)
{
	if (Connection && Connection->IsOpen())
	{
		// Closing reports the reason through Finish.
		Connection->Close(Reason, CurrentTime);
		return;
	}
	Finish(Reason);
}

void FNetClient::Finish(const FString& Reason)
{
	// Several paths can report an end, and the first reason wins. State and reason are stored
	// before the callback, so its handler already sees Closed.
	if (bReportedClose)
	{
		return;
	}
	bReportedClose = true;
	State = EClientConnectionState::Closed;
	CloseReason = Reason;
	if (OnClosed)
	{
		OnClosed(Reason);
	}
}
