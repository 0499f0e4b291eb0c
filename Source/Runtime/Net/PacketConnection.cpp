/*
 * Turns datagrams into ordered channel traffic and back for one peer. An arriving packet is
 * decrypted, parsed and checked for buffer room before its sequence is accepted; then its
 * acknowledgements are applied and its bunches handed to their channels. On the way out, a tick
 * refills the rate allowance, marks timed-out bunches for resending and fills packets from the
 * channels. SentPackets ties the two directions together: SendPacket records which reliable
 * bunches each packet carried, and an acknowledgement, loss or timeout is passed back through that
 * record to the channels. Channels are destroyed in RemoveFinishedChannels, after delivery or
 * sending is done with them.
 */
#include "Net/PacketConnection.h"

#include "Net/NetLog.h"
#include "Net/PacketHeader.h"

#include <algorithm>

namespace
{
// Records are kept in a ring indexed by sequence modulo this size. Packet 1030 uses slot 1030 %
// 1024 = 6, the one packet 6 had, so each lookup also compares the stored sequence.
constexpr int32 SentPacketSlots = 1024;
// A packet this many sequences older than the newest acknowledged one, and not acknowledged itself, is lost.
constexpr uint64 LossReorderThreshold = 3;
// ParseBody rejects the whole packet beyond this, which bounds the work and memory one datagram
// can ask for.
constexpr int32 MaxBunchesPerPacket = 256;
// Applied at both ends: CloseInternal cuts the text to this length, and ReceivedRawPacket rejects
// a longer one as malformed.
constexpr int32 MaxCloseReasonChars = 512;
// Must stay well below the 32 packets the acknowledgement bits cover. At 8, each packet is
// reported in about four successive replies, so losing one reply does no harm.
constexpr int32 AckEveryPackets = 8;

FPacketConnectionSettings ClampSettings(FPacketConnectionSettings Settings)
{
	// The upper bound is what the transport will carry: a setting of 9000 becomes 1500. The lower
	// bound keeps the body size positive after header and tag are subtracted.
	Settings.MaxPacketBytes = std::clamp(Settings.MaxPacketBytes, 256, INetTransport::MaxDatagramBytes);
	Settings.MaxReliableBacklog = std::max(Settings.MaxReliableBacklog, 1);
	return Settings;
}
} // namespace

// BodyWriter and Tokens are sized from the clamped Settings member, not from InSettings, so
// Settings has to stay declared before BodyWriter. The numbering starts at 1 on the server and 2
// on the client, which keeps the two sides from picking the same channel number.
FPacketConnection::FPacketConnection(INetTransport& InTransport, const FNetAddress& InRemoteAddress, bool bInIsServer,
	const FPacketConnectionSettings& InSettings, double Now)
	: Transport(InTransport)
	, RemoteAddress(InRemoteAddress)
	, bIsServer(bInIsServer)
	, Settings(ClampSettings(InSettings))
	, NextLocalChannel(bInIsServer ? 1 : 2)
	, Encryption(bInIsServer)
	, LastReceiveTime(Now)
	, LastSendTime(Now)
	, LastTokenTime(Now)
	, LastKnownTime(Now)
	, Tokens(0.0)
	, BodyWriter(static_cast<int64>(Settings.MaxPacketBytes - FPacketHeader::Bytes - FAesGcm256::TagBytes) * 8)
{
	// Two full packets may leave at once, before any time has passed to earn allowance.
	Tokens = static_cast<double>(Settings.MaxPacketBytes) * 2.0;
	SentPackets.SetNum(SentPacketSlots);
	// Both sides create the control channel themselves, so it is never opened over the wire.
	// SendQueuedData dereferences it without a check and relies on it existing for the
	// connection's whole life.
	AddChannel(std::make_unique<FNetChannel>(*this, ControlChannelIndex, FName(TEXT("Control")), false));
}

FPacketConnection::~FPacketConnection() = default;

// Null for a number past the end and also for a gap or a removed channel, since slots are emptied
// but the vector is not shrunk.
FNetChannel* FPacketConnection::GetChannel(uint32 Index)
{
	return Index < Channels.size() ? Channels[Index].get() : nullptr;
}

TArray<uint8> FPacketConnection::TakeSparePayload()
{
	if (SparePayloads.empty())
	{
		return TArray<uint8>();
	}
	TArray<uint8> Payload = std::move(SparePayloads.back());
	SparePayloads.pop_back();
	return Payload;
}

void FPacketConnection::KeepSparePayload(TArray<uint8>&& Payload)
{
	// A buffer without capacity would save no allocation, and the count limit keeps a burst from
	// pinning memory for good.
	if (Payload.Max() > 0 && static_cast<int32>(SparePayloads.size()) < MaxSparePayloads)
	{
		Payload.Reset();
		SparePayloads.push_back(std::move(Payload));
	}
}

