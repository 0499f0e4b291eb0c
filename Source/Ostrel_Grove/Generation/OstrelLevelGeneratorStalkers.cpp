// Creating stalkers on the server: which class (the n-th stalker of a world seed always gets the same listed
// class), which kind the theme allows, which layer and number, how fast it moves, and where it is placed.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include <cstdlib>

namespace
{
constexpr int32 SpawnAttempts = 28;

// Scales an entity's speeds, its walking speed following the roaming one; 1 changes nothing.
void ScaleSpeeds(AOstrelStalker& Stalker, float Multiplier)
{
	if (Multiplier == 1.0f)
	{
		return;
	}
	Stalker.RoamSpeed *= Multiplier;
	Stalker.ChaseSpeed *= Multiplier;
	if (UCharacterMovementComponent* Movement = Stalker.GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = Stalker.RoamSpeed;
	}
}
} // namespace

void AOstrelLevelGenerator::RegisterStalker(AOstrelStalker* Stalker)
{
	if (!Stalker || Stalker->IsActorBeingDestroyed())
	{
		return;
	}
	if (!SpawnedStalkers.ContainsByPredicate([Stalker](const TWeakObjectPtr<AOstrelStalker>& Entry) { return Entry.Get() == Stalker; }))
	{
		SpawnedStalkers.Add(Stalker);
	}
	Stalker->SetLevelGenerator(this);
}

void AOstrelLevelGenerator::EnforceStalkerLayers()
{
	if (!HasAuthority())
	{
		return;
	}
	for (const TWeakObjectPtr<AOstrelStalker>& Entry : SpawnedStalkers)
	{
		AOstrelStalker* Stalker = Entry.Get();
		if (!IsValid(Stalker) || Stalker->IsActorBeingDestroyed())
		{
			continue;
		}
		const UOstrelLevelTheme* Theme = GetLayerTheme(Stalker->EntityLayerIndex);
		const bool bForbidden = Theme && (Theme->ShouldBlockStalkerSpawns() ||
											 (Stalker->EntityType == EStalkerEntityType::Smiler && Theme->ShouldSuppressSmilerSpawns()));
		if (bForbidden)
		{
			Stalker->Destroy();
		}
	}
	SpawnedStalkers.RemoveAll([](const TWeakObjectPtr<AOstrelStalker>& Entry) { return !Entry.IsValid() || Entry->IsActorBeingDestroyed(); });
}

bool AOstrelLevelGenerator::FindStalkerSpawnLocation(int32 LayerIndex, const FVector& Near, FVector& OutLocation) const
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	if (!Theme)
	{
		return false;
	}
	// The layer's own tiles, whatever level the generator builds now.
	const double Size = FMath::Max(static_cast<double>(Theme->RoomSize), 1.0);
	const double Reach = 49.0 * Size * Size;
	const FVector Origin = GetRootComponent() ? GetActorLocation() : FVector::ZeroVector;
	bool bFound = false;
	double BestScore = 0.0;
	for (const auto& Pair : LoadedRooms)
	{
		const FRoomData& Room = Pair.Value;
		if (Room.LayerIndex != LayerIndex)
		{
			continue;
		}
		const FVector Centre(Origin.X + Room.GridX * Size + Size / 2.0, Origin.Y + Room.GridY * Size + Size / 2.0, 0.0);
		const double DistanceSquared = FVector::DistSquared2D(Centre, Near);
		if (DistanceSquared > Reach)
		{
			continue;
		}
		// Darker first, then nearer.
		const double Light = (Room.LightFixtureMID ? 1000.0 : 0.0) + (Room.Light ? Room.LightBaseIntensity : 0.0) +
							 (Room.RectLight ? Room.RectLightBaseIntensity : 0.0);
		const double Score = Light * 100000.0 + DistanceSquared;
		if (!bFound || Score < BestScore)
		{
			bFound = true;
			BestScore = Score;
			OutLocation = FVector(Centre.X, Centre.Y, Theme->LevelZOffset + GetActorLocation().Z + FloorZOffset + 90.0);
		}
	}
	return bFound;
}

