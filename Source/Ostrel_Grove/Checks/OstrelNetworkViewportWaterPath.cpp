/*
 * Adds two collision probes to a diagnostic record, one down to the floor and one forward along
 * the water lane, each writing its fields only on a hit.
 */
#include "Ostrel_Grove/Checks/OstrelNetworkViewportWaterPath.h"

#include "Core/Json/JsonObject.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelWaterAudioLane.h"
#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/CollisionShape.h"
#include "PhysicsCore/HitResult.h"

namespace OstrelNetworkViewportWaterPath
{
namespace
{
FString NameOfHitComponent(const FHitResult& Hit)
{
	const UPrimitiveComponent* Component = Hit.GetComponent();
	return Component ? Component->GetName() : FString(TEXT("None"));
}
} // namespace

void AddFloorAndForwardProbes(const UWorld& World, const ACharacter& Survivor, FJsonObject& Record)
{
	const UCapsuleComponent* Capsule = Survivor.GetCapsuleComponent();
	// Without a capsule the height and radius fall back to 0, so the floor line is measured from
	// the actor's location.
	const double HalfHeight = Capsule ? Capsule->GetScaledCapsuleHalfHeight() : 0.0;
	const FVector Location = Survivor.GetActorLocation();
	const FCollisionQueryParams Params(FName(TEXT("WaterPathEvidence")), false, &Survivor);

	FHitResult Floor;
	// Starts at the capsule's centre, hence the half height in the end point: with 96 cm the line
	// reaches 296 cm down, which is 200 below the feet.
	if (World.LineTraceSingleByChannel(Floor, Location, FVector(Location.X, Location.Y, Location.Z - HalfHeight - FloorProbeDepth),
			ECC_Visibility, Params))
	{
		const UPrimitiveComponent* Component = Floor.GetComponent();
		Record.SetStringField(TEXT("floor_component"), NameOfHitComponent(Floor));
		Record.SetNumberField(TEXT("floor_z"), Floor.ImpactPoint.Z);
		Record.SetBoolField(TEXT("floor_tagged_walkable"), Component && Component->ComponentHasTag(FName(TEXT("GeneratedWalkable"))));
	}

	FHitResult Ahead;
	const FCollisionShape Shape =
		FCollisionShape::MakeCapsule(Capsule ? Capsule->GetScaledCapsuleRadius() : 0.0f, static_cast<float>(HalfHeight));
	// Runs along world +X whatever way the survivor faces, and on the pawn channel, so it meets
	// what blocks a pawn.
	if (World.SweepSingleByChannel(Ahead, Location, Location + FVector(OstrelWaterAudioLane::LaneLength, 0.0, 0.0), FQuat::Identity, ECC_Pawn,
			Shape, Params))
	{
		Record.SetStringField(TEXT("forward_block_component"), NameOfHitComponent(Ahead));
		Record.SetNumberField(TEXT("forward_block_distance_cm"), Ahead.Distance);
	}
}
} // namespace OstrelNetworkViewportWaterPath