FNetChannel& FPacketConnection::AddChannel(std::unique_ptr<FNetChannel> Channel)
{
	const uint32 Index = Channel->GetIndex();
	if (Index >= Channels.size())
	{
		// Growing may leave empty slots: adding channel 7 to a vector of 3 leaves 3 to 6 null.
		// References to existing channels stay valid, because only the owning pointers move.
		Channels.resize(Index + 1);
	}
	Channels[Index] = std::move(Channel);
	return *Channels[Index];
}

FNetChannel* FPacketConnection::OpenChannel(FName ChName)
{
	if (!bOpen || NextLocalChannel > FNetBunch::MaxChannelIndex || ChName.IsNone())
	{
		return nullptr;
	}
	const uint32 Index = NextLocalChannel;
	// Steps of two keep the parity, so the server uses 1, 3, 5 and the client 2, 4, 6. Numbers are
	// not reused after a channel is removed.
	NextLocalChannel += 2;
	return &AddChannel(std::make_unique<FNetChannel>(*this, Index, ChName, true));
}

bool FPacketConnection::SetEncryptionKey(const TArray<uint8>& Key, bool bSendEncryptedAtOnce)
{
	if (Key.Num() != FAesGcm256::KeyBytes || !Encryption.SetKey(Key))
	{
		return false;
	}
	// With false, sending stays in clear until ReceivedRawPacket accepts an encrypted packet from
	// the peer. Meanwhile SendQueuedData holds back bunches not marked bPlaintextAllowed.
	bSendEncrypted = bSendEncryptedAtOnce;
	return true;
}

int32 FPacketConnection::GetMaxBodyBytes() const
{
	// Room for the tag is kept even in clear, so a bunch that fits fits either way.
	return Settings.MaxPacketBytes - FPacketHeader::Bytes - FAesGcm256::TagBytes;
}

double FPacketConnection::GetRetransmitTimeout() const
{
	// Smoothed time plus four times the variance, kept between 30 ms and 2 s. Before any sample
	// this is 0.2 + 4 * 0.1 = 0.6 s.
	return std::clamp(SmoothedRtt + std::max(4.0 * RttVariance, 0.01), 0.03, 2.0);
}

// Every check runs before Accept. A packet that fails one changes nothing but a drop counter and
// LastKnownTime: it does not use up its sequence, is not acknowledged and does not postpone the
// timeout.
void FPacketConnection::ReceivedRawPacket(const uint8* Data, int32 NumBytes, double Now)
{
	if (!bOpen || !Data || NumBytes <= 0)
	{
		return;
	}
	// Handlers run from here may release the last outside reference to this connection; the local
	// one keeps it alive until the method returns. It is null if no shared pointer owns the
	// object.
	const std::shared_ptr<FPacketConnection> KeepAlive = weak_from_this().lock();
	LastKnownTime = Now;

	FPacketHeader Header;
	if (!FPacketHeader::Read(Data, NumBytes, Header))
	{
		++Stats.DroppedMalformed;
		return;
	}
	// The wire carries 16 bits of the sequence. Expand restores the full number, which Open needs
	// to match the value the sender gave Seal. Numbering starts at 1, so 0 belongs to no packet.
	const uint64 Sequence = Received.Expand(Header.Sequence);
	if (Sequence == 0 || !Received.IsNew(Sequence))
	{
		++Stats.DroppedReplay;
		return;
	}

	const uint8* Body = Data + FPacketHeader::Bytes;
	int32 BodyBytes = NumBytes - FPacketHeader::Bytes;
	if (Header.bEncrypted)
	{
		if (!Encryption.HasKey() || !Encryption.Open(Sequence, Data, NumBytes, FPacketHeader::Bytes, ScratchBody))
		{
			++Stats.DroppedAuthentication;
			return;
		}
		Body = ScratchBody.GetData();
		BodyBytes = ScratchBody.Num();
	}
	else if (Encryption.HasKey() && (Header.Kind != EPacketKind::Close || bSendEncrypted))
	{
		// One exception: a peer that has not yet shown it holds the key may still close in clear (a client that
		// refused the key must not leave the server waiting for its timeout).
		++Stats.DroppedPlaintext;
		return;
	}

	// The body is parsed in full before anything is applied, so a packet broken halfway through
	// delivers none of its bunches.
	TArray<FNetBunch> Bunches;
	FString PeerReason;
	if (Header.Kind == EPacketKind::Close)
	{
		FBitReader Reader(Body, static_cast<int64>(BodyBytes) * 8);
		Reader << PeerReason;
		if (Reader.IsError() || PeerReason.Len() > MaxCloseReasonChars)
		{
			++Stats.DroppedMalformed;
			return;
		}
	}
	else if (!ParseBody(Body, BodyBytes, Bunches))
	{
		++Stats.DroppedMalformed;
		return;
	}
	if (!HasRoomFor(Bunches))
	{
		// Not acknowledged, so the peer sends it again once the gap before it is filled.
		++Stats.DroppedNoRoom;
		return;
	}

	Received.Accept(Sequence);
	++Stats.PacketsReceived;
	Stats.BytesReceived += NumBytes;
	LastReceiveTime = Now;
	if (Header.bEncrypted && !bSendEncrypted)
	{
		// The peer has the key, so nothing needs to go in clear any more.
		bSendEncrypted = true;
	}
	ProcessAck(Header.Ack, Header.AckBits, Now);
	if (Header.Kind == EPacketKind::Close)
	{
		// The peer is not notified in return, otherwise each close would be answered with another.
		CloseInternal(PeerReason, true, false, Now);
		return;
	}
	// Only packets with bunches ask for an acknowledgement. If empty ones did, two idle peers
	// would keep answering each other.
	if (!Bunches.IsEmpty())
	{
		bAckPending = true;
		// The acknowledgement field reaches 32 packets back: a long burst between two ticks must be answered
		// before its first packets fall out of it, or the sender takes them as lost and sends them again.
		if (++PacketsSinceSend >= AckEveryPackets)
		{
			SendPacket(EPacketKind::Data, nullptr, 0, {}, Now);
		}
	}
	DeliverBunches(std::move(Bunches));
	RemoveFinishedChannels();
}

