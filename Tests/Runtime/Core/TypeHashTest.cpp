#include "Core/TypeHash.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Distinct values of the hash's low 7 bits (the in-group tag of a flat table) and of its top 7 bits (where the group
// probe starts), over 1,024 keys.
struct FSpread
{
	size_t LowTags = 0;
	size_t HighGroups = 0;
};

template <typename KeyOfIndex>
FSpread SpreadOf(KeyOfIndex KeyOf)
{
	std::set<size_t> Low;
	std::set<size_t> High;
	for (int32 Index = 0; Index < 1024; ++Index)
	{
		const size_t Hash = FMixedTypeHasher()(KeyOf(Index));
		Low.insert(Hash & 0x7F);
		High.insert(Hash >> 57);
	}
	return {Low.size(), High.size()};
}

// Near-identity hashes (counters, pointers into one arena) must still fill both ends of the hash, or a flat table
// puts every key in the same few groups and each lookup walks a long probe.
TEST(TypeHash, MixedHashSpreadsCountersAndPointersOverBothEnds)
{
	alignas(64) static char Arena[1024 * 64];
	const FSpread Counters = SpreadOf([](int32 Index) { return static_cast<uint64>(Index); });
	const FSpread Pointers = SpreadOf([](int32 Index) { return static_cast<const void*>(&Arena[Index * 64]); });
	const FSpread HighWords = SpreadOf([](int32 Index) { return static_cast<uint64>(Index) << 40; });
	for (const FSpread& Spread : {Counters, Pointers, HighWords})
	{
		EXPECT_GE(Spread.LowTags, 100u);
		EXPECT_GE(Spread.HighGroups, 100u);
	}
}
} // namespace
