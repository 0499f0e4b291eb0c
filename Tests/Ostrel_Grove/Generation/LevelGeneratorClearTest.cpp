// Clearing a level build: what goes, what survives, and the new generation number.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Assets/SoundWave.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

#include <functional>

namespace
{
// Runs ClearLevel on a generator in different states and compares what it holds before and after.
// The larger tests start play, prove that there is something to clear, record the counters, clear,
// and then check both the generator's pointers and the components themselves. Components already
// marked for destruction are left out of the live counts, so a clear is judged by what remains in
// use. The shorter tests vary the moment of the call: twice in a row, before play has started, and
// with a layer pushed.
class LevelGeneratorClearTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Generator->RenderRadius = 3;
	}

	// Makes the generator both outer and attachment parent, so the component belongs to the same
	// actor whose components the clear sweeps. Give each call its own name, because NewObject with
	// a name already taken under that outer does not yield a second separate object.
	template <typename T>
	T* AddComponent(const TCHAR* Name) const
	{
		T* Component = NewObject<T>(Generator, FName(Name));
		Component->SetupAttachment(Generator->GetRootComponent());
		Component->RegisterComponent();
		return Component;
	}

	int32 CountLiveBoxes() const
	{
		TArray<UBoxComponent*> Boxes;
		Generator->GetComponents(Boxes);
		int32 Live = 0;
		for (const UBoxComponent* Box : Boxes)
		{
			// GetComponents can still return a box that is being destroyed, so such a box adds 0
			// and the array's size is not used as the count.
			Live += Box->IsBeingDestroyed() ? 0 : 1;
		}
		return Live;
	}
};

TEST_F(LevelGeneratorClearTest, ClearRemovesTheBuildAndKeepsTheWorld)
{
	StartPlay();
	// Without these two guards a build that made no rooms or boxes would pass the emptiness checks
	// after the clear.
	ASSERT_GT(Generator->LoadedRooms.Num(), 0);
	ASSERT_GT(CountLiveBoxes(), 0);
	UStaticMeshComponent* Sealer = AddComponent<UStaticMeshComponent>(TEXT("Sealer"));
	// Sealer and water are both plain static mesh components on the generator. What sets them
	// apart here is the generator property that points to each, and the checks below expect
	// opposite fates for them.
	Generator->SealerPlaneComponent = Sealer;
	UStaticMeshComponent* Water = AddComponent<UStaticMeshComponent>(TEXT("Water"));
	Generator->WaterPlaneComponent = Water;
	Generator->bWaterActive = true;
	Generator->bAnimateWaterSurface = true;
	UAudioComponent* Music = AddComponent<UAudioComponent>(TEXT("Music"));
	Generator->BackgroundMusicComponent = Music;
	const int32 Seed = Generator->WorldSeed;
	const int32 Generation = Generator->GetLevelGeneration();
	const int32 Layers = Generator->LevelLayers.Num();

	Generator->ClearLevel();
	EXPECT_TRUE(Generator->LoadedRooms.IsEmpty());
	EXPECT_EQ(Generator->GetRoomsBuiltCount(), 0);
	EXPECT_EQ(CountLiveBoxes(), 0);
	EXPECT_FALSE(Sealer->IsBeingDestroyed());
	EXPECT_EQ(Generator->SealerPlaneComponent, Sealer);
	EXPECT_TRUE(Water->IsBeingDestroyed());
	EXPECT_EQ(Generator->WaterPlaneComponent, nullptr);
	EXPECT_FALSE(Generator->bWaterActive);
	EXPECT_FALSE(Generator->bAnimateWaterSurface);
	// The music outlives the sweeps but not the clear.
	EXPECT_TRUE(Music->IsBeingDestroyed());
	EXPECT_EQ(Generator->BackgroundMusicComponent, nullptr);
	EXPECT_EQ(Generator->GetLevelGeneration(), Generation + 1);
	EXPECT_EQ(Generator->WorldSeed, Seed);
	EXPECT_EQ(Generator->LevelLayers.Num(), Layers);
	EXPECT_EQ(Generator->GetCurrentTheme(), Theme);

	// The next build's components carry the new generation, so its names never meet the old ones.
	Generator->GenerateFirstRooms();
	const FRoomData& Start = *Generator->LoadedRooms.Find(Generator->GetRoomKey(Generator->GetActiveStartGridX(), Generator->GetActiveStartGridY()));
	// With a generation of 1 before the clear, the name must start with FloorCol_G2_. The closing
	// underscore matters: without it G2 would also match G20.
	EXPECT_TRUE(Start.CollisionBoxes[0]->GetName().StartsWith(FString::Printf(TEXT("FloorCol_G%d_"), Generation + 1)));
}

