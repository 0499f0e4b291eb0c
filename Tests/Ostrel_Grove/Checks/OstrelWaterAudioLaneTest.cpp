// The shallow-water lane search on small floors of boxes under a water surface at height 0: how deep the water over
// a lane may be, how level its far end must be, and which floors count as support under the capsule's footprint.

#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "CoreUObject/GarbageCollection.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double Surface = 0.0;
constexpr double RoomSize = 800.0;
constexpr double HalfHeight = 96.0;
constexpr double Radius = 34.0;

class OstrelWaterAudioLaneTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		World.Destroy();
		CollectGarbage();
	}

	// A 10 cm thick slab from X0 to X1 and across |Y| <= HalfWidth, its top TopZ; walkable floor unless told otherwise.
	UBoxComponent* AddFloor(double X0, double X1, double HalfWidth, double TopZ, bool bWalkable = true)
	{
		const int32 Before = Boxes.Num();
		SpawnBox(FVector((X0 + X1) / 2.0, 0.0, TopZ - 5.0), FVector((X1 - X0) / 2.0, HalfWidth, 5.0));
		if (Boxes.Num() == Before)
		{
			return nullptr;
		}
		if (bWalkable)
		{
			Boxes.Last()->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
		}
		return Boxes.Last();
	}

	bool Find(FVector& OutStart, int32 Reach = 1) const
	{
		return OstrelWaterAudioLane::FindShallowWaterLane(*World.Get(), nullptr, 0.0, 0.0, Surface, RoomSize, HalfHeight, Radius, Reach, OutStart);
	}

	bool Supported(double X, double FloorZ) const
	{
		return OstrelWaterAudioLane::HasWalkableSupport(*World.Get(), nullptr, X, 0.0, Surface, FloorZ, Radius);
	}

	OstrelChecks::FCheckWorld World{false};
	TArray<UBoxComponent*> Boxes;
	OstrelFoundationChecks::SpawnSupportBox SpawnBox{*World.Get(), Boxes};
};

TEST_F(OstrelWaterAudioLaneTest, OnlyTenToFortyCentimetresOfWaterStartALane)
{
	struct FCase
	{
		double Depth;
		bool bLane;
	};
	for (const FCase Case : {FCase{9.0, false}, FCase{10.0, true}, FCase{40.0, true}, FCase{41.0, false}})
	{
		SCOPED_TRACE(Case.Depth);
		UBoxComponent* Floor = AddFloor(-900.0, 2200.0, 900.0, Surface - Case.Depth);
		ASSERT_NE(Floor, nullptr);
		FVector Start = FVector::ZeroVector;
		EXPECT_EQ(Find(Start), Case.bLane);
		if (Case.bLane)
		{
			// The first sample point of the grid, Y outer and X inner from the negative end, with the capsule 2 cm up.
			EXPECT_NEAR(Start.X, -800.0, 0.01);
			EXPECT_NEAR(Start.Y, -800.0, 0.01);
			EXPECT_NEAR(Start.Z, Surface - Case.Depth + HalfHeight + 2.0, 0.01);
		}
		Floor->GetOwner()->Destroy();
	}
}

TEST_F(OstrelWaterAudioLaneTest, TheFarEndMustLieWithinTwoCentimetresOfTheStart)
{
	// One sample point only (reach 0): a lane from X = 0 to X = 1200 whose last stretch is raised (or lowered) by Step.
	for (const double Step : {1.0, -1.0, 3.0, -3.0})
	{
		SCOPED_TRACE(Step);
		UBoxComponent* Near = AddFloor(-100.0, 1100.0, 300.0, Surface - 30.0);
		UBoxComponent* Far = AddFloor(1100.0, 1400.0, 300.0, Surface - 30.0 + Step);
		ASSERT_TRUE(Near && Far);
		FVector Start = FVector::ZeroVector;
		EXPECT_EQ(Find(Start, 0), std::abs(Step) <= OstrelWaterAudioLane::FloorMatchTolerance);
		Near->GetOwner()->Destroy();
		Far->GetOwner()->Destroy();
	}
}

TEST_F(OstrelWaterAudioLaneTest, SupportNeedsWalkableWetFloorUnderTheWholeFootprint)
{
	// A walkable wet strip 30 cm either side of the line Y = 0, narrower than the capsule's ring (36 cm).
	ASSERT_NE(AddFloor(-1000.0, 1000.0, 30.0, Surface - 30.0), nullptr);
	EXPECT_FALSE(Supported(0.0, Surface - 30.0)) << "the ring's points beside the strip find no floor";

	// The same height beside it, but not generated walkable floor.
	UBoxComponent* Untagged = AddFloor(-1000.0, 1000.0, 100.0, Surface - 30.0, false);
	ASSERT_NE(Untagged, nullptr);
	EXPECT_FALSE(Supported(0.0, Surface - 30.0)) << "a floor without the walkable tag";
	Untagged->ComponentTags.Add(FName(TEXT("GeneratedWalkable")));
	EXPECT_TRUE(Supported(0.0, Surface - 30.0));
	EXPECT_FALSE(Supported(0.0, Surface - 27.0)) << "3 cm from the lane's first floor";

	// A dry raised rim at X >= 1000, the ring of a point 20 cm short of it reaches onto the rim.
	ASSERT_NE(AddFloor(1000.0, 1500.0, 100.0, Surface + 9.0), nullptr);
	EXPECT_TRUE(Supported(950.0, Surface - 30.0));
	EXPECT_FALSE(Supported(980.0, Surface - 30.0)) << "a ring point on the dry rim";
}

TEST_F(OstrelWaterAudioLaneTest, ALaneNeedsRoomForTheCapsuleAllTheWay)
{
	ASSERT_NE(AddFloor(-200.0, 1400.0, 200.0, Surface - 30.0), nullptr);
	FVector Start = FVector::ZeroVector;
	EXPECT_TRUE(Find(Start, 0));

	// A pillar along the lane, between the footprints of two support samples.
	SpawnBox(FVector(675.0, 0.0, 100.0), FVector(20.0, 20.0, 100.0));
	EXPECT_FALSE(Find(Start, 0)) << "the swept capsule meets the pillar";
}
} // namespace
