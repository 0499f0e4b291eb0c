// Room supplies, on the authority only: a cell's fresh roll happens once per level generation; an unloaded room's
// uncollected supplies sleep as small records and come back exactly as they were; on a dedicated server each fresh
// supply carries a durable loot claim, so a taken one never returns, not even after a restart.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Paths.h"
#include "Core/PlatformMisc.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "Ostrel_Grove/Items/OstrelItemPickup.h"
#include "Ostrel_Grove/Persistence/OstrelServerStore.h"

namespace
{
constexpr int32 SupplyRollSalt = 54321;
constexpr int32 SupplyRetrySalt = 98765;
constexpr int32 MaxSurfaceProbes = 12;
// Supplies keep to the middle of the room, 15 % to 85 % of its size along each axis.
constexpr float BandLow = 0.15f;
constexpr float BandHigh = 0.85f;
// A supply rests this far above its surface.
constexpr double RestHeight = 2.0;

float BandOffset(float RoomSize, float Fraction)
{
	return BandLow * RoomSize + Fraction * (BandHigh * RoomSize - BandLow * RoomSize);
}

int32 WrappingAdd(int32 A, int32 B)
{
	return static_cast<int32>(static_cast<uint32>(A) + static_cast<uint32>(B));
}
} // namespace

void AOstrelLevelGenerator::SpawnRoomSupplies(int32 GridX, int32 GridY, const FVector& Corner, float LiftZ, FRoomData& Room)
{
	if (!HasAuthority())
	{
		return;
	}
	const FOstrelStreamingCell Key{GridX, GridY, ActiveLayerIndex};
	if (DormantSupplies.Contains(Key))
	{
		RestoreDormantSupplies(Key, Room);
		return;
	}
	const FOstrelItemCache& Items = ThemeCache.Items;
	if (!Items.bSpawnItems || Items.SpawnableItems.IsEmpty() || RolledSupplyCells.Contains(Key))
	{
		return;
	}
	RolledSupplyCells.Add(Key);

	const int32 CellSeed = MakeCellSeed(GridX, GridY).GetInitialSeed();
	const FRandomStream Stream(WrappingAdd(CellSeed, SupplyRollSalt));
	if (Stream.FRand() > Items.ItemSpawnChancePerRoom * Items.ItemSpawnChanceMultiplier)
	{
		return;
	}
	float TotalWeight = 0.0f;
	for (const TPair<TSoftObjectPtr<UOstrelItem>, float>& Entry : Items.SpawnableItems)
	{
		TotalWeight += FMath::Max(Entry.Value, 0.0f);
	}
	if (!(TotalWeight > 0.0f) || Items.MaxItemsPerRoom < 1)
	{
		return;
	}
	const int32 Count = 1 + static_cast<int32>(static_cast<float>(Items.MaxItemsPerRoom) * Stream.FRand());
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (!SpawnFreshSupply(GridX, GridY, Corner, LiftZ, Room, Stream, TotalWeight, CellSeed, Index))
		{
			return;
		}
	}
}

void AOstrelLevelGenerator::RestoreDormantSupplies(const FOstrelStreamingCell& Key, FRoomData& Room)
{
	TArray<FOstrelDormantSupply>& Records = DormantSupplies[Key];
	for (int32 Index = Records.Num() - 1; Index >= 0; --Index)
	{
		const FOstrelDormantSupply Record = Records[Index];
		if (!Record.ClaimKey.IsEmpty())
		{
			bool bConsumed = false;
			FString Error;
			if (!FOstrelServerStore::ValidateLootClaim(Record.ClaimDirectory, Record.ClaimKey, bConsumed, Error))
			{
				FailLootStorage(Error, TEXT("Refusing to restore supplies."));
				return;
			}
			if (bConsumed)
			{
				Records.RemoveAt(Index);
				continue;
			}
		}
		UOstrelItem* Item = Record.ItemData.LoadSynchronous();
		if (!Item)
		{
			continue;
		}
		AOstrelItemPickup* Pickup = BeginSupplySpawn(Record.Transform, ESpawnActorCollisionHandlingMethod::AlwaysSpawn);
		if (!Pickup)
		{
			continue;
		}
		Pickup->SetLootClaim(Record.ClaimDirectory, Record.ClaimKey);
		Pickup->bCanPickup = Record.bCanPickup;
		Pickup->InitializePickup(Item, Record.StackCount, Record.Durability);
		FinishSupplySpawn(*Pickup, Record.Transform, Room);
		Records.RemoveAt(Index);
	}
	if (Records.IsEmpty())
	{
		DormantSupplies.Remove(Key);
	}
}

