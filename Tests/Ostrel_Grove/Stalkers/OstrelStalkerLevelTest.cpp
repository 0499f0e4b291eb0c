// Stalkers on the shipped levels, played headless as the server plays them: the level's own content spawns its
// entity, which roams, notices a player in front of it and chases; and the outdoor level has navigation to walk on.

#include "Ostrel_Grove/Generation/LevelGeneratorTestFixture.h"

#include "CoreUObject/AssetLoader.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/Assets/SkeletalMesh.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr const TCHAR* Level0Theme = TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby");
constexpr const TCHAR* OutdoorTheme = TEXT("/Game/Ostrel/Templates/DA_Template_OutdoorTerrain.DA_Template_OutdoorTerrain");
constexpr float FrameSeconds = 0.05f;

class OstrelStalkerLevelTest : public ::testing::Test
{
protected:
	void SetUp() override { FAssetLoader::SetContentDirOverride(FString::FromUtf8((std::filesystem::path(OSTREL_PROJECT_DIR) / "Content").string())); }

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
			World = nullptr;
		}
		CollectGarbage();
		Settings.reset();
		FAssetLoader::SetContentDirOverride(FString());
	}

	// A server world playing the level of ThemePath from its start, with one survivor possessed by a player. The
	// process generator is seeded first, so the world seed and every roll after it are the same on each run.
	void StartLevel(const TCHAR* ThemePath, uint32 Seed = 12345)
	{
		std::srand(Seed);
		Settings = std::make_unique<FScopedOstrelSettings>();
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		AOstrelGameMode* GameMode = Cast<AOstrelGameMode>(UGameInstance::SpawnGameMode(AOstrelGameMode::StaticClass(), World));
		ASSERT_NE(GameMode, nullptr);
		World->AuthorityGameMode = GameMode;
		UOstrelLevelTheme* Theme = LoadObject<UOstrelLevelTheme>(nullptr, ThemePath);
		ASSERT_NE(Theme, nullptr) << FString(ThemePath).ToUtf8();
		Generator = Cast<AOstrelLevelGenerator>(World->SpawnActor(AOstrelLevelGenerator::StaticClass()));
		ASSERT_NE(Generator, nullptr);
		Generator->CurrentTheme = Theme;
		World->InitializeActorsForPlay(FURL());
		World->BeginPlay();
		Navigation = UNavigationSystemV1::GetCurrent(World);
		ASSERT_NE(Navigation, nullptr);
		APlayerController* Controller = Cast<APlayerController>(World->SpawnActor(APlayerController::StaticClass()));
		ASSERT_NE(Controller, nullptr);
		Player = World->SpawnActor<AOstrelPlayer>(AOstrelPlayer::StaticClass(), FVector(0.0, 0.0, 200.0), FRotator::ZeroRotator);
		ASSERT_NE(Player, nullptr);
		Controller->Possess(Player);
		Player->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
		ASSERT_TRUE(TickUntil([this] { return Generator->LoadedRooms.Num() > 0 && NavigationReady(); }, 10.0));
	}

	bool NavigationReady() const { return !Navigation->IsNavigationBuildInProgress() && !Generator->RuntimeNavigationBounds.IsEmpty(); }

	void Tick() { World->Tick(LEVELTICK_All, FrameSeconds); }

	bool TickUntil(const std::function<bool()>& Done, double MaxSeconds)
	{
		for (double Elapsed = 0.0; Elapsed < MaxSeconds; Elapsed += FrameSeconds)
		{
			if (Done())
			{
				return true;
			}
			Tick();
		}
		return Done();
	}

	// The ground under (X, Y): the first blocking surface below a point 2 m above the player (under any ceiling),
	// or from higher up where that point is inside a hill.
	bool GroundAt(double X, double Y, FHitResult& OutGround) const
	{
		FCollisionQueryParams Params(FName(TEXT("GroundProbe")), false, Player);
		for (const double Above : {200.0, 2000.0})
		{
			const FVector Top(X, Y, Player->GetActorLocation().Z + Above);
			if (World->LineTraceSingleByChannel(OutGround, Top, Top - FVector(0.0, 0.0, 4000.0), ECC_Visibility, Params))
			{
				return true;
			}
		}
		return false;
	}

	struct FGroundCount
	{
		int32 Standable = 0;
		int32 OnNavigation = 0;
	};

	// Of a 9 x 9 grid of ground points 1 m apart around the player: those a survivor could stand on (no steeper
	// than its walkable floor) and how many of them lie on the navigation mesh.
	FGroundCount CountGroundOnNavigation() const
	{
		FGroundCount Count;
		const FVector Centre = Player->GetActorLocation();
		const double WalkableZ = Player->GetCharacterMovement()->GetWalkableFloorZ();
		for (int32 Row = -4; Row <= 4; ++Row)
		{
			for (int32 Column = -4; Column <= 4; ++Column)
			{
				FHitResult Ground;
				if (!GroundAt(Centre.X + 100.0 * Column, Centre.Y + 100.0 * Row, Ground) || Ground.ImpactNormal.Z < WalkableZ)
				{
					continue;
				}
				++Count.Standable;
				FNavLocation Projected;
				if (Navigation->ProjectPointToNavigation(Ground.ImpactPoint, Projected, FVector(30.0, 30.0, 60.0)))
				{
					++Count.OnNavigation;
				}
			}
		}
		return Count;
	}

	// Plays the started level until its first entity has spawned, roamed and chased the player, who steps into view
	// 3 m before it.
	void PlayUntilChased(EStalkerEntityType ExpectedType)
	{
		// The theme's grace and the first spawn delay pass before the level's entity appears.
		ASSERT_TRUE(TickUntil([this] { return FirstStalker() != nullptr; }, 80.0)) << "no entity spawned";
		AOstrelStalker* Stalker = FirstStalker();
		EXPECT_TRUE(Stalker->GetClass()->GetName().Contains(TEXT("BP_OstrelStalker"))) << Stalker->GetClass()->GetName().ToUtf8();
		EXPECT_EQ(Stalker->EntityLayerIndex, Generator->GetActiveLayerIndex());
		EXPECT_EQ(Stalker->EntityType, ExpectedType);
		const USkeletalMeshComponent* Body = Stalker->GetMesh();
		ASSERT_NE(Body, nullptr);
		ASSERT_NE(Body->GetSkeletalMeshAsset(), nullptr) << "the entity has a body to be seen";
		EXPECT_GT(Body->GetSkeletalMeshAsset()->GetNumBones(), 1);
		EXPECT_TRUE(Body->IsVisible());

		// Roaming: it walks its layer while the player is out of its sight.
		EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
		const FVector SpawnedAt = Stalker->GetActorLocation();
		ASSERT_TRUE(TickUntil([&] { return FVector::Dist2D(Stalker->GetActorLocation(), SpawnedAt) > 150.0; }, 10.0)) << "it never moved";

		// The player steps into view 3 m before it, where nothing stands between them.
		const FVector Eye = Stalker->GetActorLocation();
		FCollisionQueryParams Params(FName(TEXT("ClearView")), false, Stalker);
		Params.AddIgnoredActor(Player);
		bool bPlaced = false;
		for (int32 Step = 0; Step < 12 && !bPlaced; ++Step)
		{
			const FRotator Facing(0.0, Stalker->GetActorRotation().Yaw + 30.0 * Step, 0.0);
			const FVector Spot = Eye + Facing.Vector() * 300.0;
			FHitResult Hit;
			if (!World->LineTraceSingleByChannel(Hit, Eye, Spot + Facing.Vector() * 60.0, ECC_Visibility, Params))
			{
				Stalker->SetActorRotation(Facing);
				Player->SetActorLocation(Spot, false, nullptr, ETeleportType::TeleportPhysics);
				bPlaced = true;
			}
		}
		ASSERT_TRUE(bPlaced) << "no clear line around the entity";
		ASSERT_TRUE(TickUntil([&] { return Stalker->CurrentState == EStalkerState::Chasing; }, 2.0));
		EXPECT_EQ(Stalker->TargetPlayer.Get(), Player);
		const double Before = FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation());
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			Tick();
		}
		EXPECT_LT(FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation()), Before - 50.0) << "a chase closes in";
	}

	AOstrelStalker* FirstStalker() const { return Generator->SpawnedStalkers.IsEmpty() ? nullptr : Generator->SpawnedStalkers[0].Get(); }

	std::unique_ptr<FScopedOstrelSettings> Settings;
	UWorld* World = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	UNavigationSystemV1* Navigation = nullptr;
	AOstrelPlayer* Player = nullptr;
};