// A level with every kind of room the build makes (open, walled, exit rooms, rect and point lights, fixtures, hums)
// and streaming work in flight: after the clear nothing of it is left.
TEST_F(LevelGeneratorClearTest, ClearLeavesNoRoomPieceLightOrQueuedWork)
{
	FOstrelThemeTransition Exit;
	Exit.DestinationTheme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(TEXT("/Game/Tests/DA_Elsewhere.DA_Elsewhere")));
	Theme->PossibleTransitions = {Exit};
	Theme->TransitionMinDistanceFromSpawn = 0;
	// A chance of one half, with no minimum distance and room for 64 exits, lets exit rooms and
	// ordinary rooms occur in the same small build. The mixed light settings below do the same for
	// rect and point lights.
	Theme->TransitionSpawnChance = 0.5f;
	Theme->MaxActiveTransitions = 64;
	Theme->LightType = EOstrelLightType::Mixed;
	Theme->MixedAlternateType = EOstrelLightType::PointLight;
	Theme->PointLightMixChance = 0.5f;
	Generator->FluorescentHumSound = NewObject<USoundWave>(GetTransientPackage());
	Generator->SealerPlaneMesh = NewObject<UStaticMesh>(GetTransientPackage());
	Theme->bUseSealerPlane = true;
	StartPlay();
	// Forty cells from the start is far outside the render radius of 3, so the tick has new cells
	// to queue around the pawn and old rooms to queue for unloading. Both queues must still hold
	// work when the table is first read.
	APawn* Pawn = SpawnPawnAt(Generator->GetCellWorldLocation(Generator->GetActiveStartGridX() + 40, Generator->GetActiveStartGridY()));
	Generator->RegisterPlayerPawn(Pawn);
	Generator->Tick(0.1f);
	Generator->UpdateRuntimeNavigation();

	// The argument is a null pointer whose type alone selects the component class; it is never
	// dereferenced.
	const auto LiveCount = [this](auto* Tag)
	{
		using T = std::remove_pointer_t<decltype(Tag)>;
		TArray<T*> Components;
		Generator->GetComponents(Components);
		int32 Live = 0;
		for (const T* Component : Components)
		{
			// The sealer counts as 0 because it survives the clear and would keep the mesh row
			// above zero. The cast to the common base lets the comparison compile for light, box
			// and audio types too.
			Live += Component->IsBeingDestroyed() || static_cast<const UActorComponent*>(Component) == Generator->SealerPlaneComponent.Get() ? 0 : 1;
		}
		return Live;
	};
	// Each row stores a function instead of a number, so the same row can be evaluated before and
	// after the clear. The lambdas capture locals by reference and must not outlive this test.
	const struct
	{
		const char* What;
		std::function<int32()> Count;
	} Table[] = {
		{"loaded rooms", [this] { return Generator->LoadedRooms.Num(); }},
		{"exit rooms", [this] { return Generator->GetActiveExitCount(); }},
		{"queued cells", [this] { return Generator->GetGenerationQueue().Num(); }},
		{"queued unloads", [this] { return Generator->GetUnloadQueue().Num(); }},
		{"boxes", [&] { return LiveCount(static_cast<UBoxComponent*>(nullptr)); }},
		{"meshes but the sealer", [&] { return LiveCount(static_cast<UStaticMeshComponent*>(nullptr)); }},
		{"point lights", [&] { return LiveCount(static_cast<UPointLightComponent*>(nullptr)); }},
		{"rect lights", [&] { return LiveCount(static_cast<URectLightComponent*>(nullptr)); }},
		{"hums", [&] { return LiveCount(static_cast<UAudioComponent*>(nullptr)); }},
		{"navigation volumes", [this] { return Generator->RuntimeNavigationBounds.Num(); }},
		{"component serial", [this] { return Generator->GetGeneratedComponentSerial(); }},
		{"rooms built", [this] { return Generator->GetRoomsBuiltCount(); }},
	};
	// Every row has to be above zero first, or its zero after the clear would prove nothing.
	// EXPECT keeps going, so one run names all the kinds that were absent.
	for (const auto& Row : Table)
	{
		EXPECT_GT(Row.Count(), 0) << "the level had no " << Row.What << " to clear";
	}
	Generator->ClearLevel();
	for (const auto& Row : Table)
	{
		EXPECT_EQ(Row.Count(), 0) << Row.What;
	}
	EXPECT_NE(Generator->SealerPlaneComponent, nullptr);
}

TEST_F(LevelGeneratorClearTest, SecondClearDestroysNothingAndStillCounts)
{
	StartPlay();
	Generator->ClearLevel();
	// Read between the two clears, so the check below measures the second one alone. The log
	// capture also begins after the first clear.
	const int32 Generation = Generator->GetLevelGeneration();
	const FLogCapture Log;
	Generator->ClearLevel();
	EXPECT_EQ(Generator->GetLevelGeneration(), Generation + 1);
	// A clear leaves the generator initialized: the start-up warning must not appear when there is
	// simply nothing left to remove.
	EXPECT_EQ(Log.Count(TEXT("called before generator finished initializing")), 0);
}

TEST_F(LevelGeneratorClearTest, ClearBeforeStartUpWarnsAndCarriesOn)
{
	// StartPlay is deliberately absent here, and the capture has to exist before the call to
	// record its warning. The generation of 1 afterwards shows that the clear went on past the
	// warning.
	const FLogCapture Log;
	Generator->ClearLevel();
	EXPECT_TRUE(Log.Contains(TEXT("ClearLevel: called before generator finished initializing."), ELogVerbosity::Warning));
	EXPECT_EQ(Generator->GetLevelGeneration(), 1);
}

TEST_F(LevelGeneratorClearTest, PushedLayerKeepsTheHallwayState)
{
	Theme->LevelId = EOstrelLevelId::LevelBang;
	Prepare(*Generator, 12345);
	Generator->bHordeStarted = true;
	// The same call is made twice, and the layer pushed here is what differs. While it is pushed,
	// ClearLevel must keep the hallway and horde flags; after RestoreActiveLayer it must reset
	// both.
	Generator->SetActiveLayer(0);
	Generator->ClearLevel();
	EXPECT_TRUE(Generator->IsLinearHallway());
	EXPECT_TRUE(Generator->bHordeStarted);
	Generator->RestoreActiveLayer();
	Generator->ClearLevel();
	EXPECT_FALSE(Generator->IsLinearHallway());
	EXPECT_FALSE(Generator->bHordeStarted);
}
} // namespace
