// The streaming plan carried from pass to pass must give exactly the queue a plan from scratch gives: after centres
// move, leave, change layer or share cells, after rooms are built or unloaded, and after entries are popped.

#include "Ostrel_Grove/Generation/OstrelStreamingPlan.h"

#include "Core/Math/RandomStream.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <gtest/gtest.h>

namespace
{
const auto NoBounds = [](int32, int32, int32) { return true; };

// Drives a carried plan and, beside it, plans every pass from scratch with the same world.
class StreamingPlanTest : public ::testing::Test
{
protected:
	// One pass of both plans; the carried plan's queue must equal the fresh one's.
	void Pass(const char* Step)
	{
		const FOstrelStreamingPlanInput Input{Centres, Loaded, Radius, bDedicated, true, NoBounds};
		Carried.Update(Input, Queue);
		Fresh.Forget();
		FreshQueue.Reset();
		Fresh.Update(Input, FreshQueue);
		ASSERT_EQ(Queue.Num(), FreshQueue.Num()) << Step;
		for (int32 Index = 0; Index < Queue.Num(); ++Index)
		{
			ASSERT_TRUE(Queue[Index] == FreshQueue[Index]) << Step << ": entry " << Index << " of " << Queue.Num() << " is (" << Queue[Index].X << ","
														<< Queue[Index].Y << "," << Queue[Index].Layer << "), a fresh plan has (" << FreshQueue[Index].X
														<< "," << FreshQueue[Index].Y << "," << FreshQueue[Index].Layer << ")";
		}
	}

	// Builds the next few cells as the generator's frame does, popping them from the back.
	void Build(int32 Count)
	{
		for (int32 Built = 0; Built < Count && !Queue.IsEmpty(); ++Built)
		{
			Load(Queue.Pop());
		}
	}

	void Load(const FOstrelStreamingCell& Cell)
	{
		FRoomData Room;
		Room.GridX = Cell.X;
		Room.GridY = Cell.Y;
		Room.LayerIndex = Cell.Layer;
		Loaded.Add(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, Cell.Layer), Room);
	}

	void Unload(const FOstrelStreamingCell& Cell) { Loaded.Remove(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, Cell.Layer)); }

	static FOstrelStreamingCentre At(int32 X, int32 Y, int32 Layer = 0, FVector2D Direction = FVector2D::ZeroVector)
	{
		return FOstrelStreamingCentre{FOstrelStreamingCell{X, Y, Layer}, Direction};
	}

	TArray<FOstrelStreamingCentre> Centres;
	TMap<int64, FRoomData> Loaded;
	int32 Radius = 4;
	bool bDedicated = true;
	FOstrelStreamingPlan Carried;
	FOstrelStreamingPlan Fresh;
	TArray<FOstrelStreamingCell> Queue;
	TArray<FOstrelStreamingCell> FreshQueue;
};

TEST_F(StreamingPlanTest, CentreChangesGiveTheQueueOfAFreshPlan)
{
	const struct
	{
		const char* Name;
		TArray<FOstrelStreamingCentre> Before;
		TArray<FOstrelStreamingCentre> After;
	} Cases[] = {
		{"a centre moves one cell", {At(0, 0), At(30, 0)}, {At(1, 0), At(30, 0)}},
		{"a centre moves one cell diagonally", {At(0, 0), At(5, 5)}, {At(-1, -1), At(5, 5)}},
		{"a centre leaves", {At(0, 0), At(6, 0)}, {At(0, 0)}},
		{"the last centre leaves", {At(0, 0)}, {}},
		{"a centre changes layer", {At(0, 0, 0), At(3, 0, 0)}, {At(0, 0, 0), At(3, 0, 1)}},
		{"a centre changes cell and layer", {At(0, 0, 1), At(3, 0, 0)}, {At(2, 0, 0), At(3, 0, 0)}},
		{"two centres share a cell and one leaves", {At(0, 0), At(0, 0)}, {At(0, 0)}},
		{"two centres share a cell and one moves", {At(0, 0), At(0, 0)}, {At(0, 0), At(0, 1)}},
		{"overlapping centres swap places", {At(0, 0), At(2, 0)}, {At(2, 0), At(0, 0)}},
		{"a centre arrives on another's cell", {At(0, 0)}, {At(0, 0), At(0, 0)}},
		{"centres move apart and together", {At(0, 0), At(8, 0), At(4, 4)}, {At(1, 0), At(7, 0), At(4, 3)}},
	};
	for (const auto& Case : Cases)
	{
		Loaded.Empty();
		Carried.Forget();
		Queue.Reset();
		Centres = Case.Before;
		Pass(Case.Name);
		// Some rooms are built between the passes, so loaded, queued and popped cells all take part.
		Build(7);
		Centres = Case.After;
		Pass(Case.Name);
		Build(3);
		Pass(Case.Name);
	}
}

TEST_F(StreamingPlanTest, ViewTurnsReorderLikeAFreshPlan)
{
	bDedicated = false;
	Centres = {At(0, 0, 0, FVector2D(1.0, 0.0)), At(3, 0, 0, FVector2D(0.0, 1.0))};
	Pass("first plan");
	Build(2);
	Centres[0].Direction = FVector2D(-1.0, 0.0);
	Pass("the first centre turned round");
	Centres[1].Direction = FVector2D(0.6, -0.8);
	Pass("the second centre turned");
	// Two centres on one cell facing apart: the better facing of the two orders the cells.
	Centres.Add(At(3, 0, 0, FVector2D(-0.6, 0.8)));
	Pass("a second view on a shared cell");
}

