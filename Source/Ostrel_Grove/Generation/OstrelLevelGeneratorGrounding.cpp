// Where a pawn may stand: the lowest floor a theme can produce and the clear-space and floor test of a pose, which
// every server placement (arrivals, checkpoint restores, void recovery) and the client's arrival share.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/ActorIterator.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"

#include <limits>

namespace
{
// How far below a pose's feet its floor may lie.
constexpr double PoseFloorReach = 500.0;
} // namespace

double AOstrelLevelGenerator::GetThemeFloorZ(const UOstrelLevelTheme* Theme) const
{
	if (!Theme)
	{
		// No finite height lies below this value, so a pawn can't count as under the floor of a
		// null theme.
		return std::numeric_limits<double>::lowest();
	}
	double FloorZ = static_cast<double>(Theme->LevelZOffset) + GetActorLocation().Z + FloorZOffset;
	if (Theme->bSpawnPoolroomsDecorations)
	{
		const double PoolDepth = Theme->bSpawnDeepPools ? FMath::Max(0.0, static_cast<double>(Theme->DeepPoolDepth)) : 0.0;
		const double CourtDepth = Theme->bFloodPoolroomsCourts ? FMath::Clamp(static_cast<double>(Theme->ShallowWaterFloorDepth), 0.0, 40.0) : 0.0;
		// The deeper of the two counts, not their sum: pools of 300 and courts of 40 lower the
		// floor by 300. Negative depths were already raised to 0.
		FloorZ -= FMath::Max(PoolDepth, CourtDepth);
	}
	if (Theme->bOutdoorLevel && Theme->bProceduralTerrain)
	{
		// Terrain can only lower the result. Base 100 with amplitude 250 takes off 150; base 300
		// with the same amplitude changes nothing.
		FloorZ += FMath::Min(0.0, static_cast<double>(Theme->TerrainBaseHeight) - FMath::Abs(static_cast<double>(Theme->TerrainNoiseAmplitude)));
	}
	return FloorZ;
}

// Point is the capsule's centre, not the feet. The pose passes when an upright capsule overlaps
// nothing blocking and the first thing below its centre is a walkable surface of this generator.
bool AOstrelLevelGenerator::TraceCheckpointFloor(APawn* Pawn, const FVector& Point, uint8 Stance, bool bLevelOnly) const
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
	const UWorld* World = GetWorld();
	if (!Capsule || !Movement || !World || Stance > 2 || Point.ContainsNaN())
	{
		return false;
	}
	const double Scale = Capsule->GetComponentScale().GetAbsMin();
	if (!FMath::IsFinite(Scale) || Scale <= 0.0)
	{
		return false;
	}
	// The size comes from the requested stance and not from the capsule's present height, so a
	// pose can be tested before the pawn takes it.
	const double HalfHeight = UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(Stance) * Scale;
	const double Radius = UOstrelCharacterMovement::CapsuleRadius * Scale;
	// The pawn itself is ignored, or its own capsule could block a pose close to where it stands.
	FCollisionQueryParams Params(FName(TEXT("OstrelCheckpoint")), false, Pawn);
	if (bLevelOnly)
	{
		// With bLevelOnly, pawns neither take up the space nor hide the floor, since both queries
		// below share these parameters.
		for (TActorIterator<APawn> It(World); It; ++It)
		{
			Params.AddIgnoredActor(*It);
		}
	}
	// The stance's capsule must fit.
	const FCollisionShape Shape = FCollisionShape::MakeCapsule(static_cast<float>(Radius), static_cast<float>(HalfHeight));
	if (World->OverlapBlockingTestByChannel(Point, FQuat::Identity, Capsule->GetCollisionObjectType(), Shape, Params))
	{
		return false;
	}
	// And stand on a walkable floor of these rooms.
	FHitResult Hit;
	// Starting at the centre, a half height of 90 gives a trace of 590 units.
	const FVector Bottom = Point - FVector(0.0, 0.0, HalfHeight + PoseFloorReach);
	if (!World->LineTraceSingleByChannel(Hit, Point, Bottom, ECC_Visibility, Params) || !Hit.bBlockingHit || Hit.GetActor() != this)
	{
		return false;
	}
	// The normal's Z is the cosine of the slope, so a limit of 0.71 would turn away slopes steeper
	// than about 45 degrees.
	return Hit.ImpactNormal.Z >= Movement->GetWalkableFloorZ();
}

