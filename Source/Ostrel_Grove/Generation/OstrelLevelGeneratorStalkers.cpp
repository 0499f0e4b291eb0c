// Creating stalkers on the server: which class (the n-th stalker of a world seed always gets the same listed
// class), which kind the theme allows, which layer and number, how fast it moves, and where it is placed: out of the
// player's sight, behind the view or behind something, at least six cells away, clear of obstacles, on navigation.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/RandomStream.h"
#include "Engine/AI/NavigationSystem.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include <cstdlib>

namespace
{

// Scales an entity's speeds, its walking speed following the roaming one; 1 changes nothing.
void ScaleSpeeds(AOstrelStalker& Stalker, float Multiplier)
{
	if (Multiplier == 1.0f)
	{
		return;
	}
	Stalker.RoamSpeed *= Multiplier;
	Stalker.ChaseSpeed *= Multiplier;
	// The walking speed is assigned from the scaled RoamSpeed, not multiplied itself, so calling
	// this twice (theme multiplier, then night multiplier) leaves it equal to RoamSpeed. A stalker
	// without a movement component just keeps the scaled numbers.
	if (UCharacterMovementComponent* Movement = Stalker.GetCharacterMovement())
	{
		Movement->MaxWalkSpeed = Stalker.RoamSpeed;
	}
}
} // namespace

// Adopts a stalker into the list that EnforceStalkerLayers walks. Registering one twice adds no
// second entry but sets its generator link again. SpawnedStalkerCount is not touched, so a stalker
// registered here does not count toward the number UpdateStalkerSchedule wants.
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

// Each stalker is judged by the theme of its own EntityLayerIndex, not by the active layer, and
// one whose layer has no theme stays. SpawnedStalkerCount is not lowered here, so a stalker
// removed this way does not open a place in the schedule.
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
	// Pruning waits until the loop is over, because removing entries inside it would change the
	// array being iterated. It also drops entries whose actor vanished for other reasons.
	SpawnedStalkers.RemoveAll([](const TWeakObjectPtr<AOstrelStalker>& Entry) { return !Entry.IsValid() || Entry->IsActorBeingDestroyed(); });
}

// Scores the loaded rooms of one layer and keeps the lowest score; OutLocation is written only
// when a room qualifies, so callers must check the result before using it.
bool AOstrelLevelGenerator::FindStalkerSpawnLocation(int32 LayerIndex, const FVector& Near, FVector& OutLocation) const
{
	const UOstrelLevelTheme* Theme = GetLayerTheme(LayerIndex);
	if (!Theme)
	{
		return false;
	}
	// The layer's own tiles, whatever level the generator builds now.
	const double Size = FMath::Max(static_cast<double>(Theme->RoomSize), 1.0);
	// Compared with a squared distance, so this stands for seven tiles: with a RoomSize of 400 it
	// is 7,840,000, the square of 2,800.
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
		// One unit of light weighs as much as 100,000 squared units of distance. With 400-unit
		// tiles a light fixture adds 100,000,000, more than the whole reach of 7,840,000, so a
		// room with a fixture loses to one without any light, however near it is.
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

// Tries the cone behind the view first and the line-of-sight search only if that fails, then
// clears the chosen spot of obstacles and last moves it onto navigation. Tick returns early while
// there is no valid cached pawn, so the schedule does not get here without one.
FVector AOstrelLevelGenerator::PickStalkerSpawnLocation()
{
	const APawn* Pawn = CachedPlayerPawn.Get();
	if (!Pawn)
	{
		return FVector::ZeroVector;
	}
	const FStalkerSpawnView View = MakeStalkerSpawnView(*Pawn);
	const FRandomStream Stream(std::rand() + SpawnedStalkerCount);
	FVector Spot;
	// Both searches draw from the same stream, so the second continues the sequence where the
	// first stopped. Their 12 and 16 tries make up the 28 named in the warning below.
	const bool bSafe = FindStalkerSpawnBehind(View, Stream, Spot) || FindStalkerSpawnOutOfSight(View, Stream, Spot);
	if (!bSafe)
	{
		// The fallback points within 30 degrees of straight back and goes the full reach, without
		// testing the result against the view.
		const FVector Direction = FRotator(0.0, Stream.FRandRange(-30.0, 30.0), 0.0).RotateVector(-View.Forward);
		Spot = GetStalkerSpawnCellCentre(View, Direction, View.Reach);
		UE_LOG(LogTemp, Warning, TEXT("Stalker: No safe spawn in 28 attempts, using behind-player fallback"));
	}
	Spot = ProjectStalkerSpawnPoint(ClearStalkerSpawnPoint(Spot));
	UE_LOG(LogTemp, Verbose, TEXT("Stalker spawn at (%s), safe=%s"),
		*FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Spot.X, Spot.Y, Spot.Z), bSafe ? TEXT("YES") : TEXT("NO-FALLBACK"));
	return Spot;
}

