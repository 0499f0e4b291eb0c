// The game's executable with the game's log at verbose level that, with -LayTestSupplies, lays two stacks of almond
// water on the start cell's floor: 8 as the start cell's first supply with its loot claim, and 5 as a plain stack such
// as a dropped one. The level's own room supplies are taken away as they appear (as with -WithoutRoomSupplies alone),
// so that what a player holds is only what the test laid, whatever the seed put in the start room. The stacks are laid
// once the first player stands released at the start cell, beside the player's feet, because the owning client cannot
// walk yet (its movement stays off until a level arrival that nothing confirms) and a player placed onto a pickup while
// still held does not take it when released. Each stack is made out of reach and then moved into place, so that its
// sphere meets the player's capsule as a stack with its item (a pickup spawned onto a player overlaps it before it is
// initialised). Taking them is the game's own pickup on the server with its checks, saves and claims.
// With -TestSupplyRound=<n> beside it (a kill test's round), the server first logs what the released player holds as
// restored from the player's profile and empties that inventory, and the claimed stack takes supply index n, so every
// round has a claim of its own to take and the inventory never fills up.
// With -PlaceTestExit it gives each released player's room an exit to the Poolrooms 3.5 m east of that player, since
// the exits the level builds lie far away behind walls no scripted walk finds its way through. Using it is the game's
// own: the generator's tick sees a player reach it and makes the travel.
// With -MeetTestPlayers, once two players stand released it brings the second to a floor 3 m from the first, with
// nothing between their eyes, and turns both to face each other; each gets the move as a new level arrival, the
// game's own way of placing a player, so its client takes the place and the facing.

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Core/Paths.h"
#include "CoreUObject/Casts.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameEngine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/Ticker.h"
#include "Engine/World/World.h"
#include "InventoryText.h"
#include "Launch.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const TCHAR* const AlmondWaterPath = TEXT("/Game/Ostrel/Items/DA_AlmondWater.DA_AlmondWater");
// Beside the player's feet, within reach of the capsule.
constexpr double SupplyHeightAboveFeet = 40.0;
// Where a stack is made before it is moved into place: far above the player, out of reach.
constexpr double MadeAbove = 2000.0;
const TCHAR* const PoolroomsPath = TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms");
// How far east of the released player the test exit stands (an exit takes a player within 2 m).
constexpr double TestExitEast = 350.0;

struct FTestSupply
{
	int32 Count;
	double OffsetY;
	bool bClaimed;
};
constexpr FTestSupply TestSupplies[] = {{8, -60.0, true}, {5, 60.0, false}};

UWorld* GetServerWorld()
{
	const UGameEngine* Engine = Cast<UGameEngine>(GEngine);
	return Engine && Engine->GameInstance ? Engine->GameInstance->GetWorld() : nullptr;
}

AOstrelLevelGenerator* GetGenerator(UWorld* World)
{
	AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	return GameMode ? GameMode->GetLevelGenerator() : nullptr;
}

// The start cell's generator once its level is built and its world seed known.
AOstrelLevelGenerator* GetReadyGenerator(UWorld* World)
{
	AOstrelLevelGenerator* Generator = GetGenerator(World);
	if (!Generator || !Generator->IsGeneratorInitialized() || Generator->IsLocalLevelDirty() || !Generator->bWorldSeedReady)
	{
		return nullptr;
	}
	return Generator;
}

// The first player the server has released into the world.
const AOstrelPlayer* FindReleasedPlayer(UWorld& World)
{
	for (TActorIterator<AOstrelPlayer> It(&World); It; ++It)
	{
		if (It->CanAcceptGameplayInput())
		{
			return *It;
		}
	}
	return nullptr;
}

// The released player as the round found it: what the profile gave back is logged, then the inventory is emptied.
void EmptyRestoredInventory(const AOstrelPlayer& Player)
{
	UE_LOG(LogTemp, Display, TEXT("Test supplies: the released player holds: %s."), *DescribeInventory(*Player.Inventory));
	Player.Inventory->ClearInventory();
}

void LaySupplies(UWorld& World, AOstrelLevelGenerator& Generator, const AOstrelPlayer& Player, int32 FirstSupplyIndex)
{
	UOstrelItem* AlmondWater = LoadObject<UOstrelItem>(nullptr, AlmondWaterPath);
	const FVector Feet = Player.GetActorLocation() - FVector(0.0, 0.0, Player.GetCapsuleComponent()->GetScaledCapsuleHalfHeight());
	int32 SupplyIndex = FirstSupplyIndex;
	for (const FTestSupply& Supply : TestSupplies)
	{
		const FVector Location = Feet + FVector(0.0, Supply.OffsetY, SupplyHeightAboveFeet);
		AOstrelItemPickup* Pickup = World.SpawnActor<AOstrelItemPickup>(Location + FVector(0.0, 0.0, MadeAbove), FRotator::ZeroRotator);
		if (!AlmondWater || !Pickup)
		{
			UE_LOG(LogTemp, Error, TEXT("Test supplies: could not lay almond water."));
			return;
		}
		Pickup->InitializePickup(AlmondWater, Supply.Count, -1.0f);
		if (Supply.bClaimed)
		{
			Pickup->SetLootClaim(FOstrelServerStore::GetLootClaimDirectory(FPaths::ProjectSavedDir()),
				FOstrelServerStore::MakeLootClaimKey(Generator.WorldSeed, TEXT("Level0"), Generator.GetActiveStartGridX(),
					Generator.GetActiveStartGridY(), SupplyIndex++));
		}
		UE_LOG(LogTemp, Display, TEXT("Test supplies: laid %d almond water%s at X=%.1f Y=%.1f Z=%.1f."), Supply.Count,
			Supply.bClaimed ? TEXT(" with a loot claim") : TEXT(""), Location.X, Location.Y, Location.Z);
		Pickup->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
	}
}

