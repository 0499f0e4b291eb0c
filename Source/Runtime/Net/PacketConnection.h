#pragma once

#include "Core/Function.h"
#include "Core/SharedPointer.h"
#include "Net/ChannelIndexSet.h"
#include "Net/NetChannel.h"
#include "Net/NetTransport.h"
#include "Net/PacketEncryption.h"
#include "Net/PacketHeader.h"
#include "Net/ReplayWindow.h"

#include <memory>
#include <set>
#include <vector>

struct FPacketConnectionSettings
{
	// Whole datagrams, header and tag included: small enough for any path's MTU.
	int32 MaxPacketBytes = 1200;
	// No authentic packet from the peer for this long closes the connection.
	double TimeoutSeconds = 30.0;
	// An otherwise idle connection sends an empty packet this often, so the peer's timeout stays quiet.
	double KeepAliveSeconds = 0.2;
	// The send rate cap, bytes per second on the wire (datagrams with their IP and UDP headers).
	int32 MaxBytesPerSecond = 100000;
	// Reliable bunches one channel may have unacknowledged; past it the connection closes. The peer keeps a
	// reordering window of the same size.
	int32 MaxReliableBacklog = 1024;
	// Unreliable bunches waiting for room in a packet; the oldest are dropped beyond this.
	int32 MaxUnreliableQueue = 256;
	// Channels the peer may have open at once: more than the actors relevant to a player in any level. A channel
	// past it is refused with a close, which the peer sees once.
	int32 MaxChannels = 16384;
	// Largest payload (after putting partial bunches together) the peer may send.
	int32 MaxMessageBytes = 256 * 1024;
	// Bytes of early reliable bunches kept while an earlier one is missing, over all channels.
	int32 MaxBufferedBytes = 4 * 1024 * 1024;
};

struct FPacketConnectionStats
{
	int64 PacketsSent = 0;
	int64 PacketsReceived = 0;
	int64 BytesSent = 0;
	int64 BytesReceived = 0;
	int64 ReliableResends = 0;
	// Dropped without effect: failed authentication (altered, forged or under another key), replayed or
	// duplicated, plaintext after the key, unreadable, or refused for lack of buffer room (the peer resends).
	int64 DroppedAuthentication = 0;
	int64 DroppedReplay = 0;
	int64 DroppedPlaintext = 0;
	int64 DroppedMalformed = 0;
	int64 DroppedNoRoom = 0;
};

// One peer over a transport: packet sequences with acknowledgement bit fields, channels, reliable resends on
// loss or on a round-trip-based timeout, fragmentation, the send rate cap, the timeout, and AES-256-GCM once the
// key is set. Time comes in with every call.
//
// Encryption: before a key is set, packets travel in clear (only the handshake and the version and key-exchange
// messages use that phase when the join carries a token). Once a key is set the connection accepts only
// authenticated encrypted packets. The side that sets its key on the peer's word (the client) sends encrypted at
// once; the side that sets it first (the server) sends only what it had queued before the key, in clear, until
// the first authentic encrypted packet shows that the peer holds the key, and from then on everything encrypted.
// Until that proof it still takes a close in clear from the peer, so a refused key ends the attempt at once.
class FPacketConnection : public TSharedFromThis<FPacketConnection>
{
public:
	static constexpr uint32 ControlChannelIndex = 0;
	// What every datagram also costs on the wire: its IPv4 and UDP headers (the rate cap counts them).
	static constexpr int32 UdpIpHeaderBytes = 20 + 8;

	FPacketConnection(INetTransport& InTransport, const FNetAddress& InRemoteAddress, bool bInIsServer,
		const FPacketConnectionSettings& InSettings, double Now);
	~FPacketConnection();
	FPacketConnection(const FPacketConnection&) = delete;
	FPacketConnection& operator=(const FPacketConnection&) = delete;

	// One datagram that came from the remote address.
	void ReceivedRawPacket(const uint8* Data, int32 NumBytes, double Now);
	// Timeouts, resends and sending within the rate cap.
	void Tick(double Now);
	// As Tick, but sends nothing unless data is queued: acknowledgements due wait for the frame's data, or for the
	// next Tick, instead of leaving in a packet of their own.
	void SendQueued(double Now);
	// Tells the peer (in one last packet) and closes; later calls do nothing.
	void Close(const FString& Reason, double Now);

