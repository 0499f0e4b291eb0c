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

	// A server world playing the level of ThemePath from its start, with one survivor possessed by a player, its rooms
	// streamed RenderRadius cells around the player. The process generator is seeded first, so the world seed and
	// every roll after it are the same on each run.
	void StartLevel(const TCHAR* ThemePath, int32 RenderRadius = 5)
	{
		std::srand(12345);
		Settings = std::make_unique<FScopedOstrelSettings>();
		Settings->Settings->RoomRenderRadius = RenderRadius;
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
		ASSERT_TRUE(TickUntil([this] { return Generator->LoadedRooms.Num() > 0 && !Generator->RuntimeNavigationBounds.IsEmpty(); }, 10.0));
		// The tiles a running game builds on worker threads over the next frames, at once.
		Navigation->Build();
		ASSERT_FALSE(Navigation->IsNavigationBuildInProgress());
	}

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

	// Plays the started level until its first entity has spawned, roamed and chased the player, whom it comes upon
	// 3 m away.
	void PlayUntilChased(EStalkerEntityType ExpectedType)
	{
		// The theme's grace and the first spawn delay pass before the level's entity appears.
		ASSERT_TRUE(TickUntil([this] { return FirstStalker() != nullptr; }, 80.0)) << "no entity spawned";
		AOstrelStalker* Stalker = FirstStalker();
		// It appears at least six cells from the player (each axis rounded to its cell), and comes to stand on the
		// floor of a loaded room.
		EXPECT_GE(FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation()), 5.25 * Generator->RoomSize);
		const double StandingZ = Generator->GetLayerFloorZ(Stalker->EntityLayerIndex) + 90.0;
		EXPECT_TRUE(TickUntil([&] { return FMath::Abs(Stalker->GetActorLocation().Z - StandingZ) < 15.0; }, 3.0)) << Stalker->GetActorLocation().Z;
		EXPECT_TRUE(Stalker->GetClass()->GetName().Contains(TEXT("BP_OstrelStalker"))) << Stalker->GetClass()->GetName().ToUtf8();
		EXPECT_EQ(Stalker->EntityLayerIndex, Generator->GetActiveLayerIndex());
		EXPECT_EQ(Stalker->EntityType, ExpectedType);
		const USkeletalMeshComponent* Body = Stalker->GetMesh();
		ASSERT_NE(Body, nullptr);
		ASSERT_NE(Body->GetSkeletalMeshAsset(), nullptr) << "the entity has a body to be seen";
		EXPECT_GT(Body->GetSkeletalMeshAsset()->GetNumBones(), 1);
		EXPECT_TRUE(Body->IsVisible());
		EXPECT_NE(Stalker->StalkerAmbientSound, nullptr) << "it is heard";
		EXPECT_FALSE(Stalker->WanderingSounds.IsEmpty());
		EXPECT_NE(Stalker->JumpscareSound, nullptr);
		EXPECT_NE(Stalker->PartygoerLureSound, nullptr);

		// Roaming: it walks its layer while the player is out of its sight.
		EXPECT_EQ(Stalker->CurrentState, EStalkerState::Roaming);
		const FVector SpawnedAt = Stalker->GetActorLocation();
		ASSERT_TRUE(TickUntil([&] { return FVector::Dist2D(Stalker->GetActorLocation(), SpawnedAt) > 150.0; }, 10.0)) << "it never moved";

		// It comes upon the player: 3 m away (nearer where the room is cramped), facing the player, with nothing
		// between them.
		const FVector Stood = Player->GetActorLocation();
		const FVector Corner = Generator->GetCellWorldLocation(Generator->GetCellOfLocation(Stood, Generator->RoomSize).X,
			Generator->GetCellOfLocation(Stood, Generator->RoomSize).Y);
		const FVector PlayerAt(Corner.X + Generator->RoomSize / 2.0, Corner.Y + Generator->RoomSize / 2.0, Stood.Z);
		Player->SetActorLocation(PlayerAt, false, nullptr, ETeleportType::TeleportPhysics);
		FCollisionQueryParams Params(FName(TEXT("ClearView")), false, Stalker);
		Params.AddIgnoredActor(Player);
		bool bPlaced = false;
		for (const double Distance : {300.0, 200.0, 150.0})
		{
			for (int32 Step = 0; Step < 12 && !bPlaced; ++Step)
			{
				const FVector Away = FRotator(0.0, 30.0 * Step, 0.0).Vector();
				const FVector Spot = PlayerAt + Away * Distance;
				FHitResult Hit;
				if (!World->LineTraceSingleByChannel(Hit, PlayerAt, Spot + Away * 60.0, ECC_Visibility, Params))
				{
					// Moved as its own teleports move it: off the path it was following.
					Stalker->SetActorLocationAndRotation(Spot, (-Away).Rotation(), false, nullptr, ETeleportType::TeleportPhysics);
					Stalker->StopPathMove();
					bPlaced = true;
				}
			}
		}
		ASSERT_TRUE(bPlaced) << "no clear line around the player";
		ASSERT_TRUE(TickUntil([&] { return Stalker->CurrentState == EStalkerState::Chasing; }, 2.0));
		EXPECT_EQ(Stalker->TargetPlayer.Get(), Player);
		EXPECT_TRUE(TickUntil([&] { return FVector::Dist2D(Stalker->GetActorLocation(), Player->GetActorLocation()) < 150.0; }, 6.0))
			<< "the chase never reached the player";
	}

	AOstrelStalker* FirstStalker() const { return Generator->SpawnedStalkers.IsEmpty() ? nullptr : Generator->SpawnedStalkers[0].Get(); }

	std::unique_ptr<FScopedOstrelSettings> Settings;
	UWorld* World = nullptr;
	AOstrelLevelGenerator* Generator = nullptr;
	UNavigationSystemV1* Navigation = nullptr;
	AOstrelPlayer* Player = nullptr;
};

// Level 0's Shadow (its theme allows no Smilers) and Level Fun's Partygoer: each level's own content spawns its
// entity, with a body, out of the player's sight, which roams and then chases the player it comes upon.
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
		// Rooms stream as far as on the dedicated server, which keeps the level's own render radius: entities
		// appear beyond the nearest rooms.
		StartLevel(Level.ThemePath, 18);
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
