/*
 * Checks that a move-only callable keeps its captured state when moved, and that a function
 * reference can call a lambda using the caller's locals.
 */
#include "Core/Function.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
TEST(Function, UniqueFunctionHoldsMoveOnlyStateAndFunctionRefCallsThrough)
{
	auto Owned = std::make_unique<int32>(5);
	TUniqueFunction<int32(int32)> Unique = [Owned = std::move(Owned)](int32 Add) { return *Owned + Add; };
	TUniqueFunction<int32(int32)> Moved = std::move(Unique);
	// Moving empties the source; Moved now owns the 5, so adding 2 gives 7.
	EXPECT_FALSE(Unique);
	ASSERT_TRUE(Moved);
	EXPECT_EQ(Moved(2), 7);

	const auto Apply = [](TFunctionRef<int32(int32)> Callback) { return Callback(3); };
	int32 Factor = 4;
	EXPECT_EQ(Apply([&Factor](int32 V) { return V * Factor; }), 12);

	TFunction<void()> Empty;
	EXPECT_FALSE(Empty);
}
} // namespace
