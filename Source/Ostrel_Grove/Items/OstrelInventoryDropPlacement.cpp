// Where a dropped stack lands: on walkable ground a short way from the player, reachable in a straight line and
// with room around it, trying the facing first and then turning further away from it.

#include "Ostrel_Grove/Items/OstrelInventory.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/SceneQueryStat.h"
#include "Engine/World/World.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"

namespace
{
// Facing first, then alternately left and right of it, then behind.
constexpr double CandidateAngles[] = {0.0, 45.0, -45.0, 90.0, -90.0, 135.0, -135.0, 180.0};
constexpr double MinDropDistance = 180.0;
constexpr double MaxDropDistance = 400.0;
// Past the capsule's edge.
constexpr double DropClearance = 140.0;
constexpr double MaxRise = 60.0;
constexpr double RiseAboveStep = 10.0;
constexpr double MaxFall = 60.0;
// The probe's height above the feet and the ground, and its radius.
constexpr double ProbeHeight = 20.0;
constexpr float ProbeRadius = 8.0f;
constexpr double RestHeight = 2.0;

// The horizontal facing: zero when the forward vector points (nearly) straight up or down.
FVector FlatDirection(const FVector& Forward)
{
	const double LengthSquared = Forward.X * Forward.X + Forward.Y * Forward.Y;
	if (LengthSquared < 1e-8)
	{
		return FVector::ZeroVector;
	}
	const double Length = FMath::Sqrt(LengthSquared);
	return FVector(Forward.X / Length, Forward.Y / Length, 0.0);
}

FVector RotateAboutVertical(const FVector& Direction, double Degrees)
{
	const double Radians = FMath::DegreesToRadians(Degrees);
	const double Cos = FMath::Cos(Radians);
	const double Sin = FMath::Sin(Radians);
	return FVector(Direction.X * Cos - Direction.Y * Sin, Direction.X * Sin + Direction.Y * Cos, 0.0);
}
} // namespace

bool UOstrelInventory::PlaceItemDrop(ACharacter* Pawn, FVector& OutLocation)
{
	UWorld* World = Pawn ? Pawn->GetWorld() : nullptr;
	const UCapsuleComponent* Capsule = Pawn ? Pawn->GetCapsuleComponent() : nullptr;
	const UCharacterMovementComponent* Movement = Pawn ? Pawn->GetCharacterMovement() : nullptr;
	if (!World || !Capsule || !Movement)
	{
		return false;
	}
	const USceneComponent* Root = Pawn->GetRootComponent();
	const FVector Origin = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	const FVector Scale = Capsule->GetComponentScale();
	const double FeetZ = Origin.Z - Capsule->GetUnscaledCapsuleHalfHeight() * Scale.Z;
	const FVector Direction = FlatDirection(Root ? Root->GetForwardVector() : FVector(1.0, 0.0, 0.0));
	const double Distance = FMath::Clamp(Capsule->GetUnscaledCapsuleRadius() * FMath::Min(Scale.X, Scale.Y) + DropClearance,
		MinDropDistance, MaxDropDistance);
	const double Rise = FMath::Clamp(static_cast<double>(Movement->MaxStepHeight), 0.0, MaxRise) + RiseAboveStep;

	FCollisionQueryParams Params(SCENE_QUERY_STAT(OstrelItemDrop), false, Pawn);
	const FCollisionShape Probe = FCollisionShape::MakeSphere(ProbeRadius);
	const FVector ProbeStart(Origin.X, Origin.Y, FeetZ + ProbeHeight);
	for (const double Angle : CandidateAngles)
	{
		const FVector Turned = RotateAboutVertical(Direction, Angle);
		const double X = Origin.X + Turned.X * Distance;
		const double Y = Origin.Y + Turned.Y * Distance;

		FHitResult Ground;
		if (!World->LineTraceSingleByChannel(Ground, FVector(X, Y, FeetZ + Rise), FVector(X, Y, FeetZ - MaxFall), ECC_Visibility, Params) ||
			!Ground.bBlockingHit || Ground.ImpactNormal.Z < Movement->GetWalkableFloorZ())
		{
			continue;
		}
		const FVector Point = Ground.ImpactPoint;
		const FVector ProbeEnd(Point.X, Point.Y, Point.Z + ProbeHeight);
		FHitResult Blocked;
		if (World->SweepSingleByChannel(Blocked, ProbeStart, ProbeEnd, FQuat::Identity, ECC_Visibility, Probe, Params) ||
			World->OverlapBlockingTestByChannel(ProbeEnd, FQuat::Identity, ECC_Visibility, Probe, Params))
		{
			continue;
		}
		OutLocation = FVector(Point.X, Point.Y, Point.Z + RestHeight);
		return true;
	}
	return false;
}
