// Level instances: a map placed into a running world at a transform, and unloaded again with its actors.

#include "Runtime/Engine/EngineTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "Engine/World/LevelStreamingDynamic.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/World/WorldSettings.h"
#include "Runtime/Core/PlatformTestSupport.h"

namespace
{
class LevelStreamingDynamicTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		// Points /Game at the temporary folder, so /Game/Rooms/Map_Pair resolves to the
		// Rooms/Map_Pair.json written below.
		FAssetLoader::SetContentDirOverride(Content.Path());
		std::filesystem::create_directories(Content.Native() / "Rooms");
		// The map carries a KillZ that must not reach the world and a class that cannot be found,
		// so both can be checked after loading.
		PlatformTest::WriteRawText(Content.Native() / "Rooms" / "Map_Pair.json",
			R"({"Class": "/Script/Engine.World", "WorldSettings": {"KillZ": -77},)"
			R"( "Actors": [{"Class": "/Script/Engine.PlayerStart", "Name": "Near", "Location": [100, 0, 0], "Rotation": [0, 10, 0]},)"
			R"( {"Class": "/Script/Engine.PlayerStart", "Name": "Far", "Location": [0, 200, 50]},)"
			R"( {"Class": "/Script/Engine.NoSuchActor", "Name": "Broken"}]})");
	}

	void TearDown() override
	{
		// The world goes down first, while the content override it was loaded under is still in
		// place.
		FEngineWorldTest::TearDown();
		FAssetLoader::SetContentDirOverride(FString());
	}

	static TSoftObjectPtr<UWorld> Map(const TCHAR* Path) { return TSoftObjectPtr<UWorld>(FSoftObjectPath(Path)); }

	// As a fixture member the folder lives until after TearDown, so it exists for as long as the
	// world may read from it.
	PlatformTest::FScopedTempDir Content;
};

// A yaw of 90 turns X into Y and Y into -X before the origin is added. Near at (100, 0, 0) becomes
// (0, 100, 0) and lands at (1000, 2100, 30), with yaw 10 + 90 = 100. Far at (0, 200, 50) becomes
// (-200, 0, 50) and lands at (800, 2000, 80).
TEST_F(LevelStreamingDynamicTest, InstancePlacesTheMapsActorsByItsTransform)
{
	bool bSuccess = false;
	ULevelStreamingDynamic* Level = ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(World, Map(TEXT("/Game/Rooms/Map_Pair.Map_Pair")),
		FVector(1000.0, 2000.0, 30.0), FRotator(0.0, 90.0, 0.0), bSuccess);
	ASSERT_TRUE(bSuccess);
	ASSERT_NE(Level, nullptr);
	EXPECT_TRUE(Level->IsLevelLoaded());
	EXPECT_TRUE(Level->ShouldBeLoaded());
	EXPECT_EQ(Level->GetWorldAssetPackageName().ToUtf8(), "/Game/Rooms/Map_Pair");
	// The unknown class is skipped; the two others turn with the instance and follow its origin.
	const TArray<AActor*> Actors = Level->GetLoadedActors();
	ASSERT_EQ(Actors.Num(), 2);
	EXPECT_TRUE(Actors[0]->GetActorLocation().Equals(FVector(1000.0, 2100.0, 30.0), 1e-6)) << Actors[0]->GetActorLocation().ToString().ToUtf8();
	EXPECT_NEAR(Actors[0]->GetActorRotation().Yaw, 100.0, 1e-6);
	EXPECT_TRUE(Actors[1]->GetActorLocation().Equals(FVector(800.0, 2000.0, 80.0), 1e-6)) << Actors[1]->GetActorLocation().ToString().ToUtf8();
	// An instance is a sub-level: the persistent level's settings are not its to change.
	EXPECT_NE(World->GetWorldSettings()->KillZ, -77.0f);

	// A second instance of the same map brings its own actors.
	bool bAgain = false;
	ULevelStreamingDynamic* Second = ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(World, Map(TEXT("/Game/Rooms/Map_Pair.Map_Pair")),
		FVector::ZeroVector, FRotator::ZeroRotator, bAgain);
	ASSERT_TRUE(bAgain);
	ASSERT_EQ(Second->GetLoadedActors().Num(), 2);
	EXPECT_NE(Second->GetLoadedActors()[0], Actors[0]);
	// Both actors come from the map entry called Near, so the second one has to be given a
	// different name.
	EXPECT_NE(Second->GetLoadedActors()[0]->GetName(), Actors[0]->GetName());
}

TEST_F(LevelStreamingDynamicTest, UnloadingDestroysOnlyTheInstancesActors)
{
	bool bSuccess = false;
	ULevelStreamingDynamic* Level = ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(World, Map(TEXT("/Game/Rooms/Map_Pair.Map_Pair")),
		FVector::ZeroVector, FRotator::ZeroRotator, bSuccess);
	ASSERT_TRUE(bSuccess);
	// Same class as the instance's actors but spawned outside it, so unloading by class instead of
	// by membership would be caught.
	APlayerStart* Bystander = Spawn<APlayerStart>();
	// Copied before the unload, so the actors can still be examined once the level has let go of
	// them.
	const TArray<AActor*> Actors = Level->GetLoadedActors();
	Level->SetShouldBeLoaded(false);
	EXPECT_FALSE(Level->IsLevelLoaded());
	for (const AActor* Actor : Actors)
	{
		EXPECT_TRUE(Actor->IsActorBeingDestroyed());
	}
	EXPECT_FALSE(Bystander->IsActorBeingDestroyed());
	// Requesting removal is final: asking for the level to be loaded afterwards has no effect.
	Level->SetIsRequestingUnloadAndRemoval(true);
	Level->SetShouldBeLoaded(true);
	EXPECT_FALSE(Level->ShouldBeLoaded());
}

TEST_F(LevelStreamingDynamicTest, NothingLoadsWithoutAWorldOrAMap)
{
	const struct
	{
		UObject* Context;
		const TCHAR* Path;
	} Cases[] = {
		{nullptr, TEXT("/Game/Rooms/Map_Pair.Map_Pair")},
		{World, TEXT("")},
		{World, TEXT("/Game/Rooms/Map_Missing.Map_Missing")},
		{World, TEXT("/Elsewhere/Map.Map")},
	};
	for (const auto& Case : Cases)
	{
		// Starts as true so that the check below proves the failing call wrote false.
		bool bSuccess = true;
		EXPECT_EQ(ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(Case.Context, Map(Case.Path), FVector::ZeroVector, FRotator::ZeroRotator, bSuccess),
			nullptr)
			<< FString(Case.Path).ToUtf8();
		EXPECT_FALSE(bSuccess) << FString(Case.Path).ToUtf8();
	}
}
} // namespace
