#pragma once

#include "Core/Map.h"
#include "Net/EncryptionKeyResponse.h"
#include "Net/HandshakePacket.h"
#include "Net/NetControlMessage.h"
#include "Net/PacketConnection.h"

struct FNetServerSettings
{
	FPacketConnectionSettings Connection;
	int32 MaxConnections = 64;
	// Refuse joins without an encryption token (every official join carries one).
	bool bRequireEncryption = false;
	// A connection that has not joined by then is closed, so half-open logins cannot hold slots.
	double LoginTimeoutSeconds = 30.0;
	// A connection that proved its address counts against MaxConnections only once it says hello; until then it
	// has this long to do so, and one address may hold only this many such connections.
	double HelloTimeoutSeconds = 5.0;
	int32 MaxPendingPerAddress = 4;
	int32 MaxPendingConnections = 256;
	// A connection holds a player slot only once its join credential is accepted (its key, or a plain login). Those
	// that said hello and wait for that are capped per address and in all, and one without a token that does not log
	// in within this time is closed.
	int32 MaxAwaitingLoginPerAddress = 4;
	int32 MaxAwaitingLoginConnections = 64;
	double AwaitingLoginTimeoutSeconds = 5.0;
	// The front door's budgets, so a flood cannot take the frame: datagrams read per tick and time spent reading
	// them (the rest wait in the socket), and handshake requests answered per address (a bucket of this burst,
	// refilled at this rate). Turning away a request over its address's budget costs little, so the read budget
	// is large enough to keep the socket drained, and a player's packets from being lost behind a flood.
	int32 MaxDatagramsPerTick = 16384;
	double MaxReceiveSecondsPerTick = 0.008;
	double HandshakeBurstPerAddress = 10.0;
	double HandshakesPerSecondPerAddress = 10.0;
	// Connection log lines per address in each window; the rest are counted and summed up in one line.
	double LogWindowSeconds = 10.0;
	int32 LogLinesPerWindow = 4;
	// And for all addresses together, so many addresses cannot flood the log either (a connection that is logged
	// takes one, for its accept and its close).
	int32 AllLogLinesPerWindow = 40;
	// Join tokens sent to the account service per address (a bucket of this burst, refilled at this rate).
	double RedemptionBurstPerAddress = 8.0;
	double RedemptionsPerSecondPerAddress = 0.5;
	// A join token the account service refused is refused again at once for this long, from any address.
	double RefusedTokenSeconds = 120.0;
	// What the welcome tells a client to load.
	FString Map;
	FString GameMode;
};

struct FRateBucket
{
	double Tokens = 0.0;
	double LastTime = 0.0;
};

// Where a connection stands in its login.
enum class EServerLoginState : uint8
{
	AwaitingHello,
	AwaitingKey,
	AwaitingLogin,
	LoggedIn,
	Joined,
};

// The listening side: answers handshakes without keeping state until a client proves its address, then runs each
// connection through version check, key hand-over, login and join. The game's hooks (the game instance's key
// lookup, the game mode's PreLogin and Login) come in as callbacks; channels other than control are the game's
// and open only after the welcome.
class FNetServer
{
public:
	FNetServer(INetTransport& InTransport, const FNetServerSettings& InSettings);
	~FNetServer();
	FNetServer(const FNetServer&) = delete;
	FNetServer& operator=(const FNetServer&) = delete;

	// Reads the waiting datagrams (within the per-tick budget) and sends what they caused, but no packet of
	// acknowledgements alone: those leave with the frame's data at the next Tick.
	void TickReceive(double Now);
	// Reads the waiting datagrams, then ticks every connection.
	void Tick(double Now);
	// Between frames, until the clock reaches Until: waits for datagrams and reads them as they come, so a flood
	// never fills the socket while the frame sleeps. Handshakes are answered (or dropped) at once; what comes from
	// the connections is kept, in order, for the next frame's read, which delivers it first.
	void ReceiveUntil(double Until);
	// Closes every connection with the reason.
	void Shutdown(const FString& Reason, double Now);

	int32 GetNumConnections() const { return Peers.Num(); }
	TArray<TSharedRef<FPacketConnection>> GetConnections() const;
	// EServerLoginState::AwaitingHello for a connection the server does not know.
	EServerLoginState GetLoginState(const FPacketConnection& Connection) const;
	int64 GetHandshakesRejected() const { return HandshakesRejected; }

