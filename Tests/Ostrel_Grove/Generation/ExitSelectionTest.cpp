// Exit chance by distance from the spawn cell, the usable exit rows, weighted selection and the listings.

#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>

namespace
{
constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest builds a new fixture for each test, so settings and rows written by one test do not
// reach the next, and a test can rely on the theme's defaults for what it leaves unset.
class ExitSelectionTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The unique name keeps this theme a separate object from one that an earlier test left in
		// the same transient package.
		Theme = NewObject<UOstrelLevelTheme>(GetTransientPackage(), MakeUniqueObjectName(GetTransientPackage(),
																	 UOstrelLevelTheme::StaticClass(), FName(TEXT("ExitTheme"))));
	}

	// A row towards a destination that is not loaded; an empty path leaves it without destination.
	static FOstrelThemeTransition Row(float Weight, const TCHAR* Destination = TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere"),
		EOstrelTransitionType Type = EOstrelTransitionType::Door)
	{
		FOstrelThemeTransition Transition;
		// The weight is taken unchecked, so tests can pass zero, negative, infinite and NaN values
		// on to the theme.
		Transition.Weight = Weight;
		Transition.TransitionType = Type;
		if (FString(Destination).Len() > 0)
		{
			// The soft pointer stores just the path and loads nothing. Such a row still counts as
			// having a destination.
			Transition.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(Destination));
		}
		return Transition;
	}

	UOstrelLevelTheme* Theme = nullptr;
};
} // namespace

TEST_F(ExitSelectionTest, ChanceByDistanceRingAndPattern)
{
	// Distance is |DX| + |DY|: (3, 6) is 9 and falls inside the minimum of 10, while (-4, 6) is
	// exactly 10 and gets the base chance. CardinalAndDiagonal admits offsets on an axis or with
	// |DX| equal to |DY|; Checkerboard admits even distances, so (2, 4) gets the bonus and (3, 4)
	// does not.
	const struct
	{
		int32 MinDistance;
		float Base;
		float Bonus;
		EOstrelExitRingPattern Pattern;
		int32 DX;
		int32 DY;
		float Expected;
	} Cases[] = {
		// Defaults: nothing inside distance 10, the base chance from there on, no ring bonus.
		{10, 0.02f, 0.0f, EOstrelExitRingPattern::EveryCell, 3, 6, 0.0f},
		{10, 0.02f, 0.0f, EOstrelExitRingPattern::EveryCell, -4, 6, 0.02f},
		{10, 0.02f, 0.0f, EOstrelExitRingPattern::EveryCell, 0, -40, 0.02f},
		// The spawn area stays free of exits even with a large bonus.
		{10, 0.02f, 0.9f, EOstrelExitRingPattern::EveryCell, 2, 3, 0.0f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::EveryCell, 2, 3, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::CardinalAndDiagonal, 0, 6, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::CardinalAndDiagonal, 3, -3, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::CardinalAndDiagonal, 2, 5, 0.02f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::Checkerboard, 2, 4, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::Checkerboard, 3, 4, 0.02f},
		// Ring bounds are inclusive; outside the ring only the base chance counts.
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::EveryCell, 4, 0, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::EveryCell, 0, 8, 0.32f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::EveryCell, 0, 9, 0.02f},
		{0, 0.02f, 0.3f, EOstrelExitRingPattern::EveryCell, 1, 2, 0.02f},
		// Unknown pattern values admit every cell.
		{0, 0.02f, 0.3f, static_cast<EOstrelExitRingPattern>(9), 2, 5, 0.32f},
		// Clamped to [0, 1].
		{0, 0.9f, 0.5f, EOstrelExitRingPattern::EveryCell, 3, 3, 1.0f},
		{0, -0.5f, 0.2f, EOstrelExitRingPattern::EveryCell, 3, 3, 0.0f},
		{0, Inf, 0.0f, EOstrelExitRingPattern::EveryCell, 3, 3, 1.0f},
		{0, -Inf, 0.0f, EOstrelExitRingPattern::EveryCell, 3, 3, 0.0f},
		// A NaN setting is no chance, never a NaN roll target.
		{0, NaN, 0.0f, EOstrelExitRingPattern::EveryCell, 3, 3, 0.0f},
		{0, 0.02f, NaN, EOstrelExitRingPattern::EveryCell, 3, 3, 0.0f},
		// The most negative offsets do not overflow into a short distance.
		{10, 0.02f, 0.5f, EOstrelExitRingPattern::EveryCell, std::numeric_limits<int32>::min(), std::numeric_limits<int32>::min(), 0.02f},
	};
	for (const auto& Case : Cases)
	{
		// Each row writes all the settings the chance depends on, so no row inherits a value from
		// the one before. The ring stays at 4 to 8 throughout.
		Theme->TransitionMinDistanceFromSpawn = Case.MinDistance;
		Theme->TransitionSpawnChance = Case.Base;
		Theme->ExitRingChanceBonus = Case.Bonus;
		Theme->ExitRingMinDistance = 4;
		Theme->ExitRingMaxDistance = 8;
		Theme->ExitRingPattern = Case.Pattern;
		// The comparison tolerates the rounding of sums such as 0.02 + 0.3. NaN equals nothing, so
		// a NaN result would fail its row.
		EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(Case.DX, Case.DY), Case.Expected) << "(" << Case.DX << ", " << Case.DY << ")";
	}
}

