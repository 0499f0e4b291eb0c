// Checks of how a level theme's exits are weighted and chosen, and that seeded rooms build the same exits whatever
// the global random state does between them.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
using namespace OstrelChecks;

// Tests exit choice at two levels: first the theme's own table of weighted rows, then whole rooms
// built from such a table. MakeRow supplies usable and unusable rows, and NextSeededRoll supplies
// a repeatable run of rolls for the index lookup. The room test builds the same cells in two
// generators with one seed and compares the exits pair by pair. Calls to std::rand between the
// paired steps disturb the global random state, which must not affect the results.
FOstrelThemeTransition MakeRow(float Weight, UOstrelLevelTheme* Destination)
{
	FOstrelThemeTransition Row;
	Row.Weight = Weight;
	Row.DestinationTheme = Destination;
	return Row;
}

// The engine's seeded fraction: the seed steps as a linear congruential generator and its top 23 bits become the
// mantissa of a float in [1, 2), less 1.
float NextSeededRoll(uint32& Seed)
{
	// Unsigned arithmetic wraps at 32 bits, which the generator relies on; a signed seed would
	// overflow with undefined behaviour.
	Seed = Seed * 196314165u + 907633515u;
	const uint32 Bits = 0x3F800000u | (Seed >> 9);
	float Roll = 0.0f;
	// Copying the bytes reads the bits as a float without breaking the aliasing rules. The result
	// of the function is at least 0 and below 1.
	std::memcpy(&Roll, &Bits, sizeof(Roll));
	return Roll - 1.0f;
}
} // namespace

// Covers the table's total weight, its random pick and its exact mapping from roll to row,
// including negative, not-a-number and huge weights and rows without a destination.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelExitWeightsTest, "Ostrel.Foundation.ExitWeights", OstrelChecks::EditorCheckFlags)

bool FOstrelExitWeightsTest::RunTest(const FString& Parameters)
{
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("ExitWeightsTheme"));
	UOstrelLevelTheme* Destination = NewTransientTheme(TEXT("ExitWeightsDestination"));
	const FOstrelThemeTransition A = MakeRow(-10.0f, Destination);
	const FOstrelThemeTransition B = MakeRow(100.0f, nullptr);
	const FOstrelThemeTransition C = MakeRow(2.0f, Destination);
	// E leads to the same destination as C, so the two can be told apart by row, weight or label
	// but not by where they go.
	FOstrelThemeTransition E = C;
	E.Weight = 6.0f;
	E.TransitionLabel = FText::FromString(TEXT("Different route, same destination"));
	FOstrelThemeTransition N = C;
	N.Weight = std::numeric_limits<float>::quiet_NaN();

	// Only usable rows count and are chosen.
	Theme->PossibleTransitions = {A, B, C};
	TestEqual(TEXT("Only usable positive exits contribute"), Theme->GetTotalTransitionWeight(), 2.0f, Tolerance);
	// The pick is random, so it is repeated; a weight of 2 identifies C, the one usable row.
	for (int32 Pick = 0; Pick < 64; ++Pick)
	{
		FOstrelThemeTransition Picked;
		TestTrue(TEXT("Valid exit selected"), Theme->SelectRandomTransition(Picked));
		TestEqual(TEXT("Disabled exits never selected"), Picked.Weight, 2.0f, Tolerance);
	}

	// Rolls map to exact rows.
	Theme->PossibleTransitions = {A, C, E, N, B};
	// Indices count the whole table, unusable rows included. The usable weights are C 2 and E 6,
	// total 8: roll 0 falls to C at index 1, roll 0.5 is 4 of 8 and falls to E at index 2, and
	// roll 1 must stay on E instead of running on to the rows behind it.
	TestEqual(TEXT("Weighted first endpoint selects exact row"), Theme->SelectTransitionIndex(0.0f), 1);
	TestEqual(TEXT("Shared-destination routes retain their distinct row"), Theme->SelectTransitionIndex(0.5f), 2);
	TestEqual(TEXT("Upper endpoint skips invalid trailing rows"), Theme->SelectTransitionIndex(1.0f), 2);
	TestEqual(TEXT("Nonfinite sample fails closed"), Theme->SelectTransitionIndex(std::numeric_limits<float>::infinity()), -1);
	uint32 Seed = 9876u;
	for (int32 Sample = 0; Sample < 128; ++Sample)
	{
		const float Roll = NextSeededRoll(Seed);
		const int32 First = Theme->SelectTransitionIndex(Roll);
		std::rand();
		TestEqual(TEXT("Matching seeded streams select the same exact route"), Theme->SelectTransitionIndex(Roll), First);
	}

	// Weights near the largest float.
	FOstrelThemeTransition LargeC = C;
	FOstrelThemeTransition LargeE = E;
	// Two such weights add up to infinity in a float. Each row has half the total, so roll 0.75
	// belongs to the second.
	LargeC.Weight = std::numeric_limits<float>::max();
	LargeE.Weight = std::numeric_limits<float>::max();
	Theme->PossibleTransitions = {LargeC, LargeE};
	TestEqual(TEXT("Large finite weights do not overflow selection"), Theme->SelectTransitionIndex(0.75f), 1);

	// A table without usable rows.
	Theme->PossibleTransitions = {A, N, B};
	TestFalse(TEXT("No usable random routes available"), Theme->HasValidTransitions());
	// Starts as a usable row with a destination, so the check can see that a refused pick clears
	// it.
	FOstrelThemeTransition Stale = E;
	TestFalse(TEXT("Malformed route table cannot select an exit"), Theme->SelectRandomTransition(Stale));
	TestTrue(TEXT("Rejected selection clears stale destination"), Stale.DestinationTheme.IsNull());
	return true;
}