	// A client's join carried an encryption token: answer through Respond (at once or later) with the key or a
	// refusal. Unset: such joins are refused.
	TFunction<void(FPacketConnection& Connection, const FString& EncryptionToken, const FOnEncryptionKeyResponse& Respond)> OnEncryptionToken;
	// Before the welcome: a non-empty ErrorMessage refuses the login with that text. Options is "?a=b?c".
	TFunction<void(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)> OnPreLogin;
	// The client joined: a non-empty ErrorMessage refuses it; otherwise the player is in.
	TFunction<void(FPacketConnection& Connection, const FString& Options, const FString& UniqueId, FString& ErrorMessage)> OnJoin;
	// A connection closed, for any reason; bWasJoined tells whether it had joined.
	TFunction<void(FPacketConnection& Connection, const FString& Reason, bool bWasJoined)> OnConnectionClosed;
	// Game channels, as FPacketConnection's hooks of the same names; asked only once the client is welcomed.
	TFunction<std::unique_ptr<FNetChannel>(FPacketConnection& Connection, uint32 Index, FName ChName)> ChannelFactory;
	TFunction<void(FNetChannel& Channel)> OnChannelOpened;

private:
	struct FPeer
	{
		TSharedPtr<FPacketConnection> Connection;
		uint64 ClientNonce = 0;
		EServerLoginState State = EServerLoginState::AwaitingHello;
		// Set once the key of its token or its plain login was accepted.
		bool bHoldsSlot = false;
		double CreatedTime = 0.0;
		double HelloTime = 0.0;
		FString Options;
		FString UniqueId;
		FString EncryptionToken;
	};

	// Delivers what ReceiveUntil kept, then reads the waiting datagrams, within the per-tick budget.
	void ReceivePackets(double Now);
	// The datagram in ReadBuffer, read between frames: a request is answered or dropped, the rest kept or ignored.
	void ReceivedBetweenFrames(const FNetAddress& From, double Now);
	// A handshake datagram is handled at once (true); anything else is left to the caller.
	bool ReceivedHandshake(const FNetAddress& From, const TArray<uint8>& Data, double Now);
	void ReceivedDatagram(const FNetAddress& From, const TArray<uint8>& Data, double Now);
	void ReceivedHandshakeResponse(const FNetAddress& From, const HandshakePacket::FChallenge& Challenge, double Now);
	void ReceivedControl(const FNetAddress& Address, const TArray<uint8>& Payload);
	void ReceivedHello(FPeer& Peer, const FNetControlMessage& Message);
	void ReceivedKeyResponse(const FNetAddress& Address, const TWeakPtr<FPacketConnection>& Expected, const FEncryptionKeyResponse& Response);
	void ReceivedLogin(FPeer& Peer, const FNetControlMessage& Message);
	void ReceivedJoin(FPeer& Peer);
	void SendControl(FPeer& Peer, const FNetControlMessage& Message);
	// Sends the refusal message and closes with the same text, so the client sees it whichever arrives.
	void Refuse(FPeer& Peer, ENetControlMessage Type, const FString& Message);
	void RemoveClosedPeers();

	// Front-door limits, each keyed by the peer's IP address alone.
	using FBuckets = TMap<uint32, struct FRateBucket>;
	// Takes one from the address's bucket in Buckets (full at Burst, refilled at PerSecond); false when empty.
	static bool TakeFromBucket(FBuckets& Buckets, uint32 Ip, double Burst, double PerSecond, double Now);
	static void ForgetFullBuckets(FBuckets& Buckets, double Burst, double PerSecond, double Now);
	bool HasPendingRoom(uint32 Ip) const;
	bool HasPlayerSlot() const;
	// Why one more connection may not wait for its login now, or empty when it may.
	FString GetLoginRoomRefusal(uint32 Ip) const;
	static bool IsAwaitingLogin(const FPeer& Peer);
	// Takes a slot for the peer once its credential is accepted; refuses it when the server filled up meanwhile.
	bool TakePlayerSlot(FPeer& Peer);
	// True when another connection log line for the address fits in its window; a window that ends with lines
	// dropped says so in one line.
	bool ShouldLogConnection(uint32 Ip, const FNetAddress& Address, double Now);
	// True when one more connection log line fits in the window of all addresses.
	bool TakeLogLine(double Now);
	// Starts the next window of all addresses once this one has ended, saying how many lines it dropped.
	void RollLogWindow(double Now);
	// The refusal the account service gave the token of late, or nullptr.
	const FString* FindRefusedToken(const FString& Token, double Now) const;
	void RememberRefusedToken(const FString& Token, const FString& Message, double Now);
	void ForgetIdleLimits(double Now);

	struct FRefusedToken
	{
		double Time = 0.0;
		FString Message;
	};
	struct FLogWindow
	{
		double StartTime = 0.0;
		int32 Lines = 0;
		int32 Dropped = 0;
	};

	INetTransport& Transport;
	FNetServerSettings Settings;
	FHandshakeCookies Cookies;
	TMap<FNetAddress, FPeer> Peers;
	double CurrentTime = 0.0;
	int64 HandshakesRejected = 0;
	FBuckets HandshakeBuckets;
	FBuckets RedemptionBuckets;
	TMap<uint32, FLogWindow> LogWindows;
	FLogWindow AllLogWindow;
	TMap<FString, FRefusedToken> RefusedTokens;
	// Datagrams of connections read between frames, for the next frame; bounded, the rest is dropped as the socket
	// would have.
	struct FKeptDatagram
	{
		FNetAddress From;
		TArray<uint8> Data;
	};
	TArray<FKeptDatagram> KeptDatagrams;
	static constexpr int32 MaxKeptDatagrams = 8192;
	TArray<uint8> ReadBuffer;
	double LastLimitSweep = 0.0;
};
