// The hub scene behind the main menu: how its clock advances, where its camera loop starts and ends, how the
// player's settings freeze it, hold its camera or quiet its music, and that a dedicated server builds none of it.

#include "Ostrel_Grove/UI/OstrelMenuScene.h"

#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class OstrelMenuSceneTest : public ::testing::Test
{
protected:
	void SetUp() override { World = UWorld::CreateWorld(EWorldType::Game, false); }
	void TearDown() override { World->DestroyWorld(false); }

	AOstrelMenuScene* SpawnBuiltScene()
	{
		AOstrelMenuScene* Scene = World->SpawnActor<AOstrelMenuScene>();
		Scene->BuildHubScene();
		return Scene;
	}

	UWorld* World = nullptr;
};

TEST_F(OstrelMenuSceneTest, ALongFrameAdvancesTheLoopAQuarterSecondAndNaNNothing)
{
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	ASSERT_TRUE(Scene->bHubBuilt);
	const double Before = Scene->MenuAnimationSeconds;
	Scene->AdvanceMenuAnimation(10.0f);
	EXPECT_DOUBLE_EQ(Scene->MenuAnimationSeconds - Before, 0.25);

	const FVector Camera = Scene->Camera->GetRelativeLocation();
	Scene->AdvanceMenuAnimation(std::numeric_limits<float>::quiet_NaN());
	EXPECT_DOUBLE_EQ(Scene->MenuAnimationSeconds - Before, 0.25);
	EXPECT_EQ(Scene->Camera->GetRelativeLocation(), Camera);

	Scene->AdvanceMenuAnimation(-3.0f);
	EXPECT_DOUBLE_EQ(Scene->MenuAnimationSeconds - Before, 0.25) << "time never runs backwards";
}

TEST_F(OstrelMenuSceneTest, TheCameraIsBackAtItsStartAfterNinetySeconds)
{
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	const FVector StartLocation = Scene->Camera->GetRelativeLocation();
	const FRotator StartRotation = Scene->Camera->GetRelativeRotation();
	EXPECT_TRUE(StartLocation.Equals(FVector(-150.0, -390.0, 178.0), 1e-6)) << "the loop starts at its first point";
	for (int32 Step = 0; Step < 450; ++Step)
	{
		Scene->AdvanceMenuAnimation(0.2f);
	}
	EXPECT_TRUE(Scene->Camera->GetRelativeLocation().Equals(StartLocation, 0.01));
	EXPECT_TRUE(Scene->Camera->GetRelativeRotation().Equals(StartRotation, 0.01));
}

TEST_F(OstrelMenuSceneTest, TheLoopIsContinuousAcrossSegments)
{
	// Positions just before and after each segment boundary stay close: no jump where one segment hands over.
	for (const double Boundary : {22.5, 45.0, 67.5, 90.0})
	{
		FVector Before;
		FVector After;
		FVector Target;
		AOstrelMenuScene::EvaluateCameraLoop(Boundary - 1e-6, Before, Target);
		AOstrelMenuScene::EvaluateCameraLoop(Boundary + 1e-6, After, Target);
		EXPECT_LT(FVector::Dist(Before, After), 0.01) << Boundary;
	}
}