AOstrelLevelGenerator::FStalkerSpawnView AOstrelLevelGenerator::MakeStalkerSpawnView(const APawn& Pawn) const
{
	FStalkerSpawnView View;
	View.Pawn = &Pawn;
	View.Location = Pawn.GetActorLocation();
	View.Eye = View.Location + FVector(0.0, 0.0, 64.0);
	View.Forward = Pawn.GetActorForwardVector().GetSafeNormal2D();
	// A forward vector without a horizontal part flattens to zero. The searches rotate this vector
	// and take dot products with it, so it must have a direction.
	if (View.Forward.IsNearlyZero())
	{
		View.Forward = FVector(1.0, 0.0, 0.0);
	}
	// Reach counts cells and is at least 8: a RenderRadius of 6 gives 8, one of 12 gives 10.
	// DrawStalkerSpawnCells relies on this to have a spread above its minimum.
	View.Reach = FMath::Max(RenderRadius - 2, 8);
	View.BaseCell = GetCellOfLocation(View.Location, RoomSize);
	return View;
}

// Rounds the offset on each axis separately, then returns the middle of that cell at the viewer's
// eye height. Going 7 cells along (0.6, 0.8) gives 4.2 and 5.6, so the cell lies 4 and 6 away from
// the base cell.
FVector AOstrelLevelGenerator::GetStalkerSpawnCellCentre(const FStalkerSpawnView& View, const FVector& Direction, double Cells) const
{
	const FIntPoint Cell(View.BaseCell.X + FMath::RoundToInt(Direction.X * Cells), View.BaseCell.Y + FMath::RoundToInt(Direction.Y * Cells));
	const FVector Corner = GetCellWorldLocation(Cell.X, Cell.Y);
	return FVector(Corner.X + RoomSize / 2.0, Corner.Y + RoomSize / 2.0, View.Eye.Z);
}

double AOstrelLevelGenerator::DrawStalkerSpawnCells(const FStalkerSpawnView& View, const FRandomStream& Stream)
{
	// Never nearer than six cells; farther by up to the render reach less five.
	const int32 Spread = View.Reach - 5;
	// With a Reach of 8 the spread is 3, and the truncated draw adds 0, 1 or 2, giving 6, 7 or 8
	// cells. The result therefore does not pass Reach.
	return 6.0 + (Spread >= 1 ? FMath::TruncToDouble(Stream.GetFraction() * Spread) : 0.0);
}

bool AOstrelLevelGenerator::FindStalkerSpawnBehind(const FStalkerSpawnView& View, const FRandomStream& Stream, FVector& OutSpot) const
{
	for (int32 Attempt = 0; Attempt < 12; ++Attempt)
	{
		// A 120-degree cone centred on the back of the view.
		const double Angle = (Stream.GetFraction() + 1.0) * 120.0;
		const FVector Direction = FRotator(0.0, Angle, 0.0).RotateVector(View.Forward);
		const double Cells = DrawStalkerSpawnCells(View, Stream);
		const FVector Candidate = GetStalkerSpawnCellCentre(View, Direction, Cells);
		// The drawn angle lies between 120 and 240 degrees from the view, but snapping to a cell
		// centre can turn the real direction. It is measured again from the pawn's position; -0.5
		// is the cosine of 120 degrees, the edge of the cone.
		if (FVector::DotProduct((Candidate - View.Location).GetSafeNormal2D(), View.Forward) < -0.5)
		{
			OutSpot = Candidate;
			return true;
		}
	}
	return false;
}

bool AOstrelLevelGenerator::FindStalkerSpawnOutOfSight(const FStalkerSpawnView& View, const FRandomStream& Stream, FVector& OutSpot) const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	// The generator's own rooms never hide a spot: only what else stands in the way counts.
	FCollisionQueryParams Params(FName(TEXT("StalkerSpawnSight")), false, View.Pawn);
	Params.AddIgnoredActor(this);
	for (int32 Attempt = 0; Attempt < 16; ++Attempt)
	{
		const double Angle = Stream.GetFraction() * 360.0;
		const FVector Direction = FRotator(0.0, Angle, 0.0).RotateVector(View.Forward);
		const double Cells = DrawStalkerSpawnCells(View, Stream);
		const FVector Candidate = GetStalkerSpawnCellCentre(View, Direction, Cells);
		FHitResult Hit;
		// Here a hit is the success: something stands between the eye and the candidate. The
		// viewer's pawn is ignored too, as the trace starts from its own eye position and would
		// otherwise be able to hit it.
		if (World->LineTraceSingleByChannel(Hit, View.Eye, Candidate, ECC_Visibility, Params))
		{
			OutSpot = Candidate;
			return true;
		}
	}
	return false;
}

