// Void recovery: rooms are built and destroyed around players all the time, so a pawn can end up under its level
// (a room came too late, a floor was rebuilt under it, it slipped through a gap). The server puts such a pawn back
// on a floor of its own layer near where it fell and starts its arrival again.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/HitResult.h"

namespace
{
// The cell offsets tried after the pawn's own point: its cell, then +X, -X, +Y, -Y.
constexpr FIntPoint VoidRecoveryCells[] = {FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(-1, 0), FIntPoint(0, 1), FIntPoint(0, -1)};
} // namespace

bool AOstrelLevelGenerator::IsInVoid(const UOstrelLevelTheme* Theme, double Z) const
{
	const double FloorZ = GetThemeFloorZ(Theme);
	return Theme && FMath::IsFinite(FloorZ) && FMath::IsFinite(Z) && Z < FloorZ - VoidDepth;
}

void AOstrelLevelGenerator::RecoverPawnsFromVoid()
{
	// Recovery can end a player's stay, which unregisters the pawn: walk a copy.
	const TArray<TWeakObjectPtr<APawn>> Pawns = AllPlayerPawns;
	for (const TWeakObjectPtr<APawn>& Pawn : Pawns)
	{
		if (Pawn.IsValid())
		{
			RecoverPawnFromVoid(Pawn.Get());
		}
	}
}

bool AOstrelLevelGenerator::RecoverPawnFromVoid(APawn* Pawn)
{
	if (!HasAuthority() || !Pawn || !bWorldSeedReady)
	{
		return false;
	}
	const UWorld* World = GetWorld();
	const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	if (GameMode && GameMode->DeadPlayerPawns.Contains(Pawn))
	{
		return false;
	}
	// The pawn must be placed on an initialised layer of a usable theme, and be under it.
	FPlayerThemeState* State = GetPlayerThemeState(Pawn);
	UOstrelLevelTheme* Theme = State ? State->CurrentTheme.LoadSynchronous() : nullptr;
	const FLevelLayerInfo* Layer = FindLayerInfo(Theme);
	if (!Theme || !FMath::IsFinite(Theme->RoomSize) || Theme->RoomSize <= 1.0f || !Layer || !Layer->bInitialized ||
		Layer->LayerIndex != State->LayerIndex || !IsInVoid(Theme, Pawn->GetActorLocation().Z) || Pawn->GetActorLocation().ContainsNaN())
	{
		return false;
	}
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	const UOstrelCharacterMovement* Movement = Player ? Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement()) : nullptr;
	uint8 Stance = 0;
	if (!Movement || Movement->MovementMode == MOVE_None || !Movement->GetStanceFromCapsule(Stance))
	{
		return false;
	}
	const int32 LayerIndex = State->LayerIndex;
	SetActiveLayer(LayerIndex);
	const bool bPlaced = PlaceRecoveredPawn(Pawn, *Theme, LayerIndex, Stance);
	RestoreActiveLayer();
	if (!bPlaced)
	{
		return false;
	}
	// The state may have moved while rooms were built; it is looked up again.
	if (FPlayerThemeState* Placed = GetPlayerThemeState(Pawn))
	{
		const FIntPoint Cell = GetCellOfLocation(Pawn->GetActorLocation(), Theme->RoomSize);
		Placed->GridX = Cell.X;
		Placed->GridY = Cell.Y;
	}
	if (!BeginArrivalOrReturnToMenu(Pawn, *Theme, TEXT("Your online recovery could not be synchronized. Please reconnect.")))
	{
		return false;
	}
	UE_LOG(LogTemp, Log, TEXT("Void recovery: %s remains in layer %d."), *Pawn->GetName(), LayerIndex);
	return true;
}

TArray<FVector2D> AOstrelLevelGenerator::GatherVoidRecoveryPoints(const APawn* Pawn) const
{
	const FVector Location = Pawn->GetActorLocation();
	TArray<FVector2D> Points;
	Points.Add(FVector2D(Location.X, Location.Y));
	const FIntPoint Cell = GetCellOfLocation(Location, RoomSize);
	const FVector Origin = GetActorLocation();
	for (const FIntPoint& Offset : VoidRecoveryCells)
	{
		const FIntPoint Candidate = Cell + Offset;
		if (IsCellInsideHallway(Candidate.X, Candidate.Y))
		{
			Points.Add(FVector2D((Candidate.X + 0.5) * RoomSize + Origin.X, (Candidate.Y + 0.5) * RoomSize + Origin.Y));
		}
	}
	return Points;
}

bool AOstrelLevelGenerator::PlaceRecoveredPawn(APawn* Pawn, const UOstrelLevelTheme& Theme, int32 LayerIndex, uint8 Stance)
{
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement());
	const UCapsuleComponent* Capsule = Player->GetCapsuleComponent();
	const UWorld* World = GetWorld();
	const double HalfHeight = Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z;
	const double Bottom = GetThemeFloorZ(&Theme) - 200.0;
	const bool bTerrain = Theme.bOutdoorLevel && Theme.bProceduralTerrain;
	const FCollisionQueryParams Params(FName(TEXT("VoidLayerFloor")), false, Pawn);
	for (const FVector2D& Point : GatherVoidRecoveryPoints(Pawn))
	{
		// A missing room is built first; later frames find more of them built.
		const FIntPoint Cell = GetCellOfLocation(FVector(Point.X, Point.Y, 0.0), RoomSize);
		if (!IsRoomLoaded(Cell.X, Cell.Y))
		{
			GenerateRoom(Cell.X, Cell.Y);
		}
		const double FloorZ = bTerrain ? static_cast<double>(Theme.LevelZOffset) + GetActorLocation().Z + GetTerrainHeight(Point.X, Point.Y)
									   : static_cast<double>(GetLayerFloorZ(LayerIndex));
		FHitResult Hit;
		if (!World->LineTraceSingleByChannel(Hit, FVector(Point.X, Point.Y, FloorZ + HalfHeight + 10.0), FVector(Point.X, Point.Y, Bottom),
				ECC_Visibility, Params) ||
			Hit.GetActor() != this)
		{
			continue;
		}
		const FVector Target(Point.X, Point.Y, Hit.ImpactPoint.Z + HalfHeight + 2.0);
		if (TraceCheckpointFloor(Pawn, Target, Stance) && Movement->ServerPlaceWithStance(Stance, Target, Pawn->GetActorRotation()))
		{
			return true;
		}
	}
	return false;
}
