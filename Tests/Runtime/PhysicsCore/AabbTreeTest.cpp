/*
 * Checks the bounding box tree against plain containers that hold the same boxes. Each change to
 * the tree is mirrored in a map or array, and the tree's queries and ray casts must then agree
 * with a linear search over that mirror. Random boxes come from streams with fixed seeds, so a
 * failure can be repeated. Further tests cover proxies created and removed in batches, the depth
 * after sorted insertion, and the rounding of stored bounds.
 */
#include "Core/Math/Math.h"
#include "PhysicsCore/AabbTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
// Spread limits the centre on each axis and MaxSize is half the largest edge: with 40, edges run
// from 1 to 80. Each call advances the stream, so an added or removed call changes the boxes drawn
// after it.
FBox RandomBox(const FRandomStream& Stream, double Spread, double MaxSize)
{
	const FVector Centre(Stream.FRandRange(-Spread, Spread), Stream.FRandRange(-Spread, Spread), Stream.FRandRange(-Spread, Spread));
	const FVector Extent(Stream.FRandRange(0.5, MaxSize), Stream.FRandRange(0.5, MaxSize), Stream.FRandRange(0.5, MaxSize));
	return FBox(Centre - Extent, Centre + Extent);
}

// A batch of random boxes created together, their user data counting on from NextUserData; each proxy's box goes
// into Live. Gives the ids in the order of the boxes.
TArray<int32> CreateRandomBatch(FAabbTree& Tree, const FRandomStream& Stream, int32 Count, double Spread, int32& NextUserData,
	std::map<int32, FBox>& Live)
{
	TArray<FBox> Bounds;
	TArray<int32> UserData;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Bounds.Add(RandomBox(Stream, Spread, 40.0));
		UserData.Add(NextUserData++);
	}
	TArray<int32> Ids;
	Tree.CreateProxies(Bounds, UserData, Ids);
	// Relies on the ids coming back in the order of the boxes given.
	for (int32 Index = 0; Index < Ids.Num(); ++Index)
	{
		Live[Ids[Index]] = Bounds[Index];
	}
	return Ids;
}

// Entry time of a ray into a box, or a negative value when it misses within [0, 1].
double EntryTime(const FBox& Box, const FVector& Start, const FVector& Delta)
{
	// Cuts the ray's time range down axis by axis to the part between the box's two faces; it hits
	// if some range remains. For a box from 10 to 20 on X, a start at 0 and a delta of 40, the
	// times are 0.25 and 0.5, so it enters at 0.25 if the other axes allow it. A start inside the
	// box gives 0.
	double Enter = 0.0;
	double Exit = 1.0;
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// A ray parallel to these faces never crosses them, and dividing by zero would give no
		// usable time. It misses if it starts outside them, and otherwise this axis sets no limit.
		if (Delta[Axis] == 0.0)
		{
			if (Start[Axis] < Box.Min[Axis] || Start[Axis] > Box.Max[Axis])
			{
				return -1.0;
			}
			continue;
		}
		double T0 = (Box.Min[Axis] - Start[Axis]) / Delta[Axis];
		double T1 = (Box.Max[Axis] - Start[Axis]) / Delta[Axis];
		// A ray that runs in the negative direction meets the maximum face first.
		if (T0 > T1)
		{
			std::swap(T0, T1);
		}
		Enter = FMath::Max(Enter, T0);
		Exit = FMath::Min(Exit, T1);
	}
	return Enter <= Exit ? Enter : -1.0;
}