// The body is a run of bunches, each preceded by a 1 bit, with a 0 bit after the last. An empty
// body is valid: it is how bare acknowledgements and keep-alives travel.
bool FPacketConnection::ParseBody(const uint8* Body, int32 NumBytes, TArray<FNetBunch>& OutBunches) const
{
	if (NumBytes <= 0)
	{
		return true;
	}
	FBitReader Reader(Body, static_cast<int64>(NumBytes) * 8);
	while (Reader.GetBitsLeft() > 0 && Reader.ReadBit() == 1)
	{
		if (OutBunches.Num() >= MaxBunchesPerPacket)
		{
			return false;
		}
		if (!OutBunches.AddDefaulted_GetRef().Read(Reader))
		{
			return false;
		}
	}
	// After the end marker only the zero padding of the last byte may follow.
	return !Reader.IsError() && Reader.GetBitsLeft() < 8;
}

bool FPacketConnection::HasRoomFor(const TArray<FNetBunch>& Bunches) const
{
	int64 Extra = 0;
	for (const FNetBunch& Bunch : Bunches)
	{
		if (const FNetChannel* Found = Bunch.ChIndex < Channels.size() ? Channels[Bunch.ChIndex].get() : nullptr)
		{
			// What the bunch would add to the early-bunch buffer is for the channel to say, since
			// it depends on what that channel has already received.
			Extra += Found->GetBufferCost(Bunch);
		}
		else if (Bunch.bReliable && Bunch.ChSequence > 1)
		{
			Extra += Bunch.Payload.Num() + 64;
		}
	}
	return BufferedBytes + Extra <= Settings.MaxBufferedBytes;
}

// Acknowledgements are applied before losses are looked for, because a record still in use
// afterwards is what counts as unacknowledged.
void FPacketConnection::ProcessAck(uint16 WireAck, uint32 AckBits, double Now)
{
	if (NextSequence <= 1)
	{
		return;
	}
	const uint64 Last = NextSequence - 1;
	// Rebuilds the full number from its low 16 bits as the newest value not above Last. With Last
	// 0x10005 and WireAck 0xFFFE the first try is 0x1FFFE, which is too new, so subtracting
	// 0x10000 gives 0xFFFE.
	uint64 AckSequence = (Last & ~uint64(0xFFFF)) | WireAck;
	if (AckSequence > Last)
	{
		// No earlier 16-bit round exists to step back to, so the field names a packet that was not
		// sent yet and is ignored.
		if (AckSequence < 0x10000)
		{
			return;
		}
		AckSequence -= 0x10000;
	}
	if (AckSequence == 0)
	{
		return;
	}
	AckPacket(AckSequence, Now, true);
	// Bit 0 stands for the packet just before AckSequence. The second condition stops at sequence
	// 1: for AckSequence 3, bits 0 and 1 mean packets 2 and 1, and the rest are skipped.
	for (uint32 Bit = 0; Bit < 32 && Bit + 1 < AckSequence; ++Bit)
	{
		if (AckBits & (1u << Bit))
		{
			AckPacket(AckSequence - 1 - Bit, Now, false);
		}
	}
	HighestAcked = std::max(HighestAcked, AckSequence);
	if (HighestAcked <= LossReorderThreshold)
	{
		return;
	}
	// With HighestAcked 10, packets up to 7 are given up, while 8 and 9 may still be merely out of
	// order.
	const uint64 LostUpTo = HighestAcked - LossReorderThreshold;
	// Starts after what earlier calls settled and skips sequences whose slots have been taken
	// over. With NextSequence 2000 the oldest record still held is 976.
	uint64 First = std::max(OldestTracked, NextSequence > SentPacketSlots ? NextSequence - SentPacketSlots : uint64(1));
	for (uint64 Sequence = First; Sequence <= LostUpTo; ++Sequence)
	{
		FSentPacket& Record = SentPackets[static_cast<int32>(Sequence % SentPacketSlots)];
		if (Record.bInUse && Record.Sequence == Sequence)
		{
			NakPacket(Record);
		}
	}
	OldestTracked = std::max(OldestTracked, LostUpTo + 1);
}