bool AOstrelLevelGenerator::IsCheckpointValidForPawn(APawn* Pawn, const FVector& Point) const
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	const UOstrelCharacterMovement* Movement = Character ? Cast<UOstrelCharacterMovement>(Character->GetCharacterMovement()) : nullptr;
	uint8 Stance = 0;
	// The order matters: GetStanceFromCapsule fills Stance before the trace reads it. A pawn with
	// another movement class, or a capsule that matches no stance, fails.
	return Movement && Movement->GetStanceFromCapsule(Stance) && TraceCheckpointFloor(Pawn, Point, Stance);
}

namespace
{
// Furniture belongs to the same actor as the floors, so a hit on this generator doesn't prove
// there is ground; these component tags do.
const FName GeneratedWalkableTag(TEXT("GeneratedWalkable"));
const FName PoolGalleryWalkableTag(TEXT("PoolGalleryWalkable"));
const FName PoolWalkwayWalkableTag(TEXT("PoolWalkwayWalkable"));

// The smallest absolute scale of a character's capsule; 0 for anything else.
double GetCapsuleScale(const APawn* Pawn)
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	return Capsule ? Capsule->GetComponentScale().GetAbsMin() : 0.0;
}

double HorizontalDistance(const FVector& A, const FVector& B)
{
	// Height is ignored, so two points straight above each other are at distance 0.
	return FVector2D(A.X - B.X, A.Y - B.Y).Size();
}

// Fresh arrivals look at the target first, then further out, alternating sides.
constexpr int32 FreshArrivalSteps[] = {0, -1, 1, -2, 2};
// The deepest water a fresh arrival may stand in.
constexpr double MaxArrivalWaterDepth = 60.0;
} // namespace

// Tries 25 points around the target and takes the first that passes; OutLocation stays untouched
// on failure.
bool AOstrelLevelGenerator::FindFreshArrivalLocation(const UOstrelLevelTheme* Theme, APawn* Pawn, int32 LayerIndex, const FVector& Target,
	double MinDistance, FVector& OutLocation) const
{
	const UWorld* World = GetWorld();
	const double Scale = GetCapsuleScale(Pawn);
	if (!Theme || !World || Scale <= 0.0)
	{
		return false;
	}
	// Fresh arrivals always stand.
	const double HalfHeight = UOstrelCharacterMovement::StandingHalfHeight * Scale;
	// Both axes reach 0.3 of a room from the target: with RoomSize 1000 the offsets are 150 and
	// 300 either way, as X is halved below. A hallway 400 wide cuts StepX to 100, so X strays at
	// most 100.
	double StepX = 0.3 * Theme->RoomSize;
	if (Theme->UsesLinearHallway())
	{
		StepX = FMath::Min(StepX, 0.25 * Theme->HallwayInteriorWidthUnits);
	}
	const double StepY = 0.15 * Theme->RoomSize;
	const double LevelBase = static_cast<double>(Theme->LevelZOffset) + GetActorLocation().Z;
	const double LayerFloor = LevelBase + FloorZOffset;
	double Headroom = FMath::Max(Theme->MaxCeilingHeight, Theme->WallHeight);
	if (Theme->bOutdoorLevel && Theme->bProceduralTerrain)
	{
		Headroom = FMath::Max(Headroom, FMath::Abs(static_cast<double>(Theme->TerrainNoiseAmplitude)) + Theme->TerrainBaseHeight);
	}
	const double TraceTop = LayerFloor + Headroom + 500.0;
	// The extra 20 units let the trace pass through the lowest floor instead of ending on it.
	const double TraceBottom = GetThemeFloorZ(Theme) - 20.0;
	const FCollisionQueryParams Params(FName(TEXT("FreshArrivalFloor")), false, Pawn);
	for (const int32 I : FreshArrivalSteps)
	{
		for (const int32 J : FreshArrivalSteps)
		{
			const double X = Target.X + I * StepX * 0.5;
			const double Y = Target.Y + J * StepY;
			// A walkable floor of the rooms under the point.
			FHitResult Hit;
			if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, TraceTop), FVector(X, Y, TraceBottom), ECC_Visibility, Params) ||
				Hit.GetActor() != this)
			{
				continue;
			}
			const UPrimitiveComponent* Floor = Hit.GetComponent();
			if (!Floor ||
				!(Floor->ComponentHasTag(GeneratedWalkableTag) || Floor->ComponentHasTag(PoolGalleryWalkableTag) ||
					Floor->ComponentHasTag(PoolWalkwayWalkableTag)))
			{
				continue;
			}
			// Depth is measured at the hit surface: with water at 100, ground at 30 is 70 deep and
			// refused, while a walkway at 50 is accepted.
			if (Theme->bSpawnWater && LevelBase + Theme->WaterHeight - Hit.ImpactPoint.Z > MaxArrivalWaterDepth)
			{
				continue;
			}
			// The gap of 2 units keeps the capsule from touching the floor it is about to be
			// tested against.
			const FVector Candidate(X, Y, Hit.ImpactPoint.Z + HalfHeight + 2.0);
			// The distance check spares the physics queries for crowded points. Stance 0 matches
			// the standing half height used above.
			if (IsOtherPlayerWithin(Pawn, LayerIndex, Candidate, MinDistance) || !TraceCheckpointFloor(Pawn, Candidate, 0))
			{
				continue;
			}
			OutLocation = Candidate;
			return true;
		}
	}
	return false;
}