TEST_F(StreamingPlanTest, RoomsBuiltOrUnloadedBetweenPassesAreTakenIntoAccount)
{
	Centres = {At(0, 0), At(5, 2)};
	Pass("first plan");
	// Built elsewhere than from the queue's back (as start-up and travel do).
	Load(FOstrelStreamingCell{1, 1, 0});
	Load(FOstrelStreamingCell{5, 2, 0});
	Pass("rooms built outside the queue");
	Build(5);
	Unload(FOstrelStreamingCell{0, 0, 0});
	Unload(FOstrelStreamingCell{1, 1, 0});
	Pass("wanted rooms unloaded");
	// A popped cell whose room did not get built comes back.
	Queue.Pop();
	Pass("a popped cell left unbuilt");
	Loaded.Empty();
	Pass("every room gone");
	Queue.Reset();
	Pass("the queue emptied");
}

TEST_F(StreamingPlanTest, ChangesOfRadiusOrMachineOrQueuePlanFromScratch)
{
	Centres = {At(0, 0), At(3, 3)};
	Pass("first plan");
	Radius = 6;
	Pass("a larger radius");
	Radius = 2;
	Pass("a smaller radius");
	bDedicated = false;
	Centres[0].Direction = FVector2D(0.0, 1.0);
	Pass("a machine that orders by view");
	// A queue someone else reordered is not this plan's any more.
	std::swap(Queue[0], Queue[1]);
	Pass("a reordered queue");
	Queue.Add(FOstrelStreamingCell{100, 100, 0});
	Pass("a longer queue");
}

TEST_F(StreamingPlanTest, ALayerWithBoundsIsPlannedFromScratchEveryPass)
{
	// The level's shape changes between the passes; a bounded pass must not keep what it planned.
	int32 Width = 1;
	const auto InBand = [&Width](int32 X, int32 Y, int32 Layer) { return Layer != 1 || (X >= 0 && X < Width); };
	Centres = {At(0, 0, 1), At(10, 0, 0)};
	Carried.Update(FOstrelStreamingPlanInput{Centres, Loaded, Radius, bDedicated, false, InBand}, Queue);
	const int32 Narrow = Queue.Num();
	Width = 3;
	Carried.Update(FOstrelStreamingPlanInput{Centres, Loaded, Radius, bDedicated, false, InBand}, Queue);
	Fresh.Update(FOstrelStreamingPlanInput{Centres, Loaded, Radius, bDedicated, false, InBand}, FreshQueue);
	EXPECT_EQ(Queue.Num(), Narrow + 2 * 7);
	EXPECT_TRUE(Queue == FreshQueue);
	// The bounded layer left: the next pass plans the endless one from scratch and carries on from there.
	Centres = {At(10, 0, 0)};
	Pass("the bounded layer left");
	Centres = {At(11, 0, 0)};
	Pass("moving on the endless layer");
}

TEST_F(StreamingPlanTest, ALongWalkOfManyCentresStaysEqualToAFreshPlan)
{
	FRandomStream Stream(2718);
	Radius = 5;
	for (int32 Index = 0; Index < 12; ++Index)
	{
		Centres.Add(At(Stream.RandRange(-20, 20), Stream.RandRange(-20, 20), Stream.RandRange(0, 1)));
	}
	for (int32 Step = 0; Step < 150; ++Step)
	{
		for (FOstrelStreamingCentre& Centre : Centres)
		{
			const float Roll = Stream.GetFraction();
			if (Roll < 0.3f)
			{
				Centre.Cell.X += Stream.RandRange(-1, 1);
				Centre.Cell.Y += Stream.RandRange(-1, 1);
			}
			else if (Roll < 0.32f)
			{
				Centre.Cell.Layer = 1 - Centre.Cell.Layer;
			}
		}
		if (Stream.GetFraction() < 0.05f && Centres.Num() > 1)
		{
			Centres.RemoveAt(Stream.RandRange(0, Centres.Num() - 1));
		}
		if (Stream.GetFraction() < 0.05f)
		{
			Centres.Add(Centres.Last());
		}
		Build(Stream.RandRange(0, 12));
		// Rooms far from every centre go, as the unload pass would take them.
		for (int32 Gone = 0; Gone < 3 && !Loaded.IsEmpty(); ++Gone)
		{
			for (const auto& Pair : Loaded)
			{
				if (Stream.GetFraction() < 0.1f)
				{
					Unload(FOstrelStreamingCell{Pair.Value.GridX, Pair.Value.GridY, Pair.Value.LayerIndex});
					break;
				}
			}
		}
		Pass("a step of the walk");
		if (HasFatalFailure())
		{
			FAIL() << "at step " << Step;
		}
	}
}
TEST_F(StreamingPlanTest, ACrowdCrossingCellsAtOnceIsTakenOverSeveralPassesAndEndsLikeAFreshPlan)
{
	// Every centre's disc is far larger than a pass's share of cells, and they all step at once.
	Radius = 18;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Centres.Add(At(Index * 50, Index % 2));
	}
	Pass("first plan");
	Build(20);
	for (FOstrelStreamingCentre& Centre : Centres)
	{
		Centre.Cell.X += 1;
		Centre.Cell.Y -= 1;
	}
	int32 Passes = 0;
	do
	{
		Carried.Update(FOstrelStreamingPlanInput{Centres, Loaded, Radius, bDedicated, true, NoBounds}, Queue);
		Build(3);
		// One walker leaves and another steps again while the others' moves wait.
		if (++Passes == 2)
		{
			Centres.RemoveAt(5);
			Centres[1].Cell.X += 1;
		}
	} while (Carried.IsCatchingUp() && Passes < 50);
	EXPECT_GT(Passes, 2) << "the moves were not shared among passes";
	EXPECT_FALSE(Carried.IsCatchingUp());
	Pass("caught up");
}
} // namespace