void FPacketConnection::AckPacket(uint64 Sequence, double Now, bool bSampleRtt)
{
	FSentPacket& Record = SentPackets[static_cast<int32>(Sequence % SentPacketSlots)];
	// Acknowledgements repeat across packets. The first one frees the record, so repeats end here
	// without touching the channels or the round-trip estimate.
	if (!Record.bInUse || Record.Sequence != Sequence)
	{
		return;
	}
	if (bSampleRtt)
	{
		const double Sample = std::max(Now - Record.SentTime, 0.0);
		if (!bHasRttSample)
		{
			SmoothedRtt = Sample;
			RttVariance = Sample / 2.0;
			bHasRttSample = true;
		}
		else
		{
			// The variance is updated first because it needs the old average. From 0.1 s and 0.05
			// s, a sample of 0.18 s gives a variance of 0.0375 + 0.02 = 0.0575 and an average of
			// 0.0875 + 0.0225 = 0.11.
			RttVariance = 0.75 * RttVariance + 0.25 * std::abs(SmoothedRtt - Sample);
			SmoothedRtt = 0.875 * SmoothedRtt + 0.125 * Sample;
		}
	}
	// A packet acknowledges bunches of many channels, each long out of the cache: two ahead the channel, one
	// ahead its oldest unacknowledged bunch.
	const TArray<FReliableRef>& Refs = Record.Reliable;
	for (int32 Index = 0; Index < Refs.Num(); ++Index)
	{
		if (const FNetChannel* Later = Refs.IsValidIndex(Index + 2) ? GetChannel(Refs[Index + 2].ChIndex) : nullptr)
		{
			Later->Prefetch();
		}
		if (const FNetChannel* Next = Refs.IsValidIndex(Index + 1) ? GetChannel(Refs[Index + 1].ChIndex) : nullptr)
		{
			Next->PrefetchOldestReliable();
		}
		if (FNetChannel* Channel = GetChannel(Refs[Index].ChIndex))
		{
			Channel->ReceivedAck(Refs[Index].ChSequence);
		}
	}
	Record.bInUse = false;
	Record.Reliable.Reset();
}

void FPacketConnection::NakPacket(FSentPacket& Record)
{
	for (const FReliableRef& Ref : Record.Reliable)
	{
		// The channel may have been removed since the packet went out; then there is nothing left
		// to resend.
		if (FNetChannel* Channel = GetChannel(Ref.ChIndex))
		{
			Channel->ReceivedNak(Ref.ChSequence);
		}
	}
	Record.bInUse = false;
	Record.Reliable.Reset();
}

// A null result makes DeliverBunches skip the bunch. Its packet has been accepted by then, so the
// peer does not send it again.
FNetChannel* FPacketConnection::FindOrOpenRemoteChannel(const FNetBunch& Bunch)
{
	if (FNetChannel* Existing = GetChannel(Bunch.ChIndex))
	{
		return Existing;
	}
	// The peer opens only its own numbers (the server odd, the client even), each once.
	const bool bPeerNumber = (Bunch.ChIndex % 2 == 1) != bIsServer && Bunch.ChIndex != ControlChannelIndex;
	// The parity test rejects numbers this side hands out itself. On the server, channel 4 gives
	// false != true and passes, while 3 gives true != true and fails.
	if (!Bunch.bOpen || !bPeerNumber || RetiredRemoteChannels.count(Bunch.ChIndex) != 0)
	{
		return nullptr;
	}
	if (RemoteChannelCount >= Settings.MaxChannels)
	{
		UE_LOG(LogNet, Warning, TEXT("%s has %d channels open; channel %u refused."), *RemoteAddress.ToString(), Settings.MaxChannels,
			Bunch.ChIndex);
		return RefuseRemoteChannel(Bunch);
	}
	std::unique_ptr<FNetChannel> Channel = ChannelFactory ? ChannelFactory(*this, Bunch.ChIndex, Bunch.ChName)
														  : std::make_unique<FNetChannel>(*this, Bunch.ChIndex, Bunch.ChName, false);
	if (!Channel)
	{
		// Retiring the declined number keeps further opening bunches for it from asking the
		// factory again.
		RetiredRemoteChannels.insert(Bunch.ChIndex);
		return nullptr;
	}
	Channel->bCounted = true;
	++RemoteChannelCount;
	FNetChannel* Result = &AddChannel(std::move(Channel));
	if (OnChannelOpened)
	{
		OnChannelOpened(*Result);
	}
	// The handler may have closed the connection, so the channel is looked up afresh rather than
	// returned from Result.
	return bOpen ? GetChannel(Bunch.ChIndex) : nullptr;
}