bool AOstrelLevelGenerator::SpawnFreshSupply(int32 GridX, int32 GridY, const FVector& Corner, float LiftZ, FRoomData& Room,
	const FRandomStream& Stream, float TotalWeight, int32 CellSeed, int32 Index)
{
	// The pick, by weight in the map's order; an unresolved pick takes no further draws.
	const float Pick = Stream.FRand() * TotalWeight;
	float Running = 0.0f;
	const TSoftObjectPtr<UOstrelItem>* Chosen = nullptr;
	for (const TPair<TSoftObjectPtr<UOstrelItem>, float>& Entry : ThemeCache.Items.SpawnableItems)
	{
		Running += FMath::Max(Entry.Value, 0.0f);
		if (Running >= Pick)
		{
			Chosen = &Entry.Key;
			break;
		}
	}
	UOstrelItem* Item = Chosen ? Chosen->LoadSynchronous() : nullptr;
	if (!Item)
	{
		return true;
	}

	// The place: the first probe from the roll's stream, retries from the slot's own stream. X is drawn before Y in
	// statements of their own, as the order of a call's arguments is up to the compiler.
	const double ProbeX = Corner.X + BandOffset(RoomSize, Stream.FRand());
	const double ProbeY = Corner.Y + BandOffset(RoomSize, Stream.FRand());
	FVector Probe(ProbeX, ProbeY, Corner.Z + ThemeCache.Items.ItemSpawnHeight + LiftZ);
	const float YawFraction = Stream.FRand();
	const FRandomStream Retry(WrappingAdd(WrappingAdd(Index, SupplyRetrySalt), CellSeed));
	FVector Surface;
	bool bPlaced = false;
	for (int32 Probes = 0; Probes < MaxSurfaceProbes; ++Probes)
	{
		if (Probes > 0)
		{
			Probe.Y = Corner.Y + BandOffset(RoomSize, Retry.FRand());
			Probe.X = Corner.X + BandOffset(RoomSize, Retry.FRand());
		}
		if (FindSupplySurface(Room, Probe, Surface) && IsSupplySurfaceAllowed(Surface))
		{
			bPlaced = true;
			break;
		}
	}
	if (!bPlaced)
	{
		return true;
	}
	const FVector Location = Surface + FVector(0.0, 0.0, RestHeight);

	// A dedicated server's supply is taken once per world; a consumed slot stays empty.
	FString ClaimDirectory;
	FString ClaimKey;
	if (GetNetMode() == NM_DedicatedServer)
	{
		ClaimDirectory = FOstrelServerStore::GetLootClaimDirectory(FPaths::ProjectSavedDir());
		const FString LevelId = CurrentTheme ? CurrentTheme->GetStableLevelId() : FString(TEXT("Unassigned"));
		ClaimKey = FOstrelServerStore::MakeLootClaimKey(WorldSeed, LevelId, GridX, GridY, Index);
		bool bConsumed = false;
		FString Error;
		if (!FOstrelServerStore::ValidateLootClaim(ClaimDirectory, ClaimKey, bConsumed, Error))
		{
			FailLootStorage(Error, TEXT("Refusing to replace consumed supplies."));
			return false;
		}
		if (bConsumed)
		{
			return true;
		}
	}

	const FTransform Transform(FRotator(0.0, YawFraction * 360.0f, 0.0), Location);
	AOstrelItemPickup* Pickup = BeginSupplySpawn(Transform, ESpawnActorCollisionHandlingMethod::AdjustIfPossibleButAlwaysSpawn);
	if (!Pickup)
	{
		return true;
	}
	if (!ClaimKey.IsEmpty())
	{
		Pickup->SetLootClaim(ClaimDirectory, ClaimKey);
	}
	Pickup->InitializePickup(Item, 1, -1.0f);
	FinishSupplySpawn(*Pickup, Transform, Room);
	return true;
}