// A Level 0 pacing: no exits around the arrival, a bonus ring on the approaches, the authored base elsewhere.
TEST_F(ExitSelectionTest, PacingRingAroundTheArrivalArea)
{
	Theme->LevelId = EOstrelLevelId::Level0;
	Theme->TransitionSpawnChance = 0.04f;
	Theme->TransitionMinDistanceFromSpawn = 4;
	// Distance 4 equals the minimum and is already allowed.
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(4, 0), 0.04f) << "ring bonus 0 by default";

	Theme->ExitRingMinDistance = 4;
	Theme->ExitRingMaxDistance = 8;
	Theme->ExitRingChanceBonus = 0.3f;
	Theme->ExitRingPattern = EOstrelExitRingPattern::CardinalAndDiagonal;
	// Floats near 0.34 lie about 3e-8 apart, so this tolerance accepts just the float closest to
	// 0.34 and is stricter than EXPECT_FLOAT_EQ.
	EXPECT_NEAR(Theme->GetExitSpawnChance(-4, 0), 0.34, 1e-8);
	EXPECT_NEAR(Theme->GetExitSpawnChance(2, 2), 0.34, 1e-8);
	// Distance 2 is below the minimum of 4, so being on a diagonal does not help.
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(1, 1), 0.0f);
	// Distance 5 is within the ring, but the cell is on neither an axis nor a diagonal, so the
	// base chance remains.
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(3, 2), 0.04f);
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(9, 0), 0.04f);
	Theme->ExitRingPattern = EOstrelExitRingPattern::Checkerboard;
	// The same ring now goes by parity: 3 + 3 is even and gets the bonus, 3 + 2 is odd and does
	// not.
	EXPECT_NEAR(Theme->GetExitSpawnChance(3, 3), 0.34, 1e-8);
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(3, 2), 0.04f);
	Theme->TransitionSpawnChance = 0.9f;
	// 0.9 + 0.3 gives 1.2, which is clamped to 1.
	EXPECT_FLOAT_EQ(Theme->GetExitSpawnChance(3, 3), 1.0f);
}

TEST_F(ExitSelectionTest, OnlyFiniteWeightsAboveZeroWithADestinationCount)
{
	// Only the last row is usable. Counting the row without destination would make the total 5,
	// and adding the infinite or NaN weight would leave no finite total.
	Theme->PossibleTransitions = {Row(0.0f), Row(-1.0f), Row(Inf), Row(NaN), Row(2.0f, TEXT("")), Row(3.0f)};
	EXPECT_FLOAT_EQ(Theme->GetTotalTransitionWeight(), 3.0f);
	EXPECT_TRUE(Theme->HasValidTransitions());
	// Finite rolls outside [0, 1] are accepted and still land on a usable row.
	for (const float Roll : {-5.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 7.0f})
	{
		// The result is an index into PossibleTransitions, not a position among the usable rows.
		EXPECT_EQ(Theme->SelectTransitionIndex(Roll), 5) << Roll;
	}
}

