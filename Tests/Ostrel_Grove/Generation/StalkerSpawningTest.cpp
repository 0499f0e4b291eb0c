// Spawning stalkers: a theme that forbids entities gets none, each stalker is numbered and recorded once, a listed
// class is used only when it is a stalker, and theme and night speeds multiply.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include <utility>

namespace
{
// Drives the generator's stalker spawning and reads the result back from the list it keeps and
// from the spawned actors. SetUp leaves a theme that allows entities and a generator with a
// stalker class, so each test changes only the condition it is about. Prepare comes before the
// first SpawnStalker, while the time of day and the theme's class list may still change between
// spawns. The last test spawns its actors directly, registers them and lets EnforceStalkerLayers
// thin the list.
class StalkerSpawningTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Theme->bAllowEntitySpawns = true;
		Generator->StalkerClass = AOstrelStalker::StaticClass();
	}

	// Null while the list is empty. After a second spawn that fails it would still return the
	// first stalker, so the tests also check the count, the ID or a changed speed.
	AOstrelStalker* Last() const { return Generator->SpawnedStalkers.IsEmpty() ? nullptr : Generator->SpawnedStalkers.Last().Get(); }
};

TEST_F(StalkerSpawningTest, AThemeThatForbidsEntitiesGetsNone)
{
	Theme->bAllowEntitySpawns = false;
	Prepare(*Generator, 12345);
	// Repeated calls must go on being refused, with neither the list nor the counter moving.
	for (int32 Call = 0; Call < 5; ++Call)
	{
		Generator->SpawnStalker();
	}
	EXPECT_TRUE(Generator->SpawnedStalkers.IsEmpty());
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 0);
}

TEST_F(StalkerSpawningTest, EachStalkerIsNumberedRecordedAndGivenItsLayer)
{
	Prepare(*Generator, 12345);
	Generator->SpawnStalker();
	Generator->SpawnStalker();
	ASSERT_EQ(Generator->SpawnedStalkers.Num(), 2);
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 2);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		const AOstrelStalker* Stalker = Generator->SpawnedStalkers[Index].Get();
		ASSERT_NE(Stalker, nullptr);
		// IDs start at 0 and follow the order of the list, so the index is also the expected ID.
		EXPECT_EQ(Stalker->StalkerID, Index);
		EXPECT_EQ(Stalker->LevelGenerator.Get(), Generator);
		EXPECT_EQ(Stalker->EntityLayerIndex, Generator->GetActiveLayerIndex());
		EXPECT_EQ(Stalker->EntityType, Theme->GetAllowedStalkerEntityType());
	}
	// Registering an entity it already holds adds nothing.
	Generator->RegisterStalker(Last());
	EXPECT_EQ(Generator->SpawnedStalkers.Num(), 2);
}

TEST_F(StalkerSpawningTest, WithoutAnyClassNothingIsSpawned)
{
	// The theme still allows entities, so it is the missing class that stops the spawn.
	Generator->StalkerClass = nullptr;
	Prepare(*Generator, 12345);
	Generator->SpawnStalker();
	EXPECT_TRUE(Generator->SpawnedStalkers.IsEmpty());
	EXPECT_EQ(Generator->GetSpawnedStalkerCount(), 0);
}

TEST_F(StalkerSpawningTest, ThemeAndNightSpeedsMultiply)
{
	Theme->bDayNightCycle = true;
	Theme->bOutdoorLevel = true;
	Theme->NightEntitySpeedMultiplier = 1.5f;
	Theme->EntitySpeedMultiplier = 2.0f;
	Prepare(*Generator, 12345);
	// 0.9 counts as night, so both factors apply: 150 * 2.0 * 1.5 = 450 and 400 * 2.0 * 1.5 =
	// 1200.
	Generator->TimeOfDay = 0.9f;
	Generator->SpawnStalker();
	ASSERT_NE(Last(), nullptr);
	// The class walks at 150 and chases at 400.
	EXPECT_FLOAT_EQ(Last()->RoamSpeed, 450.0f);
	EXPECT_FLOAT_EQ(Last()->ChaseSpeed, 1200.0f);
	// The movement component must receive the roaming speed, not just the stalker's own field.
	EXPECT_FLOAT_EQ(Last()->GetCharacterMovement()->MaxWalkSpeed, 450.0f);
	// At 0.5 the night factor drops out for the next stalker: 150 * 2.0 = 300.
	Generator->TimeOfDay = 0.5f;
	Generator->SpawnStalker();
	EXPECT_FLOAT_EQ(Last()->RoamSpeed, 300.0f) << "by day only the theme's multiplier";
}

