/*
 * Splits outgoing payloads into bunches, keeps reliable ones until the peer acknowledges them, and
 * puts incoming bunches back together as whole payloads. Sending runs from SendBunch through
 * QueueBunch into the two outgoing queues; acknowledgement, loss and timeout calls then retire a
 * reliable entry or mark it due again. Receiving runs from ReceivedBunch through the reliable or
 * unreliable path to Deliver and the OnReceive hook. The byte counts kept here are also part of
 * totals on the connection, so both must change together.
 */
#include "Net/NetChannel.h"

#include "Core/PlatformMisc.h"
#include "Net/NetLog.h"
#include "Net/PacketConnection.h"

#include <algorithm>

namespace
{
// What a buffered bunch costs beyond its payload, for the reordering budget.
constexpr int32 BufferedBunchOverhead = 64;

// An empty payload still takes one bunch. 1024 bytes give 1 piece, 1025 give (1025 + 1023) / 1024
// = 2.
int32 CountPieces(int32 NumBytes)
{
	return NumBytes <= FNetBunch::MaxPayloadBytes ? 1 : (NumBytes + FNetBunch::MaxPayloadBytes - 1) / FNetBunch::MaxPayloadBytes;
}

// What a waiting bunch will take of a packet, near enough for the sender's budget: its payload and a typical
// header (flags and three small packed integers).
int64 GetDueSize(const FNetBunch& Bunch)
{
	return static_cast<int64>(Bunch.Payload.Num()) + 4;
}
} // namespace

// A channel the peer opened needs no acknowledgement of its opening; a local one waits for
// ReceivedAck to set bOpenAcked.
FNetChannel::FNetChannel(FPacketConnection& InConnection, uint32 InIndex, FName InName, bool bInOpenedLocally)
	: Connection(InConnection), Index(InIndex), Name(InName), bOpenedLocally(bInOpenedLocally), bOpenAcked(!bInOpenedLocally)
{
}

bool FNetChannel::SendBunch(const uint8* Data, int32 NumBytes, bool bReliable)
{
	if (bClosing || bClosedByPeer || !Connection.IsOpen() || NumBytes < 0)
	{
		return false;
	}
	if (NumBytes > Connection.GetSettings().MaxMessageBytes)
	{
		UE_LOG(LogNet, Warning, TEXT("Channel %u refused a %d-byte payload (the limit is %d)."), Index, NumBytes,
			Connection.GetSettings().MaxMessageBytes);
		return false;
	}
	const int32 Pieces = CountPieces(NumBytes);
	// Checked for the whole message before any piece is queued, so the limit cannot leave half a
	// message behind. With a limit of 256, 250 waiting bunches and 7 new pieces make 257 and close
	// the connection.
	if (bReliable && static_cast<int32>(OutReliable.size()) + Pieces > Connection.GetSettings().MaxReliableBacklog)
	{
		Connection.CloseInternal(FString::Printf(TEXT("Outgoing reliable buffer overflow on channel %u."), Index), false, true,
			Connection.LastKnownTime);
		return false;
	}
	for (int32 Piece = 0; Piece < Pieces; ++Piece)
	{
		FNetBunch Bunch;
		Bunch.ChIndex = Index;
		Bunch.bReliable = bReliable;
		Bunch.bPartial = Pieces > 1;
		Bunch.bPartialInitial = Bunch.bPartial && Piece == 0;
		Bunch.bPartialFinal = Bunch.bPartial && Piece == Pieces - 1;
		// 2500 bytes give offsets 0, 1024 and 2048 with counts 1024, 1024 and 452.
		const int32 Start = Piece * FNetBunch::MaxPayloadBytes;
		const int32 Count = std::min(FNetBunch::MaxPayloadBytes, NumBytes - Start);
		if (Count > 0)
		{
			Bunch.Payload = Connection.TakeSparePayload();
			Bunch.Payload.Append(Data + Start, Count);
		}
		QueueBunch(std::move(Bunch));
	}
	return true;
}