// The room the player stands in leads to the Poolrooms through an exit east of the player.
void PlaceExit(AOstrelLevelGenerator& Generator, const AOstrelPlayer& Player)
{
	const FOstrelStreamingCell Cell = Generator.GetPawnStreamingCell(&Player);
	const UOstrelLevelTheme* Theme = Generator.GetLayerTheme(Cell.Layer);
	const int32 Transition = Theme ? Theme->PossibleTransitions.IndexOfByPredicate([](const FOstrelThemeTransition& Exit) {
		return Exit.DestinationTheme.ToSoftObjectPath().ToString() == PoolroomsPath;
	})
								   : INDEX_NONE;
	FRoomData* Room = Generator.LoadedRooms.Find(AOstrelLevelGenerator::MakeRoomKey(Cell.X, Cell.Y, Cell.Layer));
	if (Transition == INDEX_NONE || !Room)
	{
		UE_LOG(LogTemp, Error, TEXT("Test exit: the player's cell has no room or its level no way to the Poolrooms."));
		return;
	}
	Room->bHasExit = true;
	Room->ExitTransitionIndex = Transition;
	Room->ExitLocation = Player.GetActorLocation() + FVector(TestExitEast, 0.0, 0.0);
	UE_LOG(LogTemp, Display, TEXT("Test exit: placed at X=%.1f Y=%.1f toward %s."), Room->ExitLocation.X, Room->ExitLocation.Y,
		*Theme->PossibleTransitions[Transition].TransitionLabel.ToString());
}

// Every frame: each player the server has released gets its exit once.
void PlaceExitsForReleasedPlayers()
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("TestExits"), 0.0f, [Placed = TSet<const AOstrelPlayer*>()](float) mutable {
		UWorld* World = GetServerWorld();
		AOstrelLevelGenerator* Generator = GetReadyGenerator(World);
		if (!Generator)
		{
			return true;
		}
		for (TActorIterator<AOstrelPlayer> It(World); It; ++It)
		{
			if (It->CanAcceptGameplayInput() && !Placed.Contains(*It))
			{
				Placed.Add(*It);
				PlaceExit(*Generator, **It);
			}
		}
		return true;
	});
}

// Two released players a few metres apart, face to face.
constexpr double MeetingDistance = 300.0;

bool MeetPlayers(UWorld& World, AOstrelLevelGenerator& Generator, AOstrelPlayer& First, AOstrelPlayer& Second)
{
	FCollisionQueryParams Params(FName(TEXT("TestMeeting")));
	Params.AddIgnoredActor(&First);
	Params.AddIgnoredActor(&Second);
	const FVector Eye = First.GetActorLocation() + FVector(0.0, 0.0, 60.0);
	for (double Yaw = 0.0; Yaw < 360.0; Yaw += 45.0)
	{
		const FVector Direction = FRotator(0.0, Yaw, 0.0).Vector();
		FHitResult Hit;
		if (World.LineTraceSingleByChannel(Hit, Eye, Eye + Direction * (MeetingDistance + 60.0), ECC_Visibility, Params))
		{
			continue;
		}
		const FVector Point = First.GetActorLocation() + Direction * MeetingDistance;
		FHitResult Floor;
		if (!World.LineTraceSingleByChannel(Floor, Point + FVector(0.0, 0.0, 100.0), Point - FVector(0.0, 0.0, 400.0), ECC_WorldStatic, Params) ||
			Floor.ImpactNormal.Z < 0.7)
		{
			continue;
		}
		const double HalfHeight = Second.GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
		if (!Second.TeleportTo(Floor.ImpactPoint + FVector(0.0, 0.0, HalfHeight + 2.0), (-Direction).Rotation()))
		{
			continue;
		}
		First.GetController()->SetControlRotation(Direction.Rotation());
		Second.GetController()->SetControlRotation((-Direction).Rotation());
		// A placement in a level is a new arrival there, from the player's place and facing.
		bool bPlaced = true;
		for (AOstrelPlayer* Player : {&First, &Second})
		{
			FPlayerThemeState State;
			bPlaced = bPlaced && Generator.GetPlayerThemeStateByRef(Player, State) && State.CurrentTheme.Get();
			if (bPlaced)
			{
				Generator.UpdatePlayerThemeState(Player, State.CurrentTheme.Get(), Player->GetActorLocation());
			}
		}
		UE_LOG(LogTemp, Display, TEXT("Test meeting: %s stands %.0f cm from %s at yaw %.0f, %s."), *Second.GetName(), MeetingDistance, *First.GetName(), Yaw,
			bPlaced ? TEXT("both arrive facing each other") : TEXT("but an arrival could not be committed"));
		return true;
	}
	return false;
}

