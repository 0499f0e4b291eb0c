// The generator's shadow twins: the room lights of physically lit levels are registered with the shadow output,
// the nearest ones get twins within the shadow quality's budget, and unloading, clearing and a dedicated server
// leave no twin behind.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/ConsoleManager.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"

namespace
{
// Runs a level generator through play with physical light units and cast shadows on, then compares
// the shadow output's statistics with the tagged light components found on the generator itself.
// Most tests begin with StartAndSettle, which puts a pawn in the start room and ticks three
// seconds, so that two twins stand at shadow quality 1. Each then changes one thing, such as the
// quality, the loaded rooms or a single light, and reads the statistics again. The shadow quality
// is a console variable shared by the whole process, so the fixture saves it and puts it back.
const FName TwinTag(TEXT("OstrelShadowTwin35"));

class LevelGeneratorShadowLightsTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Quality = IConsoleManager::Get().FindConsoleVariable(TEXT("sg.ShadowQuality"));
		ASSERT_NE(Quality, nullptr);
		// Read before the first Set, because the variable outlives the fixture and TearDown writes
		// this value back.
		SavedQuality = Quality->GetInt();
		Quality->Set(TEXT("1"));
		Theme->bPhysicalLightUnits = true;
		Theme->bLightCastsShadows = true;
		Generator->RenderRadius = 3;
	}

	void TearDown() override
	{
		Quality->Set(*FString::FromInt(SavedQuality));
		FLevelGeneratorTest::TearDown();
	}

	void Start()
	{
		StartPlay();
		ASSERT_TRUE(Generator->IsGeneratorInitialized());
		SX = Generator->GetActiveStartGridX();
		SY = Generator->GetActiveStartGridY();
		const double Size = Generator->RoomSize;
		// The cell location is the room's corner, so half the room size on both axes centres the
		// pawn: a room size of 800 puts it at (400, 400, 90) from the corner.
		Generator->RegisterPlayerPawn(SpawnPawnAt(Generator->GetCellWorldLocation(SX, SY) + FVector(Size / 2.0, Size / 2.0, 90.0)));
	}

	// Starts play with the pawn in the start room and lets the first twins fade in.
	FOstrelShadowLightOutput* StartAndSettle()
	{
		Start();
		TickFor(3.0f);
		return Generator->GetRoomShadowOutput();
	}

	// Advances in steps of a thirtieth of a second, about 90 frames for 3 seconds, instead of one
	// long tick. Time adds up in float, so rounding can shift the count by a frame.
	void TickFor(float Seconds) const
	{
		for (float Time = 0.0f; Time < Seconds; Time += 1.0f / 30.0f)
		{
			Generator->Tick(1.0f / 30.0f);
		}
	}

	// Looks at the components themselves and not at the output's counters, so it can confirm them.
	// A light that is being destroyed or is no longer registered doesn't count, even if the
	// generator still lists it.
	TArray<ULightComponent*> LiveTwins() const
	{
		TArray<ULightComponent*> Components;
		Generator->GetComponents(Components);
		return Components.FilterByPredicate([](const ULightComponent* Light)
			{ return Light->ComponentHasTag(TwinTag) && !Light->IsBeingDestroyed() && Light->IsRegistered(); });
	}

	// The room must be loaded on layer 0, since the result of Find is dereferenced unchecked. The
	// reference points into LoadedRooms and must not be kept across loading or unloading.
	FRoomData& Room(int32 X, int32 Y) const { return *Generator->LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(X, Y, 0)); }

	IConsoleVariable* Quality = nullptr;
	int32 SavedQuality = 0;
	int32 SX = 0;
	int32 SY = 0;
};

TEST_F(LevelGeneratorShadowLightsTest, EveryRoomLightIsRegisteredAndTheNearestGetTwinsWithinTheBudget)
{
	FOstrelShadowLightOutput* Output = StartAndSettle();
	ASSERT_NE(Output, nullptr);
	int32 RectLights = 0;
	for (const auto& Pair : Generator->LoadedRooms)
	{
		if (Pair.Value.RectLight)
		{
			++RectLights;
			EXPECT_TRUE(Output->IsLightRegistered(Pair.Value.RectLight)) << Pair.Value.GridX << "," << Pair.Value.GridY;
		}
	}
	// With more than two lights, the two twins expected below are limited by the budget and not by
	// a lack of lights.
	ASSERT_GT(RectLights, 2);
	FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.RegisteredLights, RectLights);
	EXPECT_EQ(Stats.Budget, 2);
	EXPECT_EQ(Stats.ShadowingTwins, 2);
	EXPECT_EQ(LiveTwins().Num(), 2);
	// The pawn's own room is the nearest.
	const URectLightComponent* Own = Room(SX, SY).RectLight;
	ASSERT_NE(Own, nullptr);
	// While its twin shines, the room light itself is dark, and GetLightIntensity still reports
	// the base value. Code that wants a room's brightness has to ask the generator, not the
	// component.
	EXPECT_FLOAT_EQ(Own->Intensity, 0.0f);
	EXPECT_FLOAT_EQ(Generator->GetLightIntensity(Own), Room(SX, SY).RectLightBaseIntensity);

	// A higher shadow quality raises the budget.
	Quality->Set(TEXT("3"));
	TickFor(6.0f);
	Stats = Output->GetStats();
	EXPECT_EQ(Stats.Budget, 8);
	EXPECT_EQ(Stats.ShadowingTwins, 8);

	// Quality 0 releases every twin at once, each counted once.
	const uint64 Releases = Stats.Releases;
	Quality->Set(TEXT("0"));
	Generator->Tick(1.0f / 30.0f);
	Stats = Output->GetStats();
	EXPECT_EQ(Stats.Releases, Releases + 8);
	EXPECT_EQ(Stats.Budget, 0);
	EXPECT_EQ(Stats.ShadowingTwins, 0);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::BudgetLowered);
	// The same single tick gave the room light its own brightness back, with no fade.
	EXPECT_FLOAT_EQ(Own->Intensity, Room(SX, SY).RectLightBaseIntensity);
}