	bool IsOpen() const { return bOpen; }
	// Whether closing writes a log line (on by default; a server quiets connections from a noisy address).
	void SetLogsClose(bool bInLogsClose) { bLogsClose = bInLogsClose; }
	const FString& GetCloseReason() const { return CloseReason; }
	bool WasClosedByPeer() const { return bClosedByPeer; }
	bool IsServer() const { return bIsServer; }
	const FNetAddress& GetRemoteAddress() const { return RemoteAddress; }

	FNetChannel* GetControlChannel() { return GetChannel(ControlChannelIndex); }
	FNetChannel* GetChannel(uint32 Index);
	// A new channel of the given kind, opened from this side; nullptr when closed or out of channel numbers.
	FNetChannel* OpenChannel(FName ChName);

	// Sets the 32-byte key; false for any other length. See the class comment for bSendEncryptedAtOnce.
	bool SetEncryptionKey(const TArray<uint8>& Key, bool bSendEncryptedAtOnce);
	bool HasEncryptionKey() const { return Encryption.HasKey(); }
	bool IsSendingEncrypted() const { return bSendEncrypted; }

	const FPacketConnectionStats& GetStats() const { return Stats; }
	// Smoothed round-trip time in seconds (0.2 until measured).
	double GetSmoothedRtt() const { return SmoothedRtt; }
	const FPacketConnectionSettings& GetSettings() const { return Settings; }
	// What already waits for the rate cap uses up all it lets out by Now: anything queued now only waits longer,
	// and is staler when it leaves.
	bool IsSaturated(double Now) const;

	// Called once when the connection closes, for any reason.
	TFunction<void(FPacketConnection& Connection, const FString& Reason, bool bClosedByPeer)> OnClosed;
	// Makes the channel for a kind the peer opened; nullptr refuses it. Unset: a plain FNetChannel for every kind.
	TFunction<std::unique_ptr<FNetChannel>(FPacketConnection& Connection, uint32 Index, FName ChName)> ChannelFactory;
	// Called for each channel the peer opened, before its first payload is delivered.
	TFunction<void(FNetChannel& Channel)> OnChannelOpened;

private:
	friend class FNetChannel;

	struct FReliableRef
	{
		uint32 ChIndex = 0;
		uint32 ChSequence = 0;
	};
	struct FSentPacket
	{
		uint64 Sequence = 0;
		double SentTime = 0.0;
		bool bInUse = false;
		TArray<FReliableRef> Reliable;
	};

	bool CanSendPlaintextNow() const { return !Encryption.HasKey(); }

	void CloseInternal(const FString& Reason, bool bByPeer, bool bNotifyPeer, double Now);
	bool ParseBody(const uint8* Body, int32 NumBytes, TArray<FNetBunch>& OutBunches) const;
	bool HasRoomFor(const TArray<FNetBunch>& Bunches) const;
	void TickInternal(double Now, bool bMaySendEmpty);
	void ProcessAck(uint16 WireAck, uint32 AckBits, double Now);
	void AckPacket(uint64 Sequence, double Now, bool bSampleRtt);
	void NakPacket(FSentPacket& Record);
	void DeliverBunches(TArray<FNetBunch>&& Bunches);
	// Payload buffers of sent bunches, emptied and kept for the next ones, so steady sending does not allocate.
	TArray<uint8> TakeSparePayload();
	void KeepSparePayload(TArray<uint8>&& Payload);
	// Takes the channel in under its number, which has none yet.
	FNetChannel& AddChannel(std::unique_ptr<FNetChannel> Channel);
	FNetChannel* FindOrOpenRemoteChannel(const FNetBunch& Bunch);
	FNetChannel* RefuseRemoteChannel(const FNetBunch& Bunch);
	void RemoveFinishedChannels();
	// The channel has reliable (or unreliable) bunches waiting. The control channel is not listed: every packet
	// looks at it first.
	void MarkReliablePending(FNetChannel& Channel);
	void MarkUnreliablePending(FNetChannel& Channel);
	// The channel is closing or was closed by the peer: removal looks at it until it is finished.
	void NoteClosing(FNetChannel& Channel);
	// Packets unanswered past the resend timeout: their reliable bunches are sent again.
	void ResendTimedOut(double Now);
	// Writes the channel's due reliable bunches (or its unreliable ones) into the packet body; false once full.
	bool WriteReliable(FNetChannel& Channel, bool bRestricted, TArray<FReliableRef>& OutRefs, double Now);
	bool WriteUnreliable(FNetChannel& Channel, bool bRestricted);
	// Writes from the pending channels in turn (see ReliablePending) until the packet is full; false once it is.
	template <typename FWrite, typename FHasMore>
	bool TakeFromPending(FChannelIndexSet& Pending, uint32& Next, bool FNetChannel::*InPending, FWrite&& Write, FHasMore&& HasMore);