// Tests the spot, then eight points 200 units around it in 45-degree steps, and returns the first
// free one. If all are taken the original spot comes back, so the result is not proof of free
// room.
FVector AOstrelLevelGenerator::ClearStalkerSpawnPoint(const FVector& Spot) const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return Spot;
	}
	FCollisionQueryParams Params(FName(TEXT("StalkerSpawnClearance")), false, this);
	const FCollisionShape Capsule = FCollisionShape::MakeCapsule(40.0f, 90.0f);
	const auto IsFree = [&](const FVector& Point) {
		// The capsule is placed by its centre, so lifting it by its half height of 90 makes it
		// span from the point to 180 above it.
		return !World->OverlapAnyTestByChannel(Point + FVector(0.0, 0.0, 90.0), FQuat::Identity, ECC_Pawn, Capsule, Params);
	};
	if (IsFree(Spot))
	{
		return Spot;
	}
	for (int32 Step = 0; Step < 8; ++Step)
	{
		const FVector Neighbour = Spot + FRotator(0.0, 45.0 * Step, 0.0).RotateVector(FVector(200.0, 0.0, 0.0));
		if (IsFree(Neighbour))
		{
			return Neighbour;
		}
	}
	return Spot;
}

FVector AOstrelLevelGenerator::ProjectStalkerSpawnPoint(const FVector& Spot) const
{
	const UNavigationSystemV1* Navigation = UNavigationSystemV1::GetCurrent(GetWorld());
	FNavLocation Projected;
	// Searches up to 200 units sideways and 100 up or down. Without a navigation system or a hit,
	// the spot is returned with its own height; on success only X and Y come from navigation and
	// the height is rebuilt from the active floor.
	if (!Navigation || !Navigation->ProjectPointToNavigation(Spot, Projected, FVector(200.0, 200.0, 100.0)))
	{
		return Spot;
	}
	// The active floor: a lone theme's own offset before any layer exists, else the level's.
	const UOstrelLevelTheme* LoneTheme = LevelLayers.IsEmpty() && ActiveLayerIndex == -1 ? GetLayerTheme(-1) : nullptr;
	const double Offset = LoneTheme ? LoneTheme->LevelZOffset : CurrentLevelZOffset;
	return FVector(Projected.Location.X, Projected.Location.Y, Offset + GetActorLocation().Z + FloorZOffset + 90.0);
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
		// Unsigned arithmetic lets a large seed wrap around instead of overflowing a signed
		// integer. A WorldSeed of 100 and stalker number 2 give 100 + 15,838 = 15,938 as the
		// stream's seed.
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
	// Collision may not refuse the spawn: ClearStalkerSpawnPoint can hand back an occupied spot
	// when nothing around it is free.
	Parameters.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	AOstrelStalker* Stalker = Cast<AOstrelStalker>(World->SpawnActor(Class, Location, FRotator::ZeroRotator, Parameters));
	if (!Stalker)
	{
		return;
	}
	SpawnedStalkers.Add(Stalker);
	Stalker->SetLevelGenerator(this);
	// EnforceStalkerLayers later looks up the theme through this index, so it must name the layer
	// the stalker was made for.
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
		// Runs after the kind's own changes, so the factors multiply. A Partygoer with a RoamSpeed
		// of 100 drops to 70; a theme multiplier of 1.5 makes it 105, and a night multiplier of 2
		// makes it 210.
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

	// Reached only when the stalker stays. The early returns above leave the count alone, so the
	// next attempt uses the same number and draws the same class index from an unchanged list.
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
	// Rounded up, so 5 stalkers at a night multiplier of 1.5 become 8. When day returns the target
	// is 5 again; nothing is removed here, there are just no further spawns while the count is at
	// or above it.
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
	// The timer runs only past the checks above, so the first delay starts after the grace period
	// instead of overlapping it. A hold pauses the timer without clearing it.
	StalkerSpawnTimer += DeltaSeconds;
	float Interval = SpawnedStalkerCount == 0 ? StalkerSpawnDelay : StalkerSpawnInterval;
	if (bNight && NightMultiplier > 0.0f)
	{
		// A higher multiplier shortens the wait: 60 seconds at 1.5 become 40. The check above
		// keeps a zero multiplier out of the division.
		Interval /= NightMultiplier;
	}
	if (StalkerSpawnTimer >= Interval)
	{
		SpawnStalker();
		// Cleared even if SpawnStalker produced nothing, so a failed attempt waits a full interval
		// before the next. Time beyond the interval is dropped, and one call makes at most one
		// attempt.
		StalkerSpawnTimer = 0.0f;
	}
}
