#include "Ostrel_Grove/Checks/OstrelNetworkViewportDoorFixture.h"

#include <gtest/gtest.h>

using namespace OstrelNetworkViewportDoorFixture;

TEST(OstrelNetworkViewportDoorFixtureTest, SearchesEachRingOnceInOrderAndSkipsCellsNearerThanTheThemeAllows)
{
	const struct
	{
		int32 Distance;
		int32 MinDistance;
		int32 ExpectedCount;
	} Cases[] = {{1, 0, 8}, {2, 0, 16}, {2, 3, 12}, {2, 4, 4}, {3, 7, 0}};
	for (const auto& Case : Cases)
	{
		const TArray<FIntPoint> Ring = GetSearchRing(Case.Distance, Case.MinDistance);
		EXPECT_EQ(Ring.Num(), Case.ExpectedCount) << "ring " << Case.Distance << " from " << Case.MinDistance;
		for (const FIntPoint& Offset : Ring)
		{
			EXPECT_EQ(FMath::Max(FMath::Abs(Offset.X), FMath::Abs(Offset.Y)), Case.Distance);
			EXPECT_GE(FMath::Abs(Offset.X) + FMath::Abs(Offset.Y), Case.MinDistance);
		}
	}
	// X outer, Y inner, both from the negative end: the room builder's cells come in the same order every run.
	const TArray<FIntPoint> First = GetSearchRing(1, 0);
	ASSERT_EQ(First.Num(), 8);
	EXPECT_EQ(First[0], FIntPoint(-1, -1));
	EXPECT_EQ(First[1], FIntPoint(-1, 0));
	EXPECT_EQ(First[3], FIntPoint(0, -1));
	EXPECT_EQ(First[7], FIntPoint(1, 1));
}

TEST(OstrelNetworkViewportDoorFixtureTest, BracketsACorridorsFinishLineOnItsCentreLine)
{
	const struct
	{
		double RoomSize;
		double ExpectedThresholdY;
	} Cases[] = {
		// 15 % of a tile, or 120 cm where that is less.
		{800.0, 1000.0 + 10 * 800.0 - 120.0},
		{1000.0, 1000.0 + 10 * 1000.0 - 150.0},
	};
	for (const auto& Case : Cases)
	{
		const FCorridorFinish Finish = MakeCorridorFinish(FVector(-400.0, 1000.0, 0.0), 10, Case.RoomSize, 40000.0);
		EXPECT_DOUBLE_EQ(Finish.ThresholdY, Case.ExpectedThresholdY) << Case.RoomSize;
		EXPECT_DOUBLE_EQ(Finish.Approach.X, -400.0 + Case.RoomSize * 0.5);
		EXPECT_DOUBLE_EQ(Finish.Trigger.X, Finish.Approach.X);
		EXPECT_DOUBLE_EQ(Finish.Approach.Y, Case.ExpectedThresholdY - ApproachDistance);
		EXPECT_DOUBLE_EQ(Finish.Trigger.Y, Case.ExpectedThresholdY + CorridorTriggerPastFinish);
		EXPECT_DOUBLE_EQ(Finish.Approach.Z, 40000.0 + PointHeight);
	}
}

TEST(OstrelNetworkViewportDoorFixtureTest, WaitsOutsideTheDoorsReachAndStepsInsideItTowardsTheRoom)
{
	FDoorApproach Points;
	const FVector Door(1000.0, 500.0, 20.0);
	ASSERT_TRUE(MakeDoorApproach(Door, FVector(1000.0, 900.0, 300.0), Points));
	// Horizontal towards the room's centre, raised above the door whatever height the centre has.
	EXPECT_TRUE(Points.Approach.Equals(FVector(1000.0, 760.0, 110.0), 1e-6)) << Points.Approach.ToString().ToUtf8();
	EXPECT_TRUE(Points.Trigger.Equals(FVector(1000.0, 620.0, 110.0), 1e-6)) << Points.Trigger.ToString().ToUtf8();
	EXPECT_GE(FVector::Dist2D(Points.Approach, Door), DoorTriggerRadius);
	EXPECT_LT(FVector::Dist2D(Points.Trigger, Door), DoorTriggerRadius);

	// A door at its room's centre has no inside to step towards.
	EXPECT_FALSE(MakeDoorApproach(Door, FVector(1000.0, 500.0, 300.0), Points));
}