bool AOstrelLevelGenerator::IsOtherPlayerWithin(const APawn* Pawn, int32 LayerIndex, const FVector& Location, double Distance) const
{
	for (const FPlayerThemeState& State : PlayerThemeStates)
	{
		const APawn* Other = State.PlayerPawn.Get();
		// Only players on the same layer count, and a distance exactly equal to the limit is far
		// enough. A limit of 0 therefore excludes nobody.
		if (Other && Other != Pawn && State.LayerIndex == LayerIndex && HorizontalDistance(Other->GetActorLocation(), Location) < Distance)
		{
			return true;
		}
	}
	return false;
}

bool AOstrelLevelGenerator::FindCheckpointRecoveryLocation(const UOstrelLevelTheme* Theme, APawn* Pawn, const FVector& SavedCentre,
	FVector& OutLocation, uint8 Stance) const
{
	const UWorld* World = GetWorld();
	if (!HasAuthority() || !World || !Theme || !Pawn || SavedCentre.ContainsNaN())
	{
		return false;
	}
	// An intact saved pose is kept as it was, whatever the level type; the restrictions below
	// apply only to the search for a replacement.
	if (TraceCheckpointFloor(Pawn, SavedCentre, Stance))
	{
		OutLocation = SavedCentre;
		return true;
	}
	// Only levels whose cells all share one flat floor height can be searched by cell.
	const bool bPoolrooms = Theme->MatchesLevelArchetype(EOstrelLevelArchetype::Poolrooms);
	const bool bFlatMaze = Theme->GetResolvedLevelArchetype() == EOstrelLevelArchetype::Maze &&
		(Theme->bConnectedMazeTopology || Theme->bTransitionsOnlyAtDeadEnds) && !Theme->bVariableCeilingHeight && !Theme->bSpawnWater;
	const double Size = Theme->RoomSize;
	const double Scale = GetCapsuleScale(Pawn);
	if ((!bPoolrooms && !bFlatMaze) || Theme->UsesAuthoredCells() || !FMath::IsFinite(Size) || Size <= 1.0 || Scale <= 0.0)
	{
		return false;
	}
	const double LayerFloor = static_cast<double>(Theme->LevelZOffset) + GetActorLocation().Z + FloorZOffset;
	// A saved height far outside this layer suggests no usable cell, so the search isn't tried.
	if (SavedCentre.Z < LayerFloor - 2000.0 || SavedCentre.Z > LayerFloor + Theme->WallHeight + 500.0)
	{
		return false;
	}
	const FIntPoint Cell = GetCellOfLocation(SavedCentre, Size);
	// The drop shifts both the candidate height and the floor height the hit must match below; the
	// two have to stay in step.
	const double Drop = bPoolrooms && Theme == CurrentTheme ? GetFloodedFloorOffset(Cell.X, Cell.Y) : 0.0;
	const double HalfHeight = UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(Stance) * Scale;
	const double CandidateZ = LayerFloor + Drop + HalfHeight + 2.0;
	// The saved point itself, then a 5 x 5 grid over the cell, nearest the saved point first.
	const FVector Origin = GetActorLocation();
	TArray<FVector> Candidates;
	Candidates.Add(FVector(SavedCentre.X, SavedCentre.Y, CandidateZ));
	for (int32 I = 0; I < 5; ++I)
	{
		for (int32 J = 0; J < 5; ++J)
		{
			// Grid points lie at 0.1, 0.3, 0.5, 0.7 and 0.9 of the cell, so with Size 1000 they
			// keep 100 units from its edges.
			Candidates.Add(FVector((Cell.X + 0.1 + 0.2 * I) * Size + Origin.X, (Cell.Y + 0.1 + 0.2 * J) * Size + Origin.Y, CandidateZ));
		}
	}
	// The saved point has distance 0 and was added first, so a stable sort keeps it in front;
	// equally distant grid points keep their order.
	Candidates.StableSort([&SavedCentre](const FVector& A, const FVector& B)
		{ return HorizontalDistance(A, SavedCentre) < HorizontalDistance(B, SavedCentre); });
	const FCollisionQueryParams Params(FName(TEXT("CheckpointRecoveryFloor")), false, Pawn);
	for (const FVector& Candidate : Candidates)
	{
		FHitResult Hit;
		const FVector Bottom = Candidate - FVector(0.0, 0.0, HalfHeight + 20.0);
		// Within half a unit of the expected height only the cell's flat floor qualifies; a table
		// top or a raised deck is refused. TraceCheckpointFloor alone would accept any walkable
		// surface of the generator.
		if (World->LineTraceSingleByChannel(Hit, Candidate, Bottom, ECC_Visibility, Params) && Hit.GetActor() == this &&
			FMath::Abs(Hit.ImpactPoint.Z - (LayerFloor + Drop)) <= 0.5 && TraceCheckpointFloor(Pawn, Candidate, Stance))
		{
			OutLocation = Candidate;
			return true;
		}
	}
	return false;
}