FVector AOstrelLevelGenerator::PickStalkerSpawnLocation()
{
	const APawn* Pawn = CachedPlayerPawn.Get();
	if (!Pawn)
	{
		return FVector::ZeroVector;
	}
	const FVector PawnLocation = Pawn->GetActorLocation();
	FVector Forward = Pawn->GetActorForwardVector().GetSafeNormal2D();
	if (Forward.IsNearlyZero())
	{
		Forward = FVector(1.0, 0.0, 0.0);
	}
	int32 Layer = ActiveLayerIndex;
	FindPawnLayerTheme(Pawn, Layer);
	const double Floor = GetLayerFloorZ(Layer) + 90.0;
	const FIntPoint PawnCell = GetCellOfLocation(PawnLocation, RoomSize);
	// Cells three to six rooms away, behind the view first; a spot is safe on a loaded room of the pawn's layer.
	for (int32 Attempt = 0; Attempt < SpawnAttempts; ++Attempt)
	{
		const int32 Roll = std::rand() + SpawnedStalkerCount;
		const int32 DX = Roll % 13 - 6;
		const int32 DY = (Roll / 13) % 13 - 6;
		if (FMath::Max(FMath::Abs(DX), FMath::Abs(DY)) < 3)
		{
			continue;
		}
		const FVector Candidate = GetCellWorldLocation(PawnCell.X + DX, PawnCell.Y + DY) + FVector(RoomSize / 2.0, RoomSize / 2.0, 0.0);
		const FVector Away = (Candidate - PawnLocation).GetSafeNormal2D();
		if (Attempt < SpawnAttempts / 2 && FVector::DotProduct(Away, Forward) > 0.0)
		{
			continue;
		}
		const FVector Spot(Candidate.X, Candidate.Y, Floor);
		if (IsWorldLocationInLoadedRoom(Spot, Layer))
		{
			return Spot;
		}
	}
	UE_LOG(LogTemp, Warning, TEXT("Stalker: No safe spawn in 28 attempts, using behind-player fallback"));
	const FVector Behind = PawnLocation - Forward * (3.0 * RoomSize);
	return FVector(Behind.X, Behind.Y, Floor);
}