TEST_F(ExitSelectionTest, RollsWalkTheCumulativeWeightsStrictly)
{
	// The roll is scaled by the total of 2 and a row is taken when the target is strictly below
	// its cumulative weight. Roll 0.4999 gives 0.9998, below 1, so row 0; roll 0.5 gives exactly
	// 1, so row 1. Roll 1 gives 2, which is below no sum, and falls back to the last usable row.
	Theme->PossibleTransitions = {Row(1.0f), Row(1.0f)};
	const struct
	{
		float Roll;
		int32 Expected;
	} Cases[] = {{0.0f, 0}, {0.25f, 0}, {0.4999f, 0}, {0.5f, 1}, {0.75f, 1}, {1.0f, 1}};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Theme->SelectTransitionIndex(Case.Roll), Case.Expected) << Case.Roll;
	}

	// Unusable rows in between change nothing; one after the last usable row is never returned.
	Theme->PossibleTransitions = {Row(0.0f), Row(1.0f), Row(NaN), Row(3.0f), Row(5.0f, TEXT(""))};
	// The usable weights 1 and 3 total 4, so the border between rows 1 and 3 is at roll 0.25: 0.24
	// gives 0.96 and stays in row 1, 0.25 gives 1 and moves on.
	EXPECT_EQ(Theme->SelectTransitionIndex(0.0f), 1);
	EXPECT_EQ(Theme->SelectTransitionIndex(0.24f), 1);
	EXPECT_EQ(Theme->SelectTransitionIndex(0.25f), 3);
	EXPECT_EQ(Theme->SelectTransitionIndex(1.0f), 3);
}

TEST_F(ExitSelectionTest, NothingIsSelectedForABadRollOrNoUsableRow)
{
	// The theme is fresh from SetUp here, so this covers an empty row list.
	EXPECT_EQ(Theme->SelectTransitionIndex(0.5f), INDEX_NONE);
	EXPECT_FLOAT_EQ(Theme->GetTotalTransitionWeight(), 0.0f);
	EXPECT_FALSE(Theme->HasValidTransitions());

	Theme->PossibleTransitions = {Row(0.0f), Row(1.0f, TEXT(""))};
	EXPECT_EQ(Theme->SelectTransitionIndex(0.5f), INDEX_NONE);
	EXPECT_FALSE(Theme->HasValidTransitions());

	Theme->PossibleTransitions = {Row(1.0f)};
	// The row is usable, so the roll alone causes the refusal. Non-finite rolls are rejected,
	// unlike finite ones that are merely out of range.
	EXPECT_EQ(Theme->SelectTransitionIndex(NaN), INDEX_NONE);
	EXPECT_EQ(Theme->SelectTransitionIndex(Inf), INDEX_NONE);
	EXPECT_EQ(Theme->SelectTransitionIndex(-Inf), INDEX_NONE);
}

TEST_F(ExitSelectionTest, WeightsNearTheLargestFloatNeitherOverflowNorMisselect)
{
	Theme->PossibleTransitions = {Row(FLT_MAX), Row(FLT_MAX)};
	// The true sum does not fit a float, so the reported total is capped at FLT_MAX.
	EXPECT_FLOAT_EQ(Theme->GetTotalTransitionWeight(), FLT_MAX);
	EXPECT_EQ(Theme->SelectTransitionIndex(0.25f), 0);
	// Selection must work from the uncapped sum: the target is 1.5 x FLT_MAX, past row 0. Scaling
	// the capped total would give 0.75 x FLT_MAX and wrongly pick row 0.
	EXPECT_EQ(Theme->SelectTransitionIndex(0.75f), 1);

	Theme->PossibleTransitions = {Row(FLT_MAX), Row(1.0f)};
	EXPECT_EQ(Theme->SelectTransitionIndex(0.5f), 0);
	// Adding 1 to FLT_MAX is lost even in double precision, so the target equals row 0's
	// cumulative weight. The strict comparison passes it over and the last usable row is returned.
	EXPECT_EQ(Theme->SelectTransitionIndex(1.0f), 1);
}