FNetChannel* FPacketConnection::RefuseRemoteChannel(const FNetBunch& Bunch)
{
	// The refusal goes back as a close of the channel, so the peer stops sending on it and learns of it once. Until
	// the close is acknowledged the channel takes (and drops) what the peer sends on it.
	FNetChannel* Result = &AddChannel(std::make_unique<FNetChannel>(*this, Bunch.ChIndex, Bunch.ChName, false));
	// bCounted is not set here, so a refused channel does not add to RemoteChannelCount and
	// removing it does not lower the count.
	Result->Close();
	return Result;
}

void FPacketConnection::DeliverBunches(TArray<FNetBunch>&& Bunches)
{
	for (FNetBunch& Bunch : Bunches)
	{
		// Delivering an earlier bunch can run handlers that close the connection; the rest of the
		// packet is then dropped.
		if (!bOpen)
		{
			return;
		}
		FNetChannel* Channel = FindOrOpenRemoteChannel(Bunch);
		if (!Channel)
		{
			continue;
		}
		// Copied out because the bunch is moved into the channel before the error text needs its
		// number.
		const uint32 Index = Bunch.ChIndex;
		const EChannelError Error = Channel->ReceivedBunch(std::move(Bunch));
		if (Error != EChannelError::None)
		{
			const TCHAR* What = Error == EChannelError::SequenceOutOfWindow ? TEXT("reliable sequence outside the window")
								: Error == EChannelError::MessageTooLarge   ? TEXT("message too large")
																			: TEXT("broken partial message");
			CloseInternal(FString::Printf(TEXT("Protocol error on channel %u: %s."), Index, What), false, true, LastKnownTime);
			return;
		}
	}
}

void FPacketConnection::MarkReliablePending(FNetChannel& Channel)
{
	// The flag mirrors membership in the set, which makes repeated marking cheap. Code that
	// removes a living channel from the set must clear the flag too, or the channel would not be
	// listed again.
	if (!Channel.bInReliablePending && Channel.Index != ControlChannelIndex)
	{
		Channel.bInReliablePending = true;
		ReliablePending.Add(Channel.Index);
	}
}

void FPacketConnection::MarkUnreliablePending(FNetChannel& Channel)
{
	if (!Channel.bInUnreliablePending && Channel.Index != ControlChannelIndex)
	{
		Channel.bInUnreliablePending = true;
		UnreliablePending.Add(Channel.Index);
	}
}

void FPacketConnection::NoteClosing(FNetChannel& Channel)
{
	// The list holds raw pointers, so a channel may be in it only once: a second entry would
	// dangle after RemoveFinishedChannels destroys the channel at the first.
	if (!Channel.bInClosingList && Channel.Index != ControlChannelIndex)
	{
		Channel.bInClosingList = true;
		ClosingChannels.push_back(&Channel);
	}
}

// Runs at the end of receiving and ticking, when no caller further up still uses a channel
// reference from this pass.
void FPacketConnection::RemoveFinishedChannels()
{
	if (ClosingChannels.empty())
	{
		return;
	}
	std::vector<FNetChannel*> Waiting;
	for (FNetChannel* Channel : ClosingChannels)
	{
		// One still waiting for its close to be acknowledged is looked at again next time.
		if (!Channel->IsFullyClosed())
		{
			Waiting.push_back(Channel);
			continue;
		}
		// The channel's share leaves the shared totals before it is destroyed. Left in, HasRoomFor
		// and IsSaturated would go on counting bytes that no channel holds.
		BufferedBytes -= Channel->InReliableBytes;
		DueReliableBytes -= Channel->DueBytes;
		if (!Channel->bOpenedLocally)
		{
			RetiredRemoteChannels.insert(Channel->Index);
		}
		if (Channel->bCounted)
		{
			--RemoteChannelCount;
		}
		ReliablePending.Remove(Channel->Index);
		UnreliablePending.Remove(Channel->Index);
		Channels[Channel->Index].reset();
	}
	ClosingChannels = std::move(Waiting);
}

void FPacketConnection::Tick(double Now)
{
	TickInternal(Now, true);
}

void FPacketConnection::SendQueued(double Now)
{
	TickInternal(Now, false);
}