// Changes only the height and doesn't test for free space, so callers who need that must check the
// result with TraceCheckpointFloor.
FVector AOstrelLevelGenerator::ResolveGroundedPawnLocation(APawn* Pawn, const FVector& Location, float FloorZ) const
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	// A pawn that isn't a character, or has no capsule, is treated as 90 units in half height.
	const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 90.0;
	FVector Grounded(Location.X, Location.Y, FloorZ + HalfHeight + 1.0);
	const UWorld* World = GetWorld();
	if (!World)
	{
		return Grounded;
	}
	const FCollisionQueryParams Params(FName(TEXT("ResolveGroundedPawnLocation")), false, Pawn);
	FHitResult Hit;
	const FVector Top(Location.X, Location.Y, FloorZ + HalfHeight + 500.0);
	const FVector Bottom(Location.X, Location.Y, FloorZ - 1200.0);
	// A miss, another actor's surface or a slope of 60 degrees or more leaves the pawn at FloorZ.
	if (!World->LineTraceSingleByChannel(Hit, Top, Bottom, ECC_WorldStatic, Params) || Hit.GetActor() != this || Hit.ImpactNormal.Z <= 0.5)
	{
		return Grounded;
	}
	// Above the floor only the pool's raised decks are ground; anything else there is furniture.
	const UPrimitiveComponent* Surface = Hit.GetComponent();
	const bool bRaisedDeck = Surface && (Surface->ComponentHasTag(PoolGalleryWalkableTag) || Surface->ComponentHasTag(PoolWalkwayWalkableTag));
	// With FloorZ 0, a hit at -300 takes the pawn down to that surface, a table top at 75 leaves
	// it at floor level, and a gallery at 75 lifts it onto the deck.
	if (Hit.ImpactPoint.Z <= FloorZ + 1.0 || bRaisedDeck)
	{
		Grounded.Z = Hit.ImpactPoint.Z + HalfHeight + 1.0;
	}
	return Grounded;
}