// Level 0's Shadow (its theme allows no Smilers) and Level Fun's Partygoer: each level's own content spawns its
// entity, with a body, which roams and then chases a player who steps into view.
TEST_F(OstrelStalkerLevelTest, EachLevelSpawnsItsEntityWhichRoamsAndChasesAPlayerInFrontOfIt)
{
	const struct
	{
		const TCHAR* ThemePath;
		EStalkerEntityType Type;
	} Levels[] = {
		{Level0Theme, EStalkerEntityType::Shadow},
		{TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun"), EStalkerEntityType::Partygoer},
	};
	for (const auto& Level : Levels)
	{
		SCOPED_TRACE(FString(Level.ThemePath).ToUtf8());
		if (World)
		{
			TearDown();
			SetUp();
		}
		StartLevel(Level.ThemePath);
		PlayUntilChased(Level.Type);
	}
}

// The outdoor ground near a player is on the navigation mesh as often as Level 0's floor is.
TEST_F(OstrelStalkerLevelTest, OutdoorGroundIsOnNavigationAsOftenAsLevel0sFloor)
{
	StartLevel(Level0Theme);
	const FGroundCount Level0 = CountGroundOnNavigation();
	TearDown();
	SetUp();
	StartLevel(OutdoorTheme);
	const FGroundCount Outdoor = CountGroundOnNavigation();
	ASSERT_GT(Level0.Standable, 60);
	ASSERT_GT(Outdoor.Standable, 40);
	const double Level0Share = static_cast<double>(Level0.OnNavigation) / Level0.Standable;
	const double OutdoorShare = static_cast<double>(Outdoor.OnNavigation) / Outdoor.Standable;
	RecordProperty("Level0OnNavigation", std::to_string(Level0.OnNavigation) + "/" + std::to_string(Level0.Standable));
	RecordProperty("OutdoorOnNavigation", std::to_string(Outdoor.OnNavigation) + "/" + std::to_string(Outdoor.Standable));
	EXPECT_GT(Level0Share, 0.8);
	EXPECT_GE(OutdoorShare, Level0Share - 0.05) << "on navigation: outdoor " << Outdoor.OnNavigation << " of " << Outdoor.Standable
												 << " standable points, Level 0 " << Level0.OnNavigation << " of " << Level0.Standable;
}

// On the outdoor template a stalker walks a navigation path to a player 15 m away.
TEST_F(OstrelStalkerLevelTest, AStalkerWalksToAPlayerOnTheOutdoorLevel)
{
	StartLevel(OutdoorTheme);
	FHitResult Ground;
	const FVector PlayerAt = Player->GetActorLocation();
	ASSERT_TRUE(GroundAt(PlayerAt.X + 1500.0, PlayerAt.Y, Ground));
	AOstrelStalker* Stalker =
		World->SpawnActor<AOstrelStalker>(AOstrelStalker::StaticClass(), Ground.ImpactPoint + FVector(0.0, 0.0, 100.0), FRotator(0.0, 180.0, 0.0));
	ASSERT_NE(Stalker, nullptr);
	Stalker->EntityLayerIndex = Generator->GetActiveLayerIndex();
	Generator->RegisterStalker(Stalker);
	Stalker->SanityDrainPerSecond = 0.0f;
	Stalker->CloseRangeSanityDrain = 0.0f;
	bool bFollowedAPath = false;
	const bool bArrived = TickUntil(
		[&] {
			bFollowedAPath = bFollowedAPath || Stalker->bPathMoveActive;
			return FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation()) < 200.0;
		},
		20.0);
	EXPECT_TRUE(bArrived) << "still " << FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation()) << " cm away";
	EXPECT_TRUE(bFollowedAPath) << "it walked on navigation, not by steering alone";
}
} // namespace