void FPacketConnection::TickInternal(double Now, bool bMaySendEmpty)
{
	if (!bOpen)
	{
		return;
	}
	const std::shared_ptr<FPacketConnection> KeepAlive = weak_from_this().lock();
	LastKnownTime = Now;
	if (Now - LastReceiveTime > Settings.TimeoutSeconds)
	{
		CloseInternal(TEXT("Connection timed out."), false, true, Now);
		return;
	}
	Tokens = GetTokensAt(Now);
	// Moves together with Tokens; otherwise the same stretch of time would be credited again on
	// the next call.
	LastTokenTime = Now;

	const bool bSentData = SendQueuedData(Now);
	// Each packet header carries the acknowledgement fields, so a data packet already answers the
	// peer and an empty one is needed only when none went out.
	if (bOpen && bMaySendEmpty && !bSentData && (bAckPending || Now - LastSendTime >= Settings.KeepAliveSeconds))
	{
		SendPacket(EPacketKind::Data, nullptr, 0, {}, Now);
	}
	RemoveFinishedChannels();
}

double FPacketConnection::GetTokensAt(double Now) const
{
	const double Rate = std::max(Settings.MaxBytesPerSecond, 1);
	// The burst is 50 ms of sending but at least two full packets, so a low cap can still send.
	// With the default settings it is max(5000, 2400) = 5000 bytes; at 20000 bytes per second it
	// would be 2400.
	const double Burst = std::max(Rate * 0.05, static_cast<double>(Settings.MaxPacketBytes) * 2.0);
	return std::min(Tokens + std::max(Now - LastTokenTime, 0.0) * Rate, Burst);
}

bool FPacketConnection::IsSaturated(double Now) const
{
	// The allowance can be negative after SendPacket overdraws it, and until it is refilled even
	// an empty queue counts as saturated.
	return static_cast<double>(DueReliableBytes) >= GetTokensAt(Now);
}

void FPacketConnection::ResendTimedOut(double Now)
{
	const double Timeout = GetRetransmitTimeout();
	if (NextSequence > SentPacketSlots)
	{
		// Records older than the ring have been overwritten, and SendPacket already reported their
		// bunches as lost when it took the slot.
		TimeoutCursor = std::max(TimeoutCursor, NextSequence - SentPacketSlots);
	}
	// Packets go out in time order, so the walk stops at the first one still within the timeout.
	for (; TimeoutCursor < NextSequence; ++TimeoutCursor)
	{
		const FSentPacket& Record = SentPackets[static_cast<int32>(TimeoutCursor % SentPacketSlots)];
		if (!Record.bInUse || Record.Sequence != TimeoutCursor)
		{
			continue;
		}
		if (Now - Record.SentTime < Timeout)
		{
			break;
		}
		// The record stays, so a late acknowledgement still spares a resend that has not gone out yet.
		for (const FReliableRef& Ref : Record.Reliable)
		{
			if (FNetChannel* Channel = GetChannel(Ref.ChIndex))
			{
				Channel->ReceivedTimeout(Ref.ChSequence, Record.Sequence);
			}
		}
	}
}

bool FPacketConnection::WriteReliable(FNetChannel& Channel, bool bRestricted, TArray<FReliableRef>& OutRefs, double Now)
{
	// WriteReliable returns false only when the next due bunch does not fit. Bunches held back in
	// clear do not count as a full packet, so the caller goes on to other channels.
	const int64 MaxBits = static_cast<int64>(GetMaxBodyBytes()) * 8;
	TRingQueue<FNetChannel::FOutReliable>& Out = Channel.OutReliable;
	if (Channel.NumReliableDue == 0 || Out.empty())
	{
		return true;
	}
	// The first due bunch that stays behind (held back in clear, or past a full packet).
	uint32 FirstLeft = 0;
	int32 DueLeft = Channel.NumReliableDue;
	const uint32 Front = Out.front().Bunch.ChSequence;
	// Starts at the first due bunch instead of walking the whole backlog: with sequence 10 in
	// front and 14 first due, it begins at offset 4. DueLeft ends the walk once the last due bunch
	// has been seen.
	for (size_t Offset = Channel.FirstDueSequence > Front ? Channel.FirstDueSequence - Front : 0; DueLeft > 0 && Offset < Out.size(); ++Offset)
	{
		FNetChannel::FOutReliable& Entry = Out[Offset];
		if (!Entry.bNeedsSend)
		{
			continue;
		}
		--DueLeft;
		if (bRestricted && !Entry.bPlaintextAllowed)
		{
			FirstLeft = FirstLeft ? FirstLeft : Entry.Bunch.ChSequence;
			continue;
		}
		// Set again on each send. Until the peer acknowledges the opening, every bunch carries the
		// open flag and the name, so whichever arrives first can open the channel.
		Entry.Bunch.bOpen = Channel.bOpenedLocally && !Channel.bOpenAcked;
		Entry.Bunch.ChName = Entry.Bunch.bOpen ? Channel.Name : FName();
		// The spare bit is for the 0 that SendQueuedData writes after the last bunch.
		if (BodyWriter.GetNumBits() + Entry.Bunch.GetMaxWireBits() + 1 > MaxBits)
		{
			Channel.FirstDueSequence = FirstLeft ? FirstLeft : Entry.Bunch.ChSequence;
			return false;
		}
		Entry.Bunch.Write(BodyWriter);
		Channel.ClearDue(Entry);
		Channel.NumReliableNeverSent -= Entry.LastSentTime < 0.0 ? 1 : 0;
		Entry.LastSentTime = Now;
		// SendPacket numbers the packet being filled.
		Entry.LastSentPacket = NextSequence;
		OutRefs.Add(FReliableRef{Channel.Index, Entry.Bunch.ChSequence});
	}
	if (FirstLeft)
	{
		Channel.FirstDueSequence = FirstLeft;
	}
	return true;
}

