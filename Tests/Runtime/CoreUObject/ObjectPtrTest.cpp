// Object references compared with raw pointers of their class, of a derived class and const ones, with each other and
// with null, from either side: each comparison must pick one reading in every compiler and compare the addresses.

#include "CoreUObject/ObjectPtr.h"

#include <gtest/gtest.h>

namespace
{
struct FBase
{
	int Value = 0;
};
struct FDerived : FBase
{
};

// Both sides of every operator, so a reading that only one argument order gets right shows.
template <typename L, typename R>
void ExpectSame(const L& Left, const R& Right, bool bSame)
{
	EXPECT_EQ(Left == Right, bSame);
	EXPECT_EQ(Right == Left, bSame);
	EXPECT_EQ(Left != Right, !bSame);
	EXPECT_EQ(Right != Left, !bSame);
}
} // namespace

TEST(ObjectPtrTest, ComparesAddressesWithEveryKindOfPointer)
{
	FDerived First;
	FDerived Second;
	const TObjectPtr<FBase> Base(&First);
	const TObjectPtr<FDerived> Derived(&First);
	const TObjectPtr<FBase> Empty;

	ExpectSame(Base, static_cast<FBase*>(&First), true);
	ExpectSame(Base, static_cast<FBase*>(&Second), false);
	ExpectSame(Base, &First, true);
	ExpectSame(Base, &Second, false);
	ExpectSame(Base, static_cast<const FBase*>(&First), true);
	ExpectSame(Base, static_cast<const FBase*>(&Second), false);
	ExpectSame(Base, Derived, true);
	ExpectSame(Base, TObjectPtr<FDerived>(&Second), false);
	ExpectSame(Base, TObjectPtr<FBase>(&First), true);
	ExpectSame(Base, nullptr, false);
	ExpectSame(Empty, nullptr, true);
	ExpectSame(Empty, static_cast<FBase*>(nullptr), true);
}