TEST_F(LevelGeneratorShadowLightsTest, UnloadingRoomsReleasesTheirTwins)
{
	FOstrelShadowLightOutput* Output = StartAndSettle();
	ASSERT_NE(Output, nullptr);
	ASSERT_EQ(Output->GetStats().ShadowingTwins, 2);
	const uint64 Releases = Output->GetStats().Releases;

	// Every room goes: the only pawn and the streaming centre stand far away.
	APawn* Far = SpawnPawnAt(Generator->GetCellWorldLocation(SX + 500, SY + 500));
	Generator->UnregisterPlayerPawn(Generator->CachedPlayerPawn.Get());
	Generator->CachedPlayerPawn = Far;
	Generator->RegisterPlayerPawn(Far);
	// No frame is ticked from here on, so the centre is moved by hand. At 500 cells away, every
	// loaded room lies far outside the radius of 3.
	Generator->SetStreamingCentre(SX + 500, SY + 500);
	Generator->UpdateRoomUnloadSet(false);
	ASSERT_TRUE(Generator->LoadedRooms.IsEmpty());
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.RegisteredLights, 0);
	EXPECT_EQ(Stats.RegisteredTwins, 0);
	EXPECT_EQ(Stats.Releases, Releases + 2);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::Forgotten);
	EXPECT_TRUE(LiveTwins().IsEmpty());
}

TEST_F(LevelGeneratorShadowLightsTest, ForgettingARoomLightReleasesItsTwin)
{
	FOstrelShadowLightOutput* Output = StartAndSettle();
	ASSERT_NE(Output, nullptr);
	URectLightComponent* Own = Room(SX, SY).RectLight;
	// Takes effect without a tick: one of the two twins goes, the other stays, and the room light
	// shines at its base value again.
	Generator->ForgetRoomLight(Own);
	EXPECT_FALSE(Output->IsLightRegistered(Own));
	EXPECT_EQ(Output->GetStats().ShadowingTwins, 1);
	EXPECT_FLOAT_EQ(Own->Intensity, Room(SX, SY).RectLightBaseIntensity);
}

TEST_F(LevelGeneratorShadowLightsTest, ClearingTheLevelLeavesNoTwinOrRegistration)
{
	FOstrelShadowLightOutput* Output = StartAndSettle();
	ASSERT_NE(Output, nullptr);
	// Makes sure there are twins to remove; without them the empty result at the end would prove
	// nothing.
	ASSERT_FALSE(LiveTwins().IsEmpty());
	Generator->ClearLevel();
	const FOstrelShadowLightStats Stats = Output->GetStats();
	EXPECT_EQ(Stats.RegisteredLights, 0);
	EXPECT_EQ(Stats.TwinComponents, 0);
	EXPECT_EQ(Stats.LastReleaseReason, EOstrelShadowReleaseReason::LevelCleared);
	EXPECT_TRUE(LiveTwins().IsEmpty());
}

TEST_F(LevelGeneratorShadowLightsTest, OnlyPhysicallyLitLevelsOnMachinesThatRenderHaveAnOutput)
{
	struct FCase
	{
		const char* Name;
		bool bPhysical;
		ENetMode NetMode;
	};
	for (const FCase& Case : {FCase{"dedicated server", true, NM_DedicatedServer}, FCase{"plain units", false, NM_Standalone}})
	{
		SCOPED_TRACE(Case.Name);
		// Each case gets a fresh fixture through the base class calls. This class's own SetUp
		// would save the quality again, by now 1, and the value from before the test would be
		// lost. The theme and radius settings are therefore repeated below.
		FLevelGeneratorTest::TearDown();
		FLevelGeneratorTest::SetUp();
		Theme->bPhysicalLightUnits = Case.bPhysical;
		Theme->bLightCastsShadows = true;
		Generator->RenderRadius = 3;
		World->SetNetMode(Case.NetMode);
		Start();
		TickFor(1.0f);
		EXPECT_EQ(Generator->GetRoomShadowOutput(), nullptr);
		EXPECT_TRUE(LiveTwins().IsEmpty());
		// The lights are driven directly.
		const FRoomData& Own = Room(SX, SY);
		ASSERT_NE(Own.RectLight, nullptr);
		Generator->ApplyLightIntensity(Own.RectLight, 42.0f);
		EXPECT_FLOAT_EQ(Own.RectLight->Intensity, 42.0f);
	}
}
} // namespace