TEST(AabbTree, StaysValidThroughInsertsMovesAndRemovals)
{
	FAabbTree Tree;
	FRandomStream Stream(5);
	std::map<int32, FBox> Live;
	for (int32 Step = 0; Step < 4000; ++Step)
	{
		// Draws 0 to 4 create, 5 to 7 move and 8 or 9 destroy, so the tree grows on the whole
		// while all three kinds of step stay mixed. An empty tree can only create.
		const int32 Action = Stream.RandRange(0, 9);
		if (Live.empty() || Action < 5)
		{
			const FBox Box = RandomBox(Stream, 1000.0, 50.0);
			const int32 Proxy = Tree.CreateProxy(Box, Step);
			Live[Proxy] = Box;
			EXPECT_EQ(Tree.GetUserData(Proxy), Step);
		}
		else
		{
			auto It = Live.begin();
			std::advance(It, Stream.RandRange(0, static_cast<int32>(Live.size()) - 1));
			if (Action < 8)
			{
				const FBox Moved = It->second.ShiftBy(FVector(Stream.FRandRange(-20.0, 20.0), 0, Stream.FRandRange(-20.0, 20.0)));
				Tree.MoveProxy(It->first, Moved);
				It->second = Moved;
				// The stored box may be larger than the one given, so it is tested for containing
				// both corners and not for being equal.
				EXPECT_TRUE(Tree.GetStoredBounds(It->first).IsInsideOrOn(Moved.Min));
				EXPECT_TRUE(Tree.GetStoredBounds(It->first).IsInsideOrOn(Moved.Max));
			}
			else
			{
				Tree.DestroyProxy(It->first);
				EXPECT_FALSE(Tree.IsValidProxy(It->first));
				Live.erase(It);
			}
		}
		if (Step % 500 == 0)
		{
			ASSERT_TRUE(Tree.Validate()) << Step;
		}
	}
	ASSERT_TRUE(Tree.Validate());
	EXPECT_EQ(Tree.GetProxyCount(), static_cast<int32>(Live.size()));
}

TEST(AabbTree, QueriesFindExactlyWhatBruteForceFinds)
{
	FAabbTree Tree;
	FRandomStream Stream(11);
	TArray<FBox> Boxes;
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		// The user data is the box's index in the array, which lets results from the tree be
		// compared with the linear search.
		Boxes.Add(RandomBox(Stream, 2000.0, 80.0));
		Tree.CreateProxy(Boxes.Last(), Index);
	}
	for (int32 Query = 0; Query < 200; ++Query)
	{
		const FBox Region = RandomBox(Stream, 2000.0, 300.0);
		TArray<int32> Found;
		Tree.QueryBox(Region, [&Found](int32 UserData) {
			Found.Add(UserData);
			return true;
		});
		// The tree visits boxes in an order of its own, while the expected list is built in rising
		// order.
		Found.Sort();
		TArray<int32> Expected;
		for (int32 Index = 0; Index < Boxes.Num(); ++Index)
		{
			if (Boxes[Index].Intersect(Region))
			{
				Expected.Add(Index);
			}
		}
		EXPECT_EQ(Found, Expected);

		// Nearest first along a ray: with every visit clipping the walk, exactly the first box entered is found first.
		const FVector Start(Stream.FRandRange(-2500.0, 2500.0), Stream.FRandRange(-2500.0, 2500.0), Stream.FRandRange(-2500.0, 2500.0));
		const FVector Delta = Stream.GetUnitVector() * 4000.0;
		// 2.0 lies beyond the end of the ray at 1.0, so it stands for no hit here and in the
		// tree's result below.
		double BruteBest = 2.0;
		for (const FBox& Box : Boxes)
		{
			const double Entry = EntryTime(Box, Start, Delta);
			if (Entry >= 0.0)
			{
				BruteBest = FMath::Min(BruteBest, Entry);
			}
		}
		double TreeBest = 2.0;
		Tree.RayCast(Start, Delta, FVector::ZeroVector, 1.0, [&](int32 UserData, double) {
			// A visited box may still be missed, since the stored bounds can be larger than the
			// real ones, so the entry is worked out again from the real box.
			const double Entry = EntryTime(Boxes[UserData], Start, Delta);
			if (Entry >= 0.0 && Entry < TreeBest)
			{
				TreeBest = Entry;
			}
			// The returned value becomes the new end of the ray, so boxes beyond the best hit can
			// be skipped. The limit of 1.0 keeps the starting value of 2.0 from lengthening the
			// ray.
			return FMath::Min(TreeBest, 1.0);
		});
		EXPECT_DOUBLE_EQ(TreeBest, BruteBest);
	}
}

