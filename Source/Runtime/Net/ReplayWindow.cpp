/*
 * Records accepted sequences in a ring of bits, one slot per sequence modulo the window size.
 * Expand restores the full sequence, IsNew tests it and Accept marks it.
 */
#include "Net/ReplayWindow.h"

namespace
{
constexpr uint64 SequenceSpan = 1u << 16;
}

bool FReplayWindow::IsMarked(uint64 Sequence) const
{
	// Sequence 1500 has slot 476: word 7, bit 28.
	const uint64 Slot = Sequence % WindowSize;
	return (Bits[Slot / 64] >> (Slot % 64)) & 1;
}

bool FReplayWindow::IsNew(uint64 Sequence) const
{
	if (!bHasAny || Sequence > Highest)
	{
		return true;
	}
	if (Highest - Sequence >= WindowSize)
	{
		return false;
	}
	return !IsMarked(Sequence);
}

void FReplayWindow::Accept(uint64 Sequence)
{
	if (!IsNew(Sequence))
	{
		return;
	}
	if (!bHasAny || Sequence > Highest)
	{
		// Clear the slots the window moves past.
		const uint64 Start = bHasAny ? Highest + 1 : Sequence;
		const uint64 Count = Sequence - Start + 1;
		// A jump this long passes all slots, so the whole ring is cleared.
		if (!bHasAny || Count >= WindowSize)
		{
			for (uint64& Word : Bits)
			{
				Word = 0;
			}
		}
		else
		{
			for (uint64 Step = Start; Step <= Sequence; ++Step)
			{
				const uint64 Slot = Step % WindowSize;
				Bits[Slot / 64] &= ~(uint64(1) << (Slot % 64));
			}
		}
		Highest = Sequence;
		bHasAny = true;
	}
	const uint64 Slot = Sequence % WindowSize;
	Bits[Slot / 64] |= uint64(1) << (Slot % 64);
}

uint32 FReplayWindow::GetAckBits() const
{
	uint32 Result = 0;
	// The second condition keeps Highest - 1 - Index from wrapping below 0.
	for (uint32 Index = 0; Index < 32 && Index + 1 <= Highest; ++Index)
	{
		if (IsMarked(Highest - 1 - Index))
		{
			Result |= 1u << Index;
		}
	}
	return bHasAny ? Result : 0;
}

uint64 FReplayWindow::Expand(uint16 Wire) const
{
	// With Highest 65540 and Wire 65530, the candidate is 131066, more than 32768 ahead, so it
	// drops back to 65530.
	const uint64 Base = Highest & ~(SequenceSpan - 1);
	uint64 Candidate = Base | Wire;
	// Pick whichever of the three nearby wraps is closest to the highest seen.
	if (Candidate + SequenceSpan / 2 < Highest)
	{
		Candidate += SequenceSpan;
	}
	else if (Candidate > Highest + SequenceSpan / 2 && Candidate >= SequenceSpan)
	{
		Candidate -= SequenceSpan;
	}
	return Candidate;
}