bool FPacketConnection::WriteUnreliable(FNetChannel& Channel, bool bRestricted)
{
	const int64 MaxBits = static_cast<int64>(GetMaxBodyBytes()) * 8;
	while (!Channel.OutUnreliable.empty())
	{
		FNetChannel::FOutUnreliable& Entry = Channel.OutUnreliable.front();
		if (bRestricted && !Entry.bPlaintextAllowed)
		{
			// The queue goes out strictly from the front, so entries behind a held one wait with
			// it. True, because the packet still has room for other channels.
			return true;
		}
		Entry.Bunch.bOpen = Channel.bOpenedLocally && !Channel.bOpenAcked;
		Entry.Bunch.ChName = Entry.Bunch.bOpen ? Channel.Name : FName();
		if (BodyWriter.GetNumBits() + Entry.Bunch.GetMaxWireBits() + 1 > MaxBits)
		{
			return false;
		}
		Entry.Bunch.Write(BodyWriter);
		// An unreliable bunch is finished once written: it is not recorded with the packet or
		// resent, so its buffer can be reused.
		KeepSparePayload(std::move(Entry.Bunch.Payload));
		Channel.OutUnreliable.pop_front();
	}
	return true;
}

template <typename FWrite, typename FHasMore>
bool FPacketConnection::TakeFromPending(FChannelIndexSet& Pending, uint32& Next, bool FNetChannel::*InPending, FWrite&& Write, FHasMore&& HasMore)
{
	uint32 Cursor = Next;
	// At most one visit per channel listed at the start. Without that bound, channels that stay
	// listed because of HasMore would be visited forever.
	for (int32 Visits = Pending.Num(); Visits > 0 && !Pending.IsEmpty(); --Visits)
	{
		const uint32 Index = Pending.FindFrom(Cursor);
		Cursor = Index + 1;
		FNetChannel* Channel = GetChannel(Index);
		if (!Channel)
		{
			Pending.Remove(Index);
			continue;
		}
		const int64 BitsBefore = BodyWriter.GetNumBits();
		if (!Write(*Channel))
		{
			// A channel with a long backlog takes one packet's worth per round, so it cannot starve the rest.
			Next = BodyWriter.GetNumBits() > BitsBefore ? Index + 1 : Index;
			return false;
		}
		if (HasMore(*Channel))
		{
			// Only what may not go in clear yet stays behind.
			continue;
		}
		Channel->*InPending = false;
		Pending.Remove(Index);
	}
	return true;
}

bool FPacketConnection::SendQueuedData(double Now)
{
	ResendTimedOut(Now);
	// With the key set but the peer not yet proven to hold it, only what was queued before the key may go.
	const bool bRestricted = Encryption.HasKey() && !bSendEncrypted;
	FNetChannel& Control = *GetControlChannel();
	bool bSentAny = false;
	// Any positive allowance permits one whole packet, so the balance can go below zero. With 100
	// left, a 1200-byte datagram costs 1228 and leaves -1128, which takes about 11 ms to refill at
	// 100000 bytes per second.
	while (bOpen && Tokens > 0.0)
	{
		BodyWriter.Reset();
		TArray<FReliableRef>& Refs = ScratchRefs;
		Refs.Reset();
		const auto Reliable = [&](FNetChannel& Channel) { return WriteReliable(Channel, bRestricted, Refs, Now); };
		const auto Unreliable = [&](FNetChannel& Channel) { return WriteUnreliable(Channel, bRestricted); };
		// Reliable bunches first, the control channel's before all others; then unreliable ones in the room left.
		const bool bRoom = Reliable(Control) &&
						   TakeFromPending(ReliablePending, NextReliableChannel, &FNetChannel::bInReliablePending, Reliable,
							   [](const FNetChannel& Channel) { return Channel.NumReliableDue > 0; }) &&
						   Unreliable(Control);
		if (bRoom)
		{
			TakeFromPending(UnreliablePending, NextUnreliableChannel, &FNetChannel::bInUnreliablePending, Unreliable,
				[](const FNetChannel& Channel) { return !Channel.OutUnreliable.empty(); });
		}
		if (BodyWriter.GetNumBits() == 0)
		{
			break;
		}
		BodyWriter.WriteBit(0);
		// The move only lets SendPacket swap lists with the record; Refs is a usable empty list
		// again on the next round. False means sealing failed and the connection is now closed.
		if (!SendPacket(EPacketKind::Data, BodyWriter.GetData(), static_cast<int32>(BodyWriter.GetNumBytes()), std::move(Refs), Now))
		{
			break;
		}
		bSentAny = true;
	}
	return bSentAny;
}