TEST(AabbTree, ProxiesCreatedTogetherAreFoundAndRemovedLikeSingleOnes)
{
	FAabbTree Tree;
	FRandomStream Stream(23);
	std::map<int32, FBox> Live;
	int32 NextUserData = 0;
	// Batches of every kind of size, among single proxies, into an empty tree first.
	for (const int32 BatchSize : {7, 1, 0, 2, 85, 3, 40})
	{
		const int32 FirstUserData = NextUserData;
		const TArray<int32> Ids = CreateRandomBatch(Tree, Stream, BatchSize, 800.0, NextUserData, Live);
		ASSERT_EQ(Ids.Num(), BatchSize);
		for (int32 Index = 0; Index < BatchSize; ++Index)
		{
			EXPECT_EQ(Tree.GetUserData(Ids[Index]), FirstUserData + Index);
		}
		const FBox Single = RandomBox(Stream, 800.0, 40.0);
		Live[Tree.CreateProxy(Single, NextUserData++)] = Single;
		ASSERT_TRUE(Tree.Validate()) << BatchSize;
	}
	EXPECT_EQ(Tree.GetProxyCount(), static_cast<int32>(Live.size()));

	const auto FindAll = [&Tree](const FBox& Region) {
		TArray<int32> Found;
		Tree.QueryBox(Region, [&Found](int32 UserData) {
			Found.Add(UserData);
			return true;
		});
		Found.Sort();
		return Found;
	};
	std::map<int32, int32> UserDataOf;
	for (const auto& [Id, Box] : Live)
	{
		UserDataOf[Id] = Tree.GetUserData(Id);
	}
	for (int32 Query = 0; Query < 100; ++Query)
	{
		const FBox Region = RandomBox(Stream, 800.0, 200.0);
		TArray<int32> Expected;
		for (const auto& [Id, Box] : Live)
		{
			if (Box.Intersect(Region))
			{
				Expected.Add(UserDataOf[Id]);
			}
		}
		Expected.Sort();
		EXPECT_EQ(FindAll(Region), Expected);
	}
	// Live is left unchanged here, so removing proxies from the tree while walking the map is
	// fine.
	for (const auto& [Id, Box] : Live)
	{
		Tree.DestroyProxy(Id);
	}
	EXPECT_TRUE(Tree.Validate());
	EXPECT_EQ(Tree.GetProxyCount(), 0);
	EXPECT_TRUE(FindAll(FBox(FVector(-1e4), FVector(1e4))).IsEmpty());
}