// Builds eight cells in two generators with equal seed and theme, and expects the same route and
// door position in each pair.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSeededExitRoomsTest, "Ostrel.Foundation.SeededExitRooms", OstrelChecks::EditorCheckFlags)

bool FOstrelSeededExitRoomsTest::RunTest(const FString& Parameters)
{
	constexpr int32 Seed = 77321;
	FCheckWorld World(true);
	UOstrelLevelTheme* Theme = NewTransientTheme(TEXT("SeededExitRoomsTheme"));
	UOstrelLevelTheme* Destination = NewTransientTheme(TEXT("SeededExitRoomsDestination"));
	Theme->LevelArchetype = EOstrelLevelArchetype::Maze;
	UseCubeMeshes(*Theme);
	// Full wall and exit chances, no minimum distance and a cap far above the eight rooms favour
	// exits, so the comparison has doors to work on.
	Theme->WallSpawnChance = 1.0f;
	Theme->ShortWallChance = 0.0f;
	Theme->bTransitionsOnWalls = true;
	Theme->TransitionSpawnChance = 1.0f;
	Theme->TransitionMinDistanceFromSpawn = 0;
	Theme->MaxActiveTransitions = 100;
	FOstrelThemeTransition First = MakeRow(1.0f, Destination);
	First.TransitionLabel = FText::FromString(TEXT("First route"));
	FOstrelThemeTransition Second = MakeRow(3.0f, Destination);
	Second.TransitionLabel = FText::FromString(TEXT("Second route"));
	Theme->PossibleTransitions = {First, Second};

	AOstrelLevelGenerator* Generators[2] = {SpawnGenerator(World, Theme), SpawnGenerator(World, Theme)};
	for (AOstrelLevelGenerator* Generator : Generators)
	{
		// The seed is set before the theme is applied, and in the same order for both generators,
		// so both start from the same state.
		SeedGenerator(*Generator, Seed, 0, 0);
		Generator->ApplyTheme();
	}

	bool bAnyExit = false;
	bool bAnySecondRoute = false;
	for (int32 X = 5; X <= 12; ++X)
	{
		Generators[0]->GenerateRoom(X, 5);
		std::rand();
		Generators[1]->GenerateRoom(X, 5);
		const int64 Key = AOstrelLevelGenerator::MakeRoomKey(X, 5, 0);
		const FRoomData* Left = Generators[0]->LoadedRooms.Find(Key);
		const FRoomData* Right = Generators[1]->LoadedRooms.Find(Key);
		if (!TestNotNull(TEXT("Independent generators build the room"), Left) || !Right)
		{
			continue;
		}
		// Both routes share a destination, so the row index is compared; the destination would not
		// show a swapped route.
		TestEqual(TEXT("Independent generators retain the same exact route row"), Right->ExitTransitionIndex, Left->ExitTransitionIndex);
		TestEqual(TEXT("Independent generators retain the same door position"), Right->ExitLocation, Left->ExitLocation, Tolerance);
		bAnyExit |= Left->ExitTransitionIndex >= 0;
		bAnySecondRoute |= Left->ExitTransitionIndex == 1;
	}
	// Without these two checks the comparisons would also pass on rooms that have no exits, or
	// that always take the first route.
	TestTrue(TEXT("Fixture creates actual transition doors"), bAnyExit);
	TestTrue(TEXT("A shared-destination second route survives actual generation"), bAnySecondRoute);
	return true;
}