void FNetChannel::Prefetch() const
{
	FPlatformMisc::Prefetch(this);
	FPlatformMisc::Prefetch(&OutReliable);
	FPlatformMisc::Prefetch(&NumReliableNeverSent);
}

void FNetChannel::PrefetchOldestReliable() const
{
	if (!OutReliable.empty())
	{
		FPlatformMisc::Prefetch(&OutReliable.front());
	}
}

void FNetChannel::QueueBunch(FNetBunch&& Bunch)
{
	if (Bunch.bReliable)
	{
		// Sequences follow queue order without gaps, which FindOutReliable relies on.
		Bunch.ChSequence = NextOutReliable++;
		FOutReliable& Entry = OutReliable.emplace_back();
		Entry.Bunch = std::move(Bunch);
		Entry.bPlaintextAllowed = Connection.CanSendPlaintextNow();
		++NumReliableNeverSent;
		MarkDue(Entry);
		return;
	}
	if (Bunch.bPartial)
	{
		Bunch.ChSequence = NextOutUnreliable++;
	}
	FOutUnreliable Entry;
	Entry.Bunch = std::move(Bunch);
	Entry.bPlaintextAllowed = Connection.CanSendPlaintextNow();
	OutUnreliable.push_back(std::move(Entry));
	Connection.MarkUnreliablePending(*this);
	// Over the limit the oldest entries go, not the new one. With a limit of 4 and a three-piece
	// message in front, a fifth entry removes all three pieces.
	while (static_cast<int32>(OutUnreliable.size()) > Connection.GetSettings().MaxUnreliableQueue)
	{
		OutUnreliable.pop_front();
		// The rest of a message whose first piece went is useless; drop it with it.
		while (!OutUnreliable.empty() && OutUnreliable.front().Bunch.bPartial && !OutUnreliable.front().Bunch.bPartialInitial)
		{
			OutUnreliable.pop_front();
		}
	}
}

// The close takes the next reliable sequence, so the peer handles it after every reliable bunch
// queued before it. Once bClosing is set, SendBunch returns false and a second Close does nothing.
void FNetChannel::Close()
{
	if (bClosing || bClosedByPeer || !Connection.IsOpen())
	{
		return;
	}
	FNetBunch Bunch;
	Bunch.ChIndex = Index;
	Bunch.bReliable = true;
	Bunch.bClose = true;
	QueueBunch(std::move(Bunch));
	bClosing = true;
	Connection.NoteClosing(*this);
}

void FNetChannel::MarkDue(FOutReliable& Entry)
{
	if (Entry.bNeedsSend || Entry.bAcked)
	{
		return;
	}
	Entry.bNeedsSend = true;
	// With nothing due the old bound is stale and is replaced; otherwise it only moves down, as
	// when 7 is lost while 9 waits.
	FirstDueSequence = NumReliableDue == 0 ? Entry.Bunch.ChSequence : std::min(FirstDueSequence, Entry.Bunch.ChSequence);
	++NumReliableDue;
	const int64 Bytes = GetDueSize(Entry.Bunch);
	DueBytes += Bytes;
	Connection.DueReliableBytes += Bytes;
	Connection.MarkReliablePending(*this);
}

// Must run while the entry still has its payload, since the size subtracted has to equal the size
// MarkDue added. FirstDueSequence stays as it is: removing an entry can only raise the true
// minimum, so the old value remains a lower bound.
void FNetChannel::ClearDue(FOutReliable& Entry)
{
	if (!Entry.bNeedsSend)
	{
		return;
	}
	Entry.bNeedsSend = false;
	--NumReliableDue;
	const int64 Bytes = GetDueSize(Entry.Bunch);
	DueBytes -= Bytes;
	Connection.DueReliableBytes -= Bytes;
}

