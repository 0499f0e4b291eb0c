#pragma once

#include "Net/EncryptionKeyResponse.h"
#include "Net/NetControlMessage.h"
#include "Net/PacketConnection.h"
#include "Net/URL.h"

struct FNetClientSettings
{
	FPacketConnectionSettings Connection;
	// Without an answer to the handshake for this long, the attempt fails.
	double ConnectTimeoutSeconds = 10.0;
	double HandshakeResendSeconds = 0.25;
	// The player's unique id, sent with the login.
	FString UniqueId;
	// Send the join as soon as the welcome arrives (otherwise the game calls SendJoin once its map is loaded).
	bool bAutoJoin = true;
	// The versions this client announces; empty or 0 take FNetworkVersion's (a build stands in for another one
	// only in tests).
	FString ProjectVersion;
	uint32 ProtocolVersion = 0;
};

enum class EClientConnectionState : uint8
{
	Idle,
	Requesting,
	Responding,
	// Connected, in the version check, key hand-over or login.
	LoggingIn,
	Welcomed,
	Joined,
	Closed,
};

// The joining side: connects to the address of a travel URL, proves its address in the stateless handshake, sends
// its versions and the URL's EncryptionToken option, takes its key from the game when the server accepts the
// token, logs in with the URL and its unique id, and joins after the welcome. OnClosed reports, once, why the
// attempt or the connection ended: the server's refusal text, its close reason, or a local reason.
class FNetClient
{
public:
	FNetClient(INetTransport& InTransport, const FNetClientSettings& InSettings);
	~FNetClient();
	FNetClient(const FNetClient&) = delete;
	FNetClient& operator=(const FNetClient&) = delete;

	// Starts connecting to URL's host and port; false (nothing started) when the URL has no usable address.
	bool Connect(const FURL& URL, double Now);
	// Reads the server's waiting datagrams and sends what they caused, but no packet of acknowledgements alone:
	// those leave with the frame's data at the next Tick.
	void TickReceive(double Now);
	// Reads, then runs the handshake's resends and timeouts and ticks the connection.
	void Tick(double Now);
	void Disconnect(const FString& Reason, double Now);
	// Tells the server the client is ready to play (after the welcome).
	void SendJoin();

	EClientConnectionState GetState() const { return State; }
	FPacketConnection* GetConnection() const { return Connection.Get(); }
	const FString& GetCloseReason() const { return CloseReason; }

	// The server accepted the encryption token: answer with the key (the game instance's
	// ReceivedNetworkEncryptionAck). Unset: the attempt fails.
	TFunction<void(const FOnEncryptionKeyResponse& Respond)> OnEncryptionAck;
	TFunction<void(const FString& Map, const FString& GameMode)> OnWelcome;
	TFunction<void(const FString& Reason)> OnClosed;
	// Game channels the server opens, as FPacketConnection's hooks of the same names.
	TFunction<std::unique_ptr<FNetChannel>(FPacketConnection& Connection, uint32 Index, FName ChName)> ChannelFactory;
	TFunction<void(FNetChannel& Channel)> OnChannelOpened;

private:
	void ReceivePackets(double Now);
	void ReceivedDatagram(const FNetAddress& From, const TArray<uint8>& Data, double Now);
	void StartConnection(double Now);
	void ReceivedControl(const TArray<uint8>& Payload);
	void ReceivedEncryptionAck();
	void ReceivedKeyResponse(const FEncryptionKeyResponse& Response);
	void SendControl(const FNetControlMessage& Message);
	void Fail(const FString& Reason);
	void Finish(const FString& Reason);

	INetTransport& Transport;
	FNetClientSettings Settings;
	EClientConnectionState State = EClientConnectionState::Idle;
	FURL TravelURL;
	FNetAddress ServerAddress;
	uint64 ClientNonce = 0;
	TArray<uint8> PendingHandshake;
	double StartTime = 0.0;
	double LastHandshakeSend = 0.0;
	double CurrentTime = 0.0;
	FString EncryptionToken;
	bool bAwaitingKey = false;
	TSharedPtr<FPacketConnection> Connection;
	FString CloseReason;
	bool bReportedClose = false;
	// Cleared in the destructor, so a late key answer cannot reach a client that is gone.
	TSharedRef<bool> bAlive = MakeShared<bool>(true);
};