void AOstrelLevelGenerator::SpawnStalker()
{
	const UOstrelLevelTheme* Theme = CurrentTheme;
	if (Theme && Theme->ShouldBlockStalkerSpawns())
	{
		return;
	}

	// The class: a listed one from the world seed and this stalker's number, else the generator's own.
	const int32 Number = SpawnedStalkerCount;
	UClass* Class = nullptr;
	if (Theme && !Theme->StalkerClasses.IsEmpty())
	{
		const FRandomStream Stream(static_cast<int32>(static_cast<uint32>(WorldSeed) + static_cast<uint32>(Number) * 7919u));
		const int32 Index = FMath::Min(static_cast<int32>(Stream.GetFraction() * Theme->StalkerClasses.Num()), Theme->StalkerClasses.Num() - 1);
		Class = Theme->StalkerClasses[Index].Get();
	}
	if (!Class)
	{
		Class = StalkerClass.Get();
	}
	UWorld* World = GetWorld();
	if (!Class || !World)
	{
		UE_LOG(LogTemp, Warning, TEXT("SpawnStalker: No valid stalker class found!"));
		return;
	}

	const FVector Location = PickStalkerSpawnLocation();
	FActorSpawnParameters Parameters;
	Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AOstrelStalker* Stalker = Cast<AOstrelStalker>(World->SpawnActor(Class, Location, FRotator::ZeroRotator, Parameters));
	if (!Stalker)
	{
		return;
	}
	SpawnedStalkers.Add(Stalker);
	Stalker->SetLevelGenerator(this);
	Stalker->EntityLayerIndex = ActiveLayerIndex;
	Stalker->StalkerID = Number;

	if (Theme)
	{
		const EStalkerEntityType Type = Theme->GetAllowedStalkerEntityType();
		// A suppressed Smiler is gone at once and leaves no entry behind; the next call draws for the same number.
		if (Theme->ShouldSuppressSmilerSpawns() && Type == EStalkerEntityType::Smiler)
		{
			SpawnedStalkers.RemoveAll([Stalker](const TWeakObjectPtr<AOstrelStalker>& Entry) { return Entry.Get() == Stalker; });
			Stalker->Destroy();
			return;
		}
		Stalker->EntityType = Type;
		if (Type == EStalkerEntityType::Smiler)
		{
			Stalker->SmilerDarkRadius = ThemeCache.Entities.SmilerDarkRadius;
			Stalker->bSanityKillOnly = true;
		}
		else if (Type == EStalkerEntityType::Partygoer)
		{
			Stalker->GazeSanityDrainPerSecond = 0.0f;
			Stalker->SmilerDarkRadius = 0.0f;
			Stalker->bWeepingAngelBehavior = false;
			Stalker->RoamSpeed *= 0.7f;
			Stalker->bFlashlightEnraged = false;
			Stalker->bSanityKillOnly = true;
		}
		ScaleSpeeds(*Stalker, ThemeCache.Behaviour.EntitySpeedMultiplier);
		if (Theme->bDayNightCycle && IsNight())
		{
			ScaleSpeeds(*Stalker, Theme->NightEntitySpeedMultiplier);
		}
		UE_LOG(LogTemp, Verbose, TEXT("Spawned stalker #%d with EntityType: %d"), Number, static_cast<int32>(Type));
		if (Type == EStalkerEntityType::Smiler && Stalker->WanderingSounds.IsEmpty())
		{
			UE_LOG(LogTemp, Warning, TEXT("Smiler %s: No WanderingSounds assigned! Smiler will be silent while roaming. Add sounds in the Stalker Blueprint."),
				*Stalker->GetName());
		}
		if (Type == EStalkerEntityType::Partygoer && !Stalker->PartygoerLureSound)
		{
			UE_LOG(LogTemp, Warning,
				TEXT("Partygoer %s: No PartygoerLureSound assigned! Partygoer will be silent. Add a lure sound (unintelligible murmuring) in the Stalker Blueprint."),
				*Stalker->GetName());
		}
	}

	++SpawnedStalkerCount;
	UE_LOG(LogTemp, Verbose, TEXT("Stalker %d/%d spawned (class: %s) at location: %s"), SpawnedStalkerCount, NumStalkersToSpawn, *Class->GetName(),
		*FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Location.X, Location.Y, Location.Z));
}

void AOstrelLevelGenerator::UpdateStalkerSchedule(float DeltaSeconds)
{
	LevelElapsedTime += DeltaSeconds;
	const UOstrelLevelTheme* Theme = CurrentTheme;
	const bool bNight = Theme && Theme->bDayNightCycle && IsNight();
	const float NightMultiplier = bNight ? Theme->NightEntitySpawnMultiplier : 1.0f;
	const int32 Wanted = bNight ? FMath::CeilToInt(static_cast<float>(NumStalkersToSpawn) * NightMultiplier) : NumStalkersToSpawn;
	if (!HasAuthority() || !bSpawnStalker || SpawnedStalkerCount >= Wanted)
	{
		return;
	}
	// A hallway holds its stalkers while its start still lies in the chase's safe zone.
	if (Theme && Theme->UsesLinearHallway() &&
		IsLocationInActiveLayerSafeZone(GetCellWorldLocation(ActiveStartGridX, ActiveStartGridY)))
	{
		return;
	}
	if (LevelElapsedTime < ThemeCache.Entities.EntitySpawnGracePeriod)
	{
		return;
	}
	StalkerSpawnTimer += DeltaSeconds;
	float Interval = SpawnedStalkerCount == 0 ? StalkerSpawnDelay : StalkerSpawnInterval;
	if (bNight && NightMultiplier > 0.0f)
	{
		Interval /= NightMultiplier;
	}
	if (StalkerSpawnTimer >= Interval)
	{
		SpawnStalker();
		StalkerSpawnTimer = 0.0f;
	}
}