// Finds the entry by offset: with 5 at the front, 8 is index 3. A sequence below the front has
// already been retired and one past the end was never queued; both give null.
FNetChannel::FOutReliable* FNetChannel::FindOutReliable(uint32 Sequence)
{
	if (OutReliable.empty() || Sequence < OutReliable.front().Bunch.ChSequence)
	{
		return nullptr;
	}
	const size_t Offset = Sequence - OutReliable.front().Bunch.ChSequence;
	return Offset < OutReliable.size() ? &OutReliable[Offset] : nullptr;
}

void FNetChannel::ReceivedAck(uint32 Sequence)
{
	FOutReliable* Entry = FindOutReliable(Sequence);
	if (!Entry || Entry->bAcked)
	{
		return;
	}
	Entry->bAcked = true;
	// Acknowledged through an earlier copy while a resend waited: the resend is not needed.
	ClearDue(*Entry);
	if (Entry->Bunch.bOpen)
	{
		bOpenAcked = true;
	}
	// Entries leave only from the front, which keeps the queue consecutive. If 6 is acknowledged
	// before 5, it stays, marked, until 5 is too, and then both go.
	while (!OutReliable.empty() && OutReliable.front().bAcked)
	{
		Connection.KeepSparePayload(std::move(OutReliable.front().Bunch.Payload));
		OutReliable.pop_front();
	}
}

void FNetChannel::ReceivedNak(uint32 Sequence)
{
	FOutReliable* Entry = FindOutReliable(Sequence);
	if (Entry && !Entry->bAcked && !Entry->bNeedsSend)
	{
		MarkDue(*Entry);
		++Connection.Stats.ReliableResends;
	}
}

void FNetChannel::ReceivedTimeout(uint32 Sequence, uint64 Packet)
{
	const FOutReliable* Entry = FindOutReliable(Sequence);
	if (Entry && Entry->LastSentPacket == Packet)
	{
		ReceivedNak(Sequence);
	}
}

int32 FNetChannel::GetBufferCost(const FNetBunch& Bunch) const
{
	// A bunch that is next in turn is delivered at once, and older or already held ones are
	// duplicates, so none of them costs anything. A 100-byte bunch ahead of its turn costs 164.
	if (!Bunch.bReliable || Bunch.ChSequence <= NextInReliable || InReliable.count(Bunch.ChSequence) != 0)
	{
		return 0;
	}
	return Bunch.Payload.Num() + BufferedBunchOverhead;
}

EChannelError FNetChannel::ReceivedBunch(FNetBunch&& Bunch)
{
	if (bClosedByPeer)
	{
		return EChannelError::None;
	}
	return Bunch.bReliable ? DeliverReliable(std::move(Bunch)) : DeliverUnreliable(std::move(Bunch));
}