TEST_F(StalkerSpawningTest, AListedClassIsUsedAndOneThatIsNoStalkerFallsBack)
{
	UClass* Classes[] = {AOstrelStalker::StaticClass(), ACharacter::StaticClass()};
	// Three equal entries give the same class whichever one is picked.
	Theme->StalkerClasses = {Classes[0], Classes[0], Classes[0]};
	Prepare(*Generator, 12345);
	Generator->SpawnStalker();
	ASSERT_NE(Last(), nullptr);
	EXPECT_EQ(Last()->GetClass(), AOstrelStalker::StaticClass());
	// A listed class that is no stalker falls back to the generator's own.
	Theme->StalkerClasses = {TSubclassOf<AOstrelStalker>(Classes[1])};
	Generator->SpawnStalker();
	ASSERT_EQ(Generator->SpawnedStalkers.Num(), 2);
	// ID 1 shows that the fallback really spawned a second stalker and went on with the numbering.
	EXPECT_EQ(Last()->StalkerID, 1);
}
} // namespace

// Each entity answers to its own layer's theme: a Smiler goes where Smilers are suppressed, every entity where
// entities are forbidden, and the rest stay in order.
TEST_F(StalkerSpawningTest, EntitiesForbiddenOnTheirOwnLayerAreRemoved)
{
	UOstrelLevelTheme* NoSmilers = MakeTheme(EOstrelLevelId::Level0);
	NoSmilers->bAllowEntitySpawns = true;
	NoSmilers->bAllowSmilers = false;
	UOstrelLevelTheme* Safe = MakeTheme(EOstrelLevelId::Level0);
	Safe->bAllowEntitySpawns = false;
	// Only layers 0 and 1 get an entry, so the Smiler on layer 7 below has no theme to forbid it
	// and stays.
	for (const auto& [Layer, LayerTheme] : {std::pair{0, NoSmilers}, std::pair{1, Safe}})
	{
		FLevelLayerInfo Info;
		Info.Theme = LayerTheme;
		Info.LayerIndex = Layer;
		Generator->LevelLayers.Add(Info);
	}
	const struct
	{
		EStalkerEntityType Type;
		int32 Layer;
		bool bStays;
	} Cases[] = {
		{EStalkerEntityType::Smiler, 0, false},
		{EStalkerEntityType::Default, 0, true},
		{EStalkerEntityType::Default, 1, false},
		{EStalkerEntityType::Partygoer, 0, true},
		{EStalkerEntityType::Smiler, 7, true},
	};
	TArray<AOstrelStalker*> Stalkers;
	for (const auto& Case : Cases)
	{
		AOstrelStalker* Stalker = Cast<AOstrelStalker>(World->SpawnActor(AOstrelStalker::StaticClass()));
		ASSERT_NE(Stalker, nullptr);
		Stalker->EntityType = Case.Type;
		Stalker->EntityLayerIndex = Case.Layer;
		Generator->RegisterStalker(Stalker);
		Stalkers.Add(Stalker);
	}
	Generator->EnforceStalkerLayers();
	TArray<AOstrelStalker*> Kept;
	for (int32 Index = 0; Index < Stalkers.Num(); ++Index)
	{
		// Read through the test's own array, because removed entities are no longer in the
		// generator's list.
		EXPECT_EQ(!Stalkers[Index]->IsActorBeingDestroyed(), Cases[Index].bStays) << Index;
		if (Cases[Index].bStays)
		{
			Kept.Add(Stalkers[Index]);
		}
	}
	// Cases 1, 3 and 4 stay, so the list must close up to three entries.
	ASSERT_EQ(Generator->SpawnedStalkers.Num(), Kept.Num());
	for (int32 Index = 0; Index < Kept.Num(); ++Index)
	{
		EXPECT_EQ(Generator->SpawnedStalkers[Index].Get(), Kept[Index]) << "the kept entities keep their order";
	}
}