	// Fills and sends packets while the rate cap allows; true when at least one went out.
	bool SendQueuedData(double Now);
	// Sends one packet of the given kind with this body; records its reliable bunches.
	bool SendPacket(EPacketKind Kind, const uint8* Body, int32 BodyBytes, TArray<FReliableRef>&& Reliable, double Now);
	double GetRetransmitTimeout() const;
	// The rate cap's allowance at Now: what is left, refilled for the time since, up to the burst.
	double GetTokensAt(double Now) const;
	int32 GetMaxBodyBytes() const;

	INetTransport& Transport;
	FNetAddress RemoteAddress;
	bool bIsServer;
	FPacketConnectionSettings Settings;

	bool bOpen = true;
	bool bClosedByPeer = false;
	FString CloseReason;

	// By channel number (numbers stay below the wire's limit), so the per-bunch look-ups of sending and
	// acknowledging are a plain index.
	std::vector<std::unique_ptr<FNetChannel>> Channels;
	uint32 NextLocalChannel;
	// Channels the peer opened that are open now.
	int32 RemoteChannelCount = 0;
	// Numbers of the channels with reliable (unreliable) bunches waiting, so that a tick costs what is sent rather
	// than the number of channels. Packets take from them in channel order, each starting where the last full one
	// stopped: after a channel that got some of its bunches in, at one that got none in.
	FChannelIndexSet ReliablePending;
	FChannelIndexSet UnreliablePending;
	uint32 NextReliableChannel = 0;
	uint32 NextUnreliableChannel = 0;
	// Channels closing or closed by the peer, not yet removed.
	std::vector<FNetChannel*> ClosingChannels;
	int64 BufferedBytes = 0;
	// Bytes of reliable bunches waiting for a packet, over all channels.
	int64 DueReliableBytes = 0;

	FPacketEncryption Encryption;
	bool bSendEncrypted = false;

	uint64 NextSequence = 1;
	uint64 HighestAcked = 0;
	uint64 OldestTracked = 1;
	// The oldest packet the resend timeout has not yet looked at.
	uint64 TimeoutCursor = 1;
	TArray<FSentPacket> SentPackets;
	FReplayWindow Received;
	bool bAckPending = false;
	bool bLogsClose = true;
	int32 PacketsSinceSend = 0;

	double LastReceiveTime;
	double LastSendTime;
	double LastTokenTime;
	// The newest time any call brought, for work that starts without one (a send that overflows the backlog).
	double LastKnownTime;
	double Tokens;
	double SmoothedRtt = 0.2;
	double RttVariance = 0.1;
	bool bHasRttSample = false;

	FPacketConnectionStats Stats;
	// Reused per packet so steady traffic does not allocate.
	FBitWriter BodyWriter;
	TArray<uint8> ScratchDatagram;
	TArray<uint8> ScratchBody;
	TArray<FReliableRef> ScratchRefs;
	static constexpr int32 MaxSparePayloads = 1024;
	std::vector<TArray<uint8>> SparePayloads;
	// Channels the peer opened and closed; their numbers are never opened again, so a late copy of an opening
	// bunch cannot bring a finished channel back.
	std::set<uint32> RetiredRemoteChannels;
};