AOstrelItemPickup* AOstrelLevelGenerator::BeginSupplySpawn(const FTransform& Transform, ESpawnActorCollisionHandlingMethod Collision)
{
	// Deferred, so that the claim and the item are set before the pickup overlaps anyone: a player standing on the
	// spot then takes a whole supply rather than spending the overlap on an empty pickup.
	UWorld* World = GetWorld();
	return World ? World->SpawnActorDeferred<AOstrelItemPickup>(AOstrelItemPickup::StaticClass(), Transform, nullptr, nullptr, Collision) : nullptr;
}

void AOstrelLevelGenerator::FinishSupplySpawn(AOstrelItemPickup& Pickup, const FTransform& Transform, FRoomData& Room)
{
	Pickup.FinishSpawning(Transform, true);
	// A supply taken the moment it appeared is gone already.
	if (IsValid(&Pickup) && !Pickup.IsActorBeingDestroyed())
	{
		SpawnedItemPickups.Add(&Pickup);
		Room.GeneratedSupplies.Add(&Pickup);
	}
}

bool AOstrelLevelGenerator::IsSupplySurfaceAllowed(const FVector& Surface) const
{
	if (!bLevelHasWater || ThemeCache.Items.bItemsCanSpawnInWater || !CurrentTheme)
	{
		return true;
	}
	const double RootZ = GetRootComponent() ? GetActorLocation().Z : 0.0;
	return Surface.Z >= RootZ + CurrentLevelZOffset + CurrentTheme->WaterHeight;
}

void AOstrelLevelGenerator::FailLootStorage(const FString& Error, const TCHAR* Consequence)
{
	UE_LOG(LogTemp, Error, TEXT("World loot storage: %s %s"), *Error, Consequence);
	SetActorTickEnabled(false);
	FPlatformMisc::RequestExitWithStatus(false, 1);
}

void AOstrelLevelGenerator::StashRoomSupplies(FRoomData& Room)
{
	if (!HasAuthority())
	{
		return;
	}
	const FOstrelStreamingCell Key{Room.GridX, Room.GridY, Room.LayerIndex};
	for (const TWeakObjectPtr<AActor>& Supply : Room.GeneratedSupplies)
	{
		AOstrelItemPickup* Pickup = Cast<AOstrelItemPickup>(Supply.Get());
		if (!Pickup || Pickup->IsActorBeingDestroyed())
		{
			continue;
		}
		FOstrelDormantSupply Record;
		Record.ItemData = Pickup->ItemData;
		Record.Transform = Pickup->GetRootComponent() ? Pickup->GetRootComponent()->GetComponentTransform() : FTransform::Identity;
		Record.StackCount = Pickup->StackCount;
		Record.Durability = Pickup->Durability;
		Record.bCanPickup = Pickup->bCanPickup;
		Record.ClaimDirectory = Pickup->GetClaimDirectory();
		Record.ClaimKey = Pickup->GetClaimKey();
		DormantSupplies.FindOrAdd(Key).Add(Record);
		Pickup->Destroy();
	}
	Room.GeneratedSupplies.Empty();
	SpawnedItemPickups.RemoveAll([](const TWeakObjectPtr<AOstrelItemPickup>& Pickup) { return !Pickup.IsValid() || Pickup->IsActorBeingDestroyed(); });
}
