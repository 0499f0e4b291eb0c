// Clearing a level build: what goes, what survives, and the new generation number.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "Core/Logging.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Components/StaticMeshComponent.h"

namespace
{
class LevelGeneratorClearTest : public FLevelGeneratorTest
{
protected:
	void SetUp() override
	{
		FLevelGeneratorTest::SetUp();
		Generator->RenderRadius = 3;
	}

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
			Live += Box->IsBeingDestroyed() ? 0 : 1;
		}
		return Live;
	}
};

TEST_F(LevelGeneratorClearTest, ClearRemovesTheBuildAndKeepsTheWorld)
{
	StartPlay();
	ASSERT_GT(Generator->LoadedRooms.Num(), 0);
	ASSERT_GT(CountLiveBoxes(), 0);
	UStaticMeshComponent* Sealer = AddComponent<UStaticMeshComponent>(TEXT("Sealer"));
	Generator->SealerPlaneComponent = Sealer;
	UStaticMeshComponent* Water = AddComponent<UStaticMeshComponent>(TEXT("Water"));
	Generator->WaterPlaneComponent = Water;
	Generator->bWaterActive = true;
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
	EXPECT_TRUE(Start.CollisionBoxes[0]->GetName().StartsWith(FString::Printf(TEXT("FloorCol_G%d_"), Generation + 1)));
}

TEST_F(LevelGeneratorClearTest, SecondClearDestroysNothingAndStillCounts)
{
	StartPlay();
	Generator->ClearLevel();
	const int32 Generation = Generator->GetLevelGeneration();
	const FLogCapture Log;
	Generator->ClearLevel();
	EXPECT_EQ(Generator->GetLevelGeneration(), Generation + 1);
	EXPECT_EQ(Log.Count(TEXT("called before generator finished initializing")), 0);
}

TEST_F(LevelGeneratorClearTest, ClearBeforeStartUpWarnsAndCarriesOn)
{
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