bool FPacketConnection::SendPacket(EPacketKind Kind, const uint8* Body, int32 BodyBytes, TArray<FReliableRef>&& Reliable, double Now)
{
	// Resends go out under a new number too, so each sequence is sealed once. WriteReliable stored
	// this same number as LastSentPacket, so no other packet may be sent between filling a body
	// and this call.
	const uint64 Sequence = NextSequence++;
	FSentPacket& Record = SentPackets[static_cast<int32>(Sequence % SentPacketSlots)];
	if (Record.bInUse)
	{
		// No word on a packet this old will come any more.
		NakPacket(Record);
	}
	Record.Sequence = Sequence;
	Record.SentTime = Now;
	Record.bInUse = true;
	// The record's emptied list goes back to the caller, so filling packets reuses two lists.
	Record.Reliable.Reset();
	std::swap(Record.Reliable, Reliable);

	FPacketHeader Header;
	Header.Kind = Kind;
	Header.bEncrypted = bSendEncrypted;
	// Only the low 16 bits travel; the receiver's Expand restores the rest, while Seal below gets
	// the full number.
	Header.Sequence = static_cast<uint16>(Sequence);
	Header.Ack = static_cast<uint16>(Received.GetHighest());
	Header.AckBits = Received.GetAckBits();

	ScratchDatagram.Reset();
	uint8 HeaderBytes[FPacketHeader::Bytes];
	Header.Write(HeaderBytes);
	if (bSendEncrypted)
	{
		if (!Encryption.Seal(Sequence, HeaderBytes, FPacketHeader::Bytes, Body, BodyBytes, ScratchDatagram))
		{
			CloseInternal(TEXT("Packet encryption failed."), false, false, Now);
			return false;
		}
	}
	else
	{
		ScratchDatagram.Append(HeaderBytes, FPacketHeader::Bytes);
		if (BodyBytes > 0)
		{
			ScratchDatagram.Append(Body, BodyBytes);
		}
	}
	// The result is not checked: a datagram the transport could not send is handled like one lost
	// on the way, through missing acknowledgements or the resend timeout.
	Transport.Send(RemoteAddress, ScratchDatagram.GetData(), ScratchDatagram.Num(), Now);
	++Stats.PacketsSent;
	Stats.BytesSent += ScratchDatagram.Num();
	Tokens -= ScratchDatagram.Num() + UdpIpHeaderBytes;
	LastSendTime = Now;
	bAckPending = false;
	PacketsSinceSend = 0;
	return true;
}

void FPacketConnection::Close(const FString& Reason, double Now)
{
	CloseInternal(Reason, false, true, Now);
}

void FPacketConnection::CloseInternal(const FString& Reason, bool bByPeer, bool bNotifyPeer, double Now)
{
	if (!bOpen)
	{
		return;
	}
	const std::shared_ptr<FPacketConnection> KeepAlive = weak_from_this().lock();
	if (bNotifyPeer)
	{
		FBitWriter Writer(static_cast<int64>(GetMaxBodyBytes()) * 8);
		FString Text = Reason.Left(MaxCloseReasonChars);
		Writer << Text;
		// Twice, so that one lost datagram does not leave the peer waiting for its timeout.
		for (int32 Copy = 0; Copy < 2 && bOpen; ++Copy)
		{
			SendPacket(EPacketKind::Close, Writer.GetData(), static_cast<int32>(Writer.GetNumBytes()), {}, Now);
		}
	}
	// Cleared before the handler runs, so a Close called from inside it returns at once.
	bOpen = false;
	bClosedByPeer = bByPeer;
	CloseReason = Reason;
	if (bLogsClose)
	{
		UE_LOG(LogNet, Log, TEXT("Connection with %s closed%s: %s"), *RemoteAddress.ToString(), bByPeer ? TEXT(" by the peer") : TEXT(""),
			*Reason);
	}
	if (OnClosed)
	{
		// Called through a copy, so the handler may replace or clear OnClosed without destroying
		// the function being executed.
		const auto Callback = OnClosed;
		Callback(*this, Reason, bByPeer);
	}
}
