#pragma once

#include "Core/CoreTypes.h"

// Which of the last 1024 packet sequences have been accepted: a packet is new when it is ahead of the highest seen
// or inside the window and not yet marked. Used for every connected packet, encrypted or not, so a packet is
// processed at most once; the acknowledgement field is read off the same record.
class FReplayWindow
{
public:
	static constexpr int32 WindowSize = 1024;

	// True when Sequence has not been accepted and is not too old to tell.
	bool IsNew(uint64 Sequence) const;
	// Marks Sequence as accepted; call only after the packet proved genuine.
	void Accept(uint64 Sequence);

	// 0 until the first packet.
	uint64 GetHighest() const { return Highest; }
	bool HasAny() const { return bHasAny; }
	// Bit i set when Highest - 1 - i has been accepted (i < 32).
	uint32 GetAckBits() const;

	// The full sequence nearest to the highest seen whose low 16 bits are Wire.
	uint64 Expand(uint16 Wire) const;

private:
	bool IsMarked(uint64 Sequence) const;

	uint64 Bits[WindowSize / 64] = {};
	uint64 Highest = 0;
	bool bHasAny = false;
};