TEST_F(OstrelMenuSceneTest, BuildingTwiceAddsNothingAndADedicatedServerBuildsNothing)
{
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	TArray<UPrimitiveComponent*> First;
	Scene->GetComponents(First);
	Scene->BuildHubScene();
	TArray<UPrimitiveComponent*> Second;
	Scene->GetComponents(Second);
	EXPECT_EQ(Second.Num(), First.Num());

	UWorld* Server = UWorld::CreateWorld(EWorldType::Game, false);
	Server->SetNetMode(NM_DedicatedServer);
	AOstrelMenuScene* ServerScene = Server->SpawnActor<AOstrelMenuScene>();
	ServerScene->BuildHubScene();
	EXPECT_FALSE(ServerScene->bHubBuilt);
	const FVector Camera = ServerScene->Camera->GetRelativeLocation();
	ServerScene->AdvanceMenuAnimation(1.0f);
	EXPECT_EQ(ServerScene->MenuAnimationSeconds, 0.0);
	EXPECT_EQ(ServerScene->Camera->GetRelativeLocation(), Camera);
	Server->DestroyWorld(false);
}
TEST_F(OstrelMenuSceneTest, WithTheAnimatedBackgroundOffEverythingStandsStillAtTenTicksASecond)
{
	FScopedOstrelSettings Scoped;
	Scoped.Settings->bAnimatedMenuBackground = false;
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	Scene->AdvanceMenuAnimation(0.1f);
	const FVector Camera = Scene->Camera->GetRelativeLocation();
	const FRotator Heading = Scene->Camera->GetRelativeRotation();
	ASSERT_EQ(Scene->Workers.Num(), 3);
	const FVector Patrol = Scene->Workers[2]->GetRelativeLocation();
	for (int32 Step = 0; Step < 30; ++Step)
	{
		Scene->AdvanceMenuAnimation(0.2f);
	}
	EXPECT_EQ(Scene->Camera->GetRelativeLocation(), Camera);
	EXPECT_EQ(Scene->Camera->GetRelativeRotation(), Heading);
	EXPECT_EQ(Scene->Workers[2]->GetRelativeLocation(), Patrol);
	EXPECT_FLOAT_EQ(Scene->GetActorTickInterval(), 0.1f);
}

TEST_F(OstrelMenuSceneTest, WithOnlyCameraMotionOffTheCameraHoldsWhileTheWorkersGoOn)
{
	FScopedOstrelSettings Scoped;
	Scoped.Settings->bMenuCameraMotion = false;
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	Scene->AdvanceMenuAnimation(0.1f);
	const FVector Camera = Scene->Camera->GetRelativeLocation();
	EXPECT_TRUE(Camera.Equals(FVector(-150.0, -390.0, 178.0), 1e-6)) << "a camera never placed is placed once";
	const FVector Patrol = Scene->Workers[2]->GetRelativeLocation();
	for (int32 Step = 0; Step < 30; ++Step)
	{
		Scene->AdvanceMenuAnimation(0.2f);
	}
	EXPECT_EQ(Scene->Camera->GetRelativeLocation(), Camera);
	EXPECT_FALSE(Scene->Workers[2]->GetRelativeLocation().Equals(Patrol, 1.0)) << "the patrol goes on";
	EXPECT_NEAR(Scene->GetActorTickInterval(), 1.0f / 30.0f, 1e-6f);
}

TEST_F(OstrelMenuSceneTest, TheMusicFollowsTheMenuMusicVolumeAndNeverExceedsItsLevel)
{
	struct FCase
	{
		float Volume;
		float Expected;
	};
	const FCase Cases[] = {
		{0.0f, 0.0f},
		{0.5f, 0.11f},
		{1.0f, 0.22f},
		{4.0f, 0.22f},
		{-1.0f, 0.0f},
		{std::numeric_limits<float>::quiet_NaN(), 0.0f},
		{std::numeric_limits<float>::infinity(), 0.0f},
	};
	FScopedOstrelSettings Scoped;
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	ASSERT_NE(Scene->Score, nullptr);
	for (const FCase& Case : Cases)
	{
		Scoped.Settings->MenuMusicVolume = Case.Volume;
		Scene->AdvanceMenuAnimation(0.1f);
		EXPECT_NEAR(Scene->Score->VolumeMultiplier, Case.Expected, 1e-6f) << "volume " << Case.Volume;
	}
}

TEST_F(OstrelMenuSceneTest, WithoutSettingsTheSceneAnimatesWithHalfVolumeMusic)
{
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	const FVector Camera = Scene->Camera->GetRelativeLocation();
	Scene->AdvanceMenuAnimation(0.2f);
	EXPECT_FALSE(Scene->Camera->GetRelativeLocation().Equals(Camera, 1e-3));
	EXPECT_NEAR(Scene->Score->VolumeMultiplier, 0.11f, 1e-6f);
}
} // namespace
