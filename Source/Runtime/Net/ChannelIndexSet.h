#pragma once

#include "Core/CoreTypes.h"

#include <vector>

// A set of channel numbers, one bit each: adding and removing never allocate once the highest number has been
// seen, and walking it goes in number order from any start, wrapping round.
class FChannelIndexSet
{
public:
	static constexpr uint32 None = ~0u;

	// True when the number was not in the set.
	bool Add(uint32 Index);
	void Remove(uint32 Index);
	bool Contains(uint32 Index) const;
	int32 Num() const { return Count; }
	bool IsEmpty() const { return Count == 0; }
	// The lowest number at or above Start, else the lowest of all; None when empty.
	uint32 FindFrom(uint32 Start) const;

private:
	// The lowest number at or above Start, or None.
	uint32 FindAtOrAbove(uint32 Start) const;

	std::vector<uint64> Words;
	int32 Count = 0;
};