TEST_F(ExitSelectionTest, RandomSelectionResetsTheOutRowAndCopiesTheChoice)
{
	// Starts with a stale destination and weight, so the checks below show that a failed selection
	// resets the row to its defaults instead of leaving it untouched.
	FOstrelThemeTransition Out = Row(4.0f, TEXT("/Game/Tests/DA_Stale.DA_Stale"));
	EXPECT_FALSE(Theme->SelectRandomTransition(Out));
	EXPECT_TRUE(Out.DestinationTheme.IsNull());
	EXPECT_FLOAT_EQ(Out.Weight, 1.0f);

	FOstrelThemeTransition Labelled = Row(2.0f, TEXT("/Game/Tests/DA_Labelled.DA_Labelled"), EOstrelTransitionType::Vent);
	Labelled.TransitionLabel = FText::FromString(TEXT("Vent to somewhere"));
	Theme->PossibleTransitions = {Row(0.0f), Labelled};
	std::srand(7);
	// Row 0 has no weight, so each draw must return the labelled row whatever the roll.
	for (int32 Attempt = 0; Attempt < 20; ++Attempt)
	{
		ASSERT_TRUE(Theme->SelectRandomTransition(Out));
		EXPECT_EQ(Out.TransitionType, EOstrelTransitionType::Vent);
		// FString's == ignores case, hence the explicit case-sensitive comparison of the copied
		// label.
		EXPECT_TRUE(Out.TransitionLabel.ToString().Equals(TEXT("Vent to somewhere"), ESearchCase::CaseSensitive));
		EXPECT_EQ(Out.DestinationTheme, Labelled.DestinationTheme);
	}
}

TEST_F(ExitSelectionTest, AuthoredLayoutsTakeExitsOnlyFromTheirAuthoredList)
{
	Theme->LevelArchetype = EOstrelLevelArchetype::Hub;
	Theme->PossibleTransitions = {Row(1.0f), Row(0.0f)};
	EXPECT_FALSE(Theme->HasValidTransitions()) << "usable rows but no authored exit";

	FOstrelAuthoredExit OutOfRange;
	// With two rows the valid indices are 0 and 1, so 2 is the first one out of range.
	OutOfRange.TransitionIndex = 2;
	Theme->AuthoredExits = {OutOfRange};
	EXPECT_FALSE(Theme->HasValidTransitions());

	FOstrelAuthoredExit ZeroWeight;
	ZeroWeight.TransitionIndex = 1;
	// The out-of-range entry stays in the list; one entry that leads to a row with a destination
	// is enough.
	Theme->AuthoredExits.Add(ZeroWeight);
	EXPECT_TRUE(Theme->HasValidTransitions()) << "authored exits ignore the weight";

	Theme->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	// The authored entries still point at indices 2 and 1. Row 0 is usable but no entry names it,
	// so it does not count.
	Theme->PossibleTransitions = {Row(1.0f), Row(1.0f, TEXT(""))};
	EXPECT_FALSE(Theme->HasValidTransitions()) << "the authored row has no destination";
}

TEST_F(ExitSelectionTest, ListingsCopyRowsByTypeAndByLoadedDestination)
{
	UOstrelLevelTheme* Loaded = NewObject<UOstrelLevelTheme>(GetTransientPackage(), FName(TEXT("ExitListingDestination")));
	// Weight 0 shows that the listings, unlike selection, do not filter by weight.
	FOstrelThemeTransition ToLoaded = Row(0.0f, TEXT(""), EOstrelTransitionType::Portal);
	// Made from a live object, this pointer resolves in memory, which is what separates it from
	// the path-only rows.
	ToLoaded.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(Loaded);
	Theme->PossibleTransitions = {Row(1.0f), ToLoaded, Row(2.0f, TEXT(""), EOstrelTransitionType::Portal), ToLoaded};

	const TArray<FOstrelThemeTransition> Portals = Theme->GetTransitionsByType(EOstrelTransitionType::Portal);
	// Rows 1, 2 and 3 are portals and keep their order, so the middle copy is the one with weight
	// 2. The repeated row is listed twice.
	ASSERT_EQ(Portals.Num(), 3);
	EXPECT_FLOAT_EQ(Portals[1].Weight, 2.0f);
	EXPECT_TRUE(Theme->GetTransitionsByType(EOstrelTransitionType::Elevator).IsEmpty());

	const TArray<FOstrelThemeTransition> ToTheme = Theme->GetTransitionsToTheme(Loaded);
	ASSERT_EQ(ToTheme.Num(), 2);
	EXPECT_EQ(ToTheme[0].TransitionType, EOstrelTransitionType::Portal);
	// No theme: the rows whose destination is not in memory, including those without one.
	const TArray<FOstrelThemeTransition> NotLoaded = Theme->GetTransitionsToTheme(nullptr);
	// Row 0 has a path that is not loaded and row 2 has no destination; their weights 1 and 2
	// identify them below.
	ASSERT_EQ(NotLoaded.Num(), 2);
	EXPECT_FLOAT_EQ(NotLoaded[0].Weight, 1.0f);
	EXPECT_FLOAT_EQ(NotLoaded[1].Weight, 2.0f);
}
