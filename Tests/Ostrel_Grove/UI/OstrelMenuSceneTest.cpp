// The hub scene behind the main menu: how its clock advances, where its camera loop starts and ends, how the
// player's settings freeze it, hold its camera or quiet its music, and that a dedicated server builds none of it.

#include "Ostrel_Grove/UI/OstrelMenuScene.h"

#include "Engine/Assets/AnimSequence.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Every test gets its own game world, created without a server or renderer, and whatever a test
// spawns goes with it in TearDown. The world is never ticked here: the tests call BuildHubScene
// once and then pass time to AdvanceMenuAnimation by hand, so the elapsed time is known exactly.
class OstrelMenuSceneTest : public ::testing::Test
{
protected:
	void SetUp() override { World = UWorld::CreateWorld(EWorldType::Game, false); }
	void TearDown() override { World->DestroyWorld(false); }

	// For tests that want the scene as it comes. A test that has to alter the scene's clips or the
	// world's net mode before the build spawns the actor and calls BuildHubScene itself.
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
	// A hitch of 10 s counts as 0.25 s, so the scene does not jump after a long frame. The test
	// compares differences from Before, so it does not depend on where the clock starts.
	Scene->AdvanceMenuAnimation(10.0f);
	EXPECT_DOUBLE_EQ(Scene->MenuAnimationSeconds - Before, 0.25);

	const FVector Camera = Scene->Camera->GetRelativeLocation();
	// A NaN added to the clock would stay there for good, since any sum with NaN is NaN. The step
	// has to be dropped before it reaches the clock or the camera.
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
	// 450 steps of 0.2 s make 90 s. Each step must stay under the 0.25 s cap; with longer ones the
	// clock would fall short of a full loop. The 0.01 tolerance absorbs the rounding of 0.2f over
	// the many additions.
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
		// The two samples lie two microseconds apart, one in each neighbouring segment. At 90.0
		// the second one is past the end of the loop and must wrap round to the first segment.
		// Target only receives the second output and is not compared.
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
	// The second build must return early: if it built again, the scene would hold more primitive
	// components than the first count.
	EXPECT_EQ(Second.Num(), First.Num());

	UWorld* Server = UWorld::CreateWorld(EWorldType::Game, false);
	// The net mode is set before the scene is spawned, so the scene never sees this world as
	// anything but a dedicated server.
	Server->SetNetMode(NM_DedicatedServer);
	AOstrelMenuScene* ServerScene = Server->SpawnActor<AOstrelMenuScene>();
	ServerScene->BuildHubScene();
	EXPECT_FALSE(ServerScene->bHubBuilt);
	// The camera exists even though nothing was built, so it can be read here and must not move.
	const FVector Camera = ServerScene->Camera->GetRelativeLocation();
	ServerScene->AdvanceMenuAnimation(1.0f);
	EXPECT_EQ(ServerScene->MenuAnimationSeconds, 0.0);
	EXPECT_EQ(ServerScene->Camera->GetRelativeLocation(), Camera);
	// TearDown destroys only the fixture's own world, so this one has to be destroyed here.
	Server->DestroyWorld(false);
}
// The patrolling worker walks along the hall and stands idle at its far end, with the survivor's own clips; the two
// others keep their actions.
TEST_F(OstrelMenuSceneTest, ThePatrollingWorkerWalksWhileItMovesAndStandsIdleAtItsEnds)
{
	FScopedOstrelSettings Scoped;
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	ASSERT_EQ(Scene->Workers.Num(), 3);
	// The expected clips come from the default object of the class the scene names as its worker
	// source, so the test follows that class rather than fixed assets.
	const AOstrelPlayer* Survivor = GetDefault<AOstrelPlayer>(Scene->WorkerSource.Get());
	UAnimSequence* Idle = Survivor->SelectSurvivorAnimation(false, false);
	UAnimSequence* Walk = Survivor->SelectSurvivorAnimation(false, true);
	// If both were the same clip, the steps below could not tell standing from walking.
	ASSERT_TRUE(Idle && Walk && Idle != Walk);
	EXPECT_EQ(Scene->Workers[0]->GetSingleNodeAnimation(), Scene->WorkerKeyAction.Get());
	EXPECT_EQ(Scene->Workers[1]->GetSingleNodeAnimation(), Scene->WorkerSuppliesAction.Get());

	// Worker 2's cycle is 12 s ahead: it stands at the far end until 4 s, walks back, then out again from 12 s.
	struct FStep
	{
		float Until;
		UAnimSequence* Expected;
	};
	// The samples keep half a second away from each change of clip, apart from the first. At 11.5
	// s the worker is on its way back and at 12.5 s on its way out again, so it must walk on both
	// sides of the near turn with no idle between.
	const FStep Steps[] = {{0.1f, Idle}, {4.5f, Walk}, {11.5f, Walk}, {12.5f, Walk}, {20.5f, Idle}};
	float Played = 0.0f;
	for (const FStep& Step : Steps)
	{
		// The margin of half a step keeps rounding in Played from adding or losing a step. For
		// Until 4.5 the loop still runs at 4.4, because 4.45 is below 4.5, and stops at 4.5.
		while (Played + 0.05f < Step.Until)
		{
			Scene->AdvanceMenuAnimation(0.1f);
			Played += 0.1f;
		}
		EXPECT_EQ(Scene->Workers[2]->GetSingleNodeAnimation(), Step.Expected) << "at " << Step.Until << " s";
	}
	EXPECT_EQ(Scene->Workers[0]->GetSingleNodeAnimation(), Scene->WorkerKeyAction.Get()) << "worker 0 never walks";
}

