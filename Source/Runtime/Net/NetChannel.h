#pragma once

#include "Core/Function.h"
#include "Core/RingQueue.h"
#include "Net/NetBunch.h"

#include <map>

class FPacketConnection;

// Why a channel refused a bunch from the peer; anything but None closes the connection, since only a broken or
// hostile peer can cause it.
enum class EChannelError : uint8
{
	None,
	SequenceOutOfWindow,
	MessageTooLarge,
	BadPartialSequence,
};

// One logical stream of a connection. Reliable payloads arrive exactly once and in the order they were sent;
// unreliable ones may be lost but never arrive twice. A payload larger than one bunch is split and put together
// again, reliable ones always, unreliable ones only when every piece arrives. Channels of other kinds (the actor
// channels of replication) derive from this one and override ReceivedPayload.
class FNetChannel
{
public:
	FNetChannel(FPacketConnection& InConnection, uint32 InIndex, FName InName, bool bInOpenedLocally);
	virtual ~FNetChannel() = default;
	FNetChannel(const FNetChannel&) = delete;
	FNetChannel& operator=(const FNetChannel&) = delete;

	uint32 GetIndex() const { return Index; }
	FName GetName() const { return Name; }
	FPacketConnection& GetConnection() const { return Connection; }

	// Queues a payload. False when the channel or connection is closing, or when the reliable backlog is full, in
	// which case the connection closes: a peer that stops acknowledging must not make this side grow without end.
	bool SendBunch(const uint8* Data, int32 NumBytes, bool bReliable);
	bool SendBunch(const TArray<uint8>& Payload, bool bReliable) { return SendBunch(Payload.GetData(), Payload.Num(), bReliable); }
	// Sends a reliable close after everything queued; the channel goes away once the peer has it.
	void Close();
	bool IsClosing() const { return bClosing; }

	// Reliable bunches sent or queued and not yet acknowledged.
	int32 GetReliableBacklog() const { return static_cast<int32>(OutReliable.size()); }
	// A reliable bunch waits for its first send (the connection's rate cap holds it back).
	bool HasUnsentReliable() const { return NumReliableNeverSent > 0; }
	// Bring the channel's send and acknowledgement state, or its oldest reliable bunch still waiting for its
	// acknowledgement, into the cache ahead of their use.
	void Prefetch() const;
	void PrefetchOldestReliable() const;

	// Called for every payload from the peer (by the default ReceivedPayload).
	TFunction<void(FNetChannel& Channel, const TArray<uint8>& Payload, bool bReliable)> OnReceive;
	// Called once when the peer closed the channel.
	TFunction<void(FNetChannel& Channel)> OnClosedByPeer;

protected:
	virtual void ReceivedPayload(const TArray<uint8>& Payload, bool bReliable);

private:
	friend class FPacketConnection;

	struct FOutReliable
	{
		FNetBunch Bunch;
		double LastSentTime = -1.0;
		// The packet that carried the latest send, whose timeout sends it again.
		uint64 LastSentPacket = 0;
		// Waits for a packet (set through MarkDue, which counts it).
		bool bNeedsSend = false;
		// Queued before the connection had its key: the only traffic that may still go out in clear while the
		// peer has not yet shown that it holds the key.
		bool bPlaintextAllowed = false;
		bool bAcked = false;
	};
	struct FOutUnreliable
	{
		FNetBunch Bunch;
		bool bPlaintextAllowed = false;
	};

	void QueueBunch(FNetBunch&& Bunch);
	// The bunch waits for a packet again; the connection learns that this channel has something to send.
	void MarkDue(FOutReliable& Entry);
	// The bunch no longer waits: it went into a packet, or the peer has it already.
	void ClearDue(FOutReliable& Entry);
	// The unacknowledged bunch of that sequence, or null.
	FOutReliable* FindOutReliable(uint32 Sequence);
	// The peer acknowledged a packet that carried reliable bunch Sequence.
	void ReceivedAck(uint32 Sequence);
	// A packet carrying Sequence is taken as lost (acknowledgements of later ones passed it): send that bunch
	// again unless it was acknowledged meanwhile or already waits to go.
	void ReceivedNak(uint32 Sequence);
	// Packet Packet, which carried Sequence, is unanswered past the resend timeout: the same, but only when that
	// packet carried the bunch's latest send (a later copy has a timeout of its own).
	void ReceivedTimeout(uint32 Sequence, uint64 Packet);
	// Bytes a bunch from the peer would add to this channel's reordering buffer (0 when it would not be kept).
	int32 GetBufferCost(const FNetBunch& Bunch) const;
	// Handles a bunch from the peer, delivering every payload it completes, in order.
	EChannelError ReceivedBunch(FNetBunch&& Bunch);
	EChannelError DeliverReliable(FNetBunch&& Bunch);
	EChannelError DeliverUnreliable(FNetBunch&& Bunch);
	void Deliver(const TArray<uint8>& Payload, bool bReliable);
	// True when everything this side sent is acknowledged and the channel can go.
	bool IsFullyClosed() const { return (bClosing && OutReliable.empty()) || bClosedByPeer; }

	FPacketConnection& Connection;
	uint32 Index;
	FName Name;
	bool bOpenedLocally;
	// Opened by the peer and counted against its channel limit.
	bool bCounted = false;
	bool bOpenAcked = false;
	bool bClosing = false;
	bool bClosedByPeer = false;

	TRingQueue<FOutReliable> OutReliable;
	// Reliable bunches waiting for a packet, and the lowest sequence among them (a bound: none below it is due), so
	// filling a packet starts there instead of walking the bunches waiting for their acknowledgement.
	int32 NumReliableDue = 0;
	uint32 FirstDueSequence = 1;
	// Reliable bunches not sent even once: counted here, as the server asks for every channel it replicates to.
	int32 NumReliableNeverSent = 0;
	// Bytes of the bunches waiting for a packet (their payloads and headers), part of the connection's total.
	int64 DueBytes = 0;
	// On the connection's sets of channels with reliable or unreliable bunches to send.
	bool bInReliablePending = false;
	bool bInUnreliablePending = false;
	// On the connection's list of channels to look at for removal.
	bool bInClosingList = false;
	TRingQueue<FOutUnreliable> OutUnreliable;
	uint32 NextOutReliable = 1;
	uint32 NextOutUnreliable = 1;

	uint32 NextInReliable = 1;
	std::map<uint32, FNetBunch> InReliable;
	int64 InReliableBytes = 0;
	TArray<uint8> InReliablePartial;
	bool bInReliablePartial = false;
	TArray<uint8> InUnreliablePartial;
	bool bInUnreliablePartial = false;
	uint32 LastUnreliablePiece = 0;
};