EChannelError FNetChannel::DeliverReliable(FNetBunch&& Bunch)
{
	const uint32 Sequence = Bunch.ChSequence;
	if (Sequence < NextInReliable)
	{
		return EChannelError::None;
	}
	// The test above keeps this unsigned subtraction from wrapping. With 10 expected and a backlog
	// of 256, 265 is accepted and 266 refused.
	if (Sequence - NextInReliable >= static_cast<uint32>(Connection.GetSettings().MaxReliableBacklog))
	{
		return EChannelError::SequenceOutOfWindow;
	}
	if (Sequence > NextInReliable)
	{
		if (InReliable.count(Sequence) == 0)
		{
			const int32 Cost = GetBufferCost(Bunch);
			InReliableBytes += Cost;
			Connection.BufferedBytes += Cost;
			InReliable.emplace(Sequence, std::move(Bunch));
		}
		return EChannelError::None;
	}

	FNetBunch Current = std::move(Bunch);
	// Handles the expected bunch, then each held one that follows without a gap. If 4 arrives
	// while 5, 6 and 8 are held, 4 to 6 are handled and 8 stays.
	for (;;)
	{
		++NextInReliable;
		const bool bClose = Current.bClose;
		if (Current.bPartial)
		{
			// Equal flags are wrong either way: a first piece while a message is open, or a later
			// piece with none open.
			if (Current.bPartialInitial == bInReliablePartial)
			{
				return EChannelError::BadPartialSequence;
			}
			bInReliablePartial = true;
			InReliablePartial.Append(Current.Payload);
			if (InReliablePartial.Num() > Connection.GetSettings().MaxMessageBytes)
			{
				return EChannelError::MessageTooLarge;
			}
			if (Current.bPartialFinal)
			{
				TArray<uint8> Whole = std::move(InReliablePartial);
				InReliablePartial.Reset();
				bInReliablePartial = false;
				Deliver(Whole, true);
			}
		}
		else
		{
			if (bInReliablePartial)
			{
				return EChannelError::BadPartialSequence;
			}
			// A bare close has nothing to deliver, but an ordinary empty bunch still reaches the
			// handler.
			if (!bClose || Current.Payload.Num() > 0)
			{
				Deliver(Current.Payload, true);
			}
		}
		if (bClose)
		{
			bClosedByPeer = true;
			Connection.NoteClosing(*this);
			// Bunches held past the close will not be delivered, so their bytes leave the
			// connection's total before the map is emptied.
			Connection.BufferedBytes -= InReliableBytes;
			InReliableBytes = 0;
			InReliable.clear();
			if (OnClosedByPeer)
			{
				OnClosedByPeer(*this);
			}
			return EChannelError::None;
		}
		// The handler may have closed the connection during Deliver; held bunches are then left
		// undelivered.
		if (!Connection.IsOpen())
		{
			return EChannelError::None;
		}
		const auto Next = InReliable.find(NextInReliable);
		if (Next == InReliable.end())
		{
			return EChannelError::None;
		}
		// Worked out directly, because GetBufferCost returns 0 for a bunch that is in the map.
		const int32 Cost = Next->second.Payload.Num() + BufferedBunchOverhead;
		InReliableBytes -= Cost;
		Connection.BufferedBytes -= Cost;
		Current = std::move(Next->second);
		InReliable.erase(Next);
	}
}

EChannelError FNetChannel::DeliverUnreliable(FNetBunch&& Bunch)
{
	// A whole bunch abandons any message still being assembled; its remaining pieces are then
	// dropped below.
	if (!Bunch.bPartial)
	{
		bInUnreliablePartial = false;
		InUnreliablePartial.Reset();
		Deliver(Bunch.Payload, false);
		return EChannelError::None;
	}
	// Pieces must follow one another exactly; a gap drops the message, as losing any piece would.
	const bool bContinues = bInUnreliablePartial && !Bunch.bPartialInitial && Bunch.ChSequence == LastUnreliablePiece + 1;
	if (Bunch.bPartialInitial)
	{
		bInUnreliablePartial = true;
		InUnreliablePartial = std::move(Bunch.Payload);
	}
	else if (bContinues)
	{
		InUnreliablePartial.Append(Bunch.Payload);
	}
	else
	{
		// If 6 is lost between 5 and 7, 7 ends up here, and so do the pieces after it until a new
		// first piece arrives.
		bInUnreliablePartial = false;
		InUnreliablePartial.Reset();
		return EChannelError::None;
	}
	LastUnreliablePiece = Bunch.ChSequence;
	if (InUnreliablePartial.Num() > Connection.GetSettings().MaxMessageBytes)
	{
		return EChannelError::MessageTooLarge;
	}
	if (Bunch.bPartialFinal)
	{
		TArray<uint8> Whole = std::move(InUnreliablePartial);
		InUnreliablePartial.Reset();
		bInUnreliablePartial = false;
		Deliver(Whole, false);
	}
	return EChannelError::None;
}

void FNetChannel::Deliver(const TArray<uint8>& Payload, bool bReliable)
{
	ReceivedPayload(Payload, bReliable);
}

void FNetChannel::ReceivedPayload(const TArray<uint8>& Payload, bool bReliable)
{
	if (OnReceive)
	{
		OnReceive(*this, Payload, bReliable);
	}
}
