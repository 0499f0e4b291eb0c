/*
 * Keeps channel numbers as bits in 64-bit words, number 70 being bit 6 of word 1. Add grows the
 * words on demand and Count follows each real change, so repeated adds or removes do not skew it.
 */
#include "Net/ChannelIndexSet.h"

#include <bit>

bool FChannelIndexSet::Add(uint32 Index)
{
	const size_t Word = Index / 64;
	if (Word >= Words.size())
	{
		Words.resize(Word + 1, 0);
	}
	const uint64 Bit = uint64(1) << (Index % 64);
	if (Words[Word] & Bit)
	{
		return false;
	}
	Words[Word] |= Bit;
	++Count;
	return true;
}

void FChannelIndexSet::Remove(uint32 Index)
{
	const size_t Word = Index / 64;
	const uint64 Bit = uint64(1) << (Index % 64);
	if (Word < Words.size() && (Words[Word] & Bit))
	{
		Words[Word] &= ~Bit;
		--Count;
	}
}

bool FChannelIndexSet::Contains(uint32 Index) const
{
	const size_t Word = Index / 64;
	return Word < Words.size() && (Words[Word] >> (Index % 64) & 1) != 0;
}

uint32 FChannelIndexSet::FindFrom(uint32 Start) const
{
	if (Count == 0)
	{
		return None;
	}
	const uint32 Found = FindAtOrAbove(Start);
	return Found != None ? Found : FindAtOrAbove(0);
}

uint32 FChannelIndexSet::FindAtOrAbove(uint32 Start) const
{
	size_t Word = Start / 64;
	if (Word >= Words.size())
	{
		return None;
	}
	// The mask hides numbers below Start: for 70 it clears the low six bits of word 1, so a set
	// bit 9 gives 64 + 9 = 73.
	uint64 Bits = Words[Word] & (~uint64(0) << (Start % 64));
	while (Bits == 0)
	{
		if (++Word >= Words.size())
		{
			return None;
		}
		Bits = Words[Word];
	}
	return static_cast<uint32>(Word * 64 + std::countr_zero(Bits));
}