TEST(AabbTree, ProxiesRemovedTogetherLeaveTheTreeAsRemovingThemOneByOneWould)
{
	FAabbTree Tree;
	FRandomStream Stream(31);
	std::map<int32, FBox> Live;
	TArray<TArray<int32>> Batches;
	int32 NextUserData = 0;
	const auto AddBatch = [&](int32 Count) { Batches.Add(CreateRandomBatch(Tree, Stream, Count, 900.0, NextUserData, Live)); };
	for (int32 Round = 0; Round < 12; ++Round)
	{
		AddBatch(Stream.RandRange(1, 90));
		const FBox Single = RandomBox(Stream, 900.0, 40.0);
		Live[Tree.CreateProxy(Single, NextUserData++)] = Single;
	}
	// A failed ASSERT inside this lambda leaves only the lambda; the test itself carries on with
	// its next step.
	const auto CheckAgainstLive = [&](const char* Step) {
		ASSERT_TRUE(Tree.Validate()) << Step;
		ASSERT_EQ(Tree.GetProxyCount(), static_cast<int32>(Live.size())) << Step;
		for (int32 Query = 0; Query < 40; ++Query)
		{
			const FBox Region = RandomBox(Stream, 900.0, 250.0);
			int32 Found = 0;
			Tree.QueryBox(Region, [&Found](int32) {
				++Found;
				return true;
			});
			int32 Expected = 0;
			for (const auto& [Id, Box] : Live)
			{
				Expected += Box.Intersect(Region) ? 1 : 0;
			}
			EXPECT_EQ(Found, Expected) << Step;
		}
	};
	const auto Remove = [&](const TArray<int32>& Ids) {
		Tree.DestroyProxies(Ids);
		for (const int32 Id : Ids)
		{
			// Erasing an id the map does not hold does nothing, so the mirror treats repeated and
			// unknown ids just as the tree is expected to.
			Live.erase(Id);
			EXPECT_FALSE(Tree.IsValidProxy(Id));
		}
	};

	// A whole batch with a repeated id and one that was never a proxy; half of another batch with a single proxy
	// beside it; then proxies picked anywhere; then everything left.
	TArray<int32> Whole = Batches[3];
	Whole.Add(Whole[0]);
	Whole.Add(-7);
	// The rounds above create at most 12 × 91 = 1092 proxies, far fewer than this id of 1048576.
	Whole.Add(1 << 20);
	Remove(Whole);
	CheckAgainstLive("a whole batch");

	TArray<int32> Mixed;
	for (int32 Index = 0; Index < Batches[7].Num(); Index += 2)
	{
		Mixed.Add(Batches[7][Index]);
	}
	const int32 Single = std::prev(Live.end())->first;
	Mixed.Add(Single);
	Remove(Mixed);
	CheckAgainstLive("half a batch and a single proxy");

	// The ids are gathered first because Remove erases from Live, which would invalidate the
	// loop's own position in it.
	TArray<int32> Scattered;
	for (const auto& [Id, Box] : Live)
	{
		if (Stream.FRand() < 0.3f)
		{
			Scattered.Add(Id);
		}
	}
	Remove(Scattered);
	CheckAgainstLive("scattered proxies");

	TArray<int32> Rest;
	for (const auto& [Id, Box] : Live)
	{
		Rest.Add(Id);
	}
	Remove(Rest);
	CheckAgainstLive("every proxy");
	EXPECT_EQ(Tree.GetHeight(), 0);

	// The freed nodes serve new proxies.
	AddBatch(20);
	CheckAgainstLive("a batch after everything went");
}

TEST(AabbTree, OrderedInsertionKeepsTheTreeShallow)
{
	// A row of boxes added in order is the classic way to grow a list instead of a tree.
	FAabbTree Tree;
	for (int32 Index = 0; Index < 4096; ++Index)
	{
		// The boxes are 8 wide and 10 apart, so they arrive sorted and never touch.
		const FVector Centre(Index * 10.0, 0, 0);
		Tree.CreateProxy(FBox(Centre - 4.0, Centre + 4.0), Index);
	}
	EXPECT_TRUE(Tree.Validate());
	// A balanced binary tree over 4096 leaves is 12 levels deep and a list would be thousands, so
	// 40 leaves room for imbalance yet still catches a chain.
	EXPECT_LT(Tree.GetHeight(), 40);
	EXPECT_LT(Tree.GetAreaRatio(), 20.0);
}

TEST(AabbTree, StoredBoundsNeverShrinkBelowTheRealOnes)
{
	FAabbTree Tree;
	// Values that float cannot hold exactly must still be enclosed.
	const FBox Box(FVector(0.1, -1e5 - 0.3, 123456.789), FVector(0.3, -1e5 + 0.3, 123456.791));
	const int32 Proxy = Tree.CreateProxy(Box, 0);
	const FBox Stored = Tree.GetStoredBounds(Proxy);
	// Floats near 123456 are 1/128 apart, more than this box's height of 0.002. The nearest float
	// to 123456.789 is 123456.7890625, which lies above the real minimum, so minimums have to be
	// rounded down and maximums up.
	EXPECT_LE(Stored.Min.X, Box.Min.X);
	EXPECT_LE(Stored.Min.Y, Box.Min.Y);
	EXPECT_LE(Stored.Min.Z, Box.Min.Z);
	EXPECT_GE(Stored.Max.X, Box.Max.X);
	EXPECT_GE(Stored.Max.Y, Box.Max.Y);
	EXPECT_GE(Stored.Max.Z, Box.Max.Z);
	EXPECT_FALSE(Tree.MoveProxy(Proxy, Box)) << "unchanged bounds need no re-insertion";
}
} // namespace