// Missing action clips fall back to the inspection, and without it to the survivor's standing idle.
TEST_F(OstrelMenuSceneTest, MissingWorkerAnimationsFallBackToTheInspectionThenTheIdle)
{
	AOstrelMenuScene* Scene = World->SpawnActor<AOstrelMenuScene>();
	UAnimSequence* Inspection = Scene->WorkerInspection.Get();
	ASSERT_NE(Inspection, nullptr);
	// The clip is cleared between spawning and building, because the build is what chooses each
	// worker's clip.
	Scene->WorkerKeyAction = nullptr;
	Scene->BuildHubScene();
	ASSERT_EQ(Scene->Workers.Num(), 3);
	EXPECT_EQ(Scene->Workers[0]->GetSingleNodeAnimation(), Inspection);

	// The second scene stands far below the first, so the two do not overlap in the shared world.
	AOstrelMenuScene* Bare = World->SpawnActor<AOstrelMenuScene>(FVector(0.0, 0.0, -80000.0), FRotator::ZeroRotator);
	Bare->WorkerSuppliesAction = nullptr;
	// With both its own action and the inspection gone, worker 1 has only the survivor's idle left
	// to fall back to.
	Bare->WorkerInspection = nullptr;
	Bare->BuildHubScene();
	ASSERT_EQ(Bare->Workers.Num(), 3);
	UAnimSequence* Idle = GetDefault<AOstrelPlayer>(Bare->WorkerSource.Get())->SelectSurvivorAnimation(false, false);
	ASSERT_NE(Idle, nullptr);
	EXPECT_EQ(Bare->Workers[1]->GetSingleNodeAnimation(), Idle);
	EXPECT_EQ(Bare->Workers[2]->GetSingleNodeAnimation(), Idle);
}

TEST_F(OstrelMenuSceneTest, TheMenuCameraHasAFixedManualExposure)
{
	// The reference points into the camera component, which lives as long as the world does. Each
	// value is checked together with its bOverride flag, because without the flag the camera's
	// value is not applied.
	const FPostProcessSettings& PostProcess = SpawnBuiltScene()->Camera->PostProcessSettings;
	EXPECT_TRUE(PostProcess.bOverride_AutoExposureMethod);
	EXPECT_EQ(PostProcess.AutoExposureMethod, AEM_Manual);
	EXPECT_TRUE(PostProcess.bOverride_AutoExposureBias);
	EXPECT_FLOAT_EQ(PostProcess.AutoExposureBias, 0.0f);
	EXPECT_TRUE(PostProcess.bOverride_AutoExposureApplyPhysicalCameraExposure);
	EXPECT_FALSE(PostProcess.AutoExposureApplyPhysicalCameraExposure);
}

TEST_F(OstrelMenuSceneTest, WithTheAnimatedBackgroundOffEverythingStandsStillAtTenTicksASecond)
{
	FScopedOstrelSettings Scoped;
	Scoped.Settings->bAnimatedMenuBackground = false;
	AOstrelMenuScene* Scene = SpawnBuiltScene();
	// One step is taken before the snapshot, so that anything the scene places on its first step
	// is already in position.
	Scene->AdvanceMenuAnimation(0.1f);
	const FVector Camera = Scene->Camera->GetRelativeLocation();
	const FRotator Heading = Scene->Camera->GetRelativeRotation();
	ASSERT_EQ(Scene->Workers.Num(), 3);
	const FVector Patrol = Scene->Workers[2]->GetRelativeLocation();
	// The 30 steps cover 6 s. The patrolling worker would leave the far end at 4 s, so a shorter
	// run could not show that it has been stopped.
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
	// These 6 s carry the patrol past the 4 s mark at which the worker starts to walk back; before
	// that it stands still even with the animation on.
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
	// The full level is 0.22 and the setting scales it between 0 and 1: 0.5 gives 0.11, while 4.0
	// is held at 0.22. Infinity is not taken as a very high volume but gives silence, as NaN does.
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
		// The setting reaches the audio component during an advance, so each case needs one before
		// its volume is read.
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
	// No settings object is set up in this test. The scene then uses a volume of 0.5, and half of
	// 0.22 is 0.11.
	EXPECT_NEAR(Scene->Score->VolumeMultiplier, 0.11f, 1e-6f);
}
} // namespace
