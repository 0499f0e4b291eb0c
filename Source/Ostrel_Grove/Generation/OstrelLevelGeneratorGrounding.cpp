// Where a pawn may stand: the lowest floor a theme can produce and the clear-space and floor test of a pose, which
// every server placement (arrivals, checkpoint restores, void recovery) and the client's arrival share.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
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
		return std::numeric_limits<double>::lowest();
	}
	double FloorZ = static_cast<double>(Theme->LevelZOffset) + GetActorLocation().Z + FloorZOffset;
	if (Theme->bSpawnPoolroomsDecorations)
	{
		const double PoolDepth = Theme->bSpawnDeepPools ? FMath::Max(0.0, static_cast<double>(Theme->DeepPoolDepth)) : 0.0;
		const double CourtDepth = Theme->bFloodPoolroomsCourts ? FMath::Clamp(static_cast<double>(Theme->ShallowWaterFloorDepth), 0.0, 40.0) : 0.0;
		FloorZ -= FMath::Max(PoolDepth, CourtDepth);
	}
	if (Theme->bOutdoorLevel && Theme->bProceduralTerrain)
	{
		FloorZ += FMath::Min(0.0, static_cast<double>(Theme->TerrainBaseHeight) - FMath::Abs(static_cast<double>(Theme->TerrainNoiseAmplitude)));
	}
	return FloorZ;
}

bool AOstrelLevelGenerator::TraceCheckpointFloor(APawn* Pawn, const FVector& Point, uint8 Stance) const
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
	const double HalfHeight = UOstrelCharacterMovement::GetStanceCapsuleHalfHeight(Stance) * Scale;
	const double Radius = UOstrelCharacterMovement::CapsuleRadius * Scale;
	const FCollisionQueryParams Params(FName(TEXT("OstrelCheckpoint")), false, Pawn);
	// The stance's capsule must fit.
	const FCollisionShape Shape = FCollisionShape::MakeCapsule(static_cast<float>(Radius), static_cast<float>(HalfHeight));
	if (World->OverlapBlockingTestByChannel(Point, FQuat::Identity, Capsule->GetCollisionObjectType(), Shape, Params))
	{
		return false;
	}
	// And stand on a walkable floor of these rooms.
	FHitResult Hit;
	const FVector Bottom = Point - FVector(0.0, 0.0, HalfHeight + PoseFloorReach);
	if (!World->LineTraceSingleByChannel(Hit, Point, Bottom, ECC_Visibility, Params) || !Hit.bBlockingHit || Hit.GetActor() != this)
	{
		return false;
	}
	return Hit.ImpactNormal.Z >= Movement->GetWalkableFloorZ();
}

bool AOstrelLevelGenerator::IsCheckpointValidForPawn(APawn* Pawn, const FVector& Point) const
{
	const ACharacter* Character = Cast<ACharacter>(Pawn);
	const UOstrelCharacterMovement* Movement = Character ? Cast<UOstrelCharacterMovement>(Character->GetCharacterMovement()) : nullptr;
	uint8 Stance = 0;
	return Movement && Movement->GetStanceFromCapsule(Stance) && TraceCheckpointFloor(Pawn, Point, Stance);
}