// Every frame until two players stand released, then brings them together once.
void MeetPlayersWhenReleased()
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("TestMeeting"), 0.0f, [](float) {
		UWorld* World = GetServerWorld();
		AOstrelLevelGenerator* Generator = GetReadyGenerator(World);
		if (!Generator)
		{
			return true;
		}
		TArray<AOstrelPlayer*> Released;
		for (TActorIterator<AOstrelPlayer> It(World); It; ++It)
		{
			if (It->CanAcceptGameplayInput() && It->GetController())
			{
				Released.Add(*It);
			}
		}
		if (Released.Num() < 2)
		{
			return true;
		}
		if (!MeetPlayers(*World, *Generator, *Released[0], *Released[1]))
		{
			UE_LOG(LogTemp, Error, TEXT("Test meeting: no clear floor 3 m from %s."), *Released[0]->GetName());
			return false;
		}
		return false;
	});
}

// Every frame: the level's theme rolls no more room supplies, and those rolled while the map loaded are destroyed
// before any player is released. The theme itself is changed, because a player's arrival applies it again and rebuilds
// the rooms around the very place the player is set down, within one frame.
void RemoveRoomSupplies()
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("NoRoomSupplies"), 0.0f, [](float) {
		if (AOstrelLevelGenerator* Generator = GetGenerator(GetServerWorld()))
		{
			if (UOstrelLevelTheme* Theme = Generator->GetCurrentTheme())
			{
				Theme->bSpawnItems = false;
			}
			Generator->ThemeCache.Items.bSpawnItems = false;
			for (const TWeakObjectPtr<AOstrelItemPickup>& Pickup : Generator->SpawnedItemPickups)
			{
				if (Pickup.IsValid() && !Pickup->IsActorBeingDestroyed())
				{
					Pickup->Destroy();
				}
			}
		}
		return true;
	});
}

// Every frame until the level is ready and a player released, then lays the supplies once; in a kill test's round
// (Round >= 0) the player's restored inventory is logged and emptied first.
void LaySuppliesWhenReady(int32 Round)
{
	FTSTicker::GetCoreTicker().AddTicker(TEXT("TestSupplies"), 0.0f, [Round](float) {
		UWorld* World = GetServerWorld();
		AOstrelLevelGenerator* Generator = GetReadyGenerator(World);
		const AOstrelPlayer* Player = Generator ? FindReleasedPlayer(*World) : nullptr;
		if (!Player)
		{
			return true;
		}
		if (Round >= 0)
		{
			EmptyRestoredInventory(*Player);
		}
		LaySupplies(*World, *Generator, *Player, FMath::Max(Round, 0));
		return false;
	});
}
} // namespace

int main(int ArgC, char* ArgV[])
{
	LogTemp.SetVerbosity(ELogVerbosity::Verbose);
	std::vector<const char*> Argv;
	bool bLaySupplies = false;
	bool bWithoutRoomSupplies = false;
	int32 Round = -1;
	const char RoundSwitch[] = "-TestSupplyRound=";
	for (int Index = 0; Index < ArgC; ++Index)
	{
		if (std::strcmp(ArgV[Index], "-LayTestSupplies") == 0)
		{
			bLaySupplies = true;
			bWithoutRoomSupplies = true;
			continue;
		}
		if (std::strcmp(ArgV[Index], "-WithoutRoomSupplies") == 0)
		{
			bWithoutRoomSupplies = true;
			continue;
		}
		if (std::strncmp(ArgV[Index], RoundSwitch, sizeof(RoundSwitch) - 1) == 0)
		{
			Round = std::atoi(ArgV[Index] + sizeof(RoundSwitch) - 1);
			continue;
		}
		if (std::strcmp(ArgV[Index], "-PlaceTestExit") == 0)
		{
			PlaceExitsForReleasedPlayers();
			continue;
		}
		if (std::strcmp(ArgV[Index], "-MeetTestPlayers") == 0)
		{
			MeetPlayersWhenReleased();
			continue;
		}
		Argv.push_back(ArgV[Index]);
	}
	if (bWithoutRoomSupplies)
	{
		RemoveRoomSupplies();
	}
	if (bLaySupplies)
	{
		LaySuppliesWhenReady(Round);
	}
	return GuardedMain(static_cast<int32>(Argv.size()), Argv.data());
}
