/*
 * Spawns a player and moves it frame by frame without a controller or a world tick. The
 * constructor prepares the movement component, and if that is missing it stops early, so IsValid
 * must hold before any placing or stepping. Placing resets speed and mode, and each step then
 * advances this player's movement alone.
 */
#include "Ostrel_Grove/Checks/OstrelCheckWalker.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/ActorSpawnParameters.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace OstrelChecks
{
FCheckWalker::FCheckWalker(UWorld& World, UClass* PlayerClass, AOstrelLevelGenerator& Generator, const FVector& Location)
{
	FActorSpawnParameters Spawn;
	Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	Player = Cast<AOstrelPlayer>(World.SpawnActor(PlayerClass, Location, FRotator::ZeroRotator, Spawn));
	Movement = Player ? Cast<UOstrelCharacterMovement>(Player->GetCharacterMovement()) : nullptr;
	if (!Movement)
	{
		return;
	}
	Player->LevelGenerator = &Generator;
	Movement->InitializeComponent();
	Movement->bRunPhysicsWithNoController = true;
	Movement->SetMovementMode(MOVE_Walking);
}

double FCheckWalker::GetHalfHeight() const
{
	return Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
}

FVector FCheckWalker::GetLocation() const
{
	return Player->GetActorLocation();
}

double FCheckWalker::GetFeetZ() const
{
	// The actor's location is the capsule's centre: with a half height of 90, a pawn at Z 90 has
	// its feet at 0.
	return GetLocation().Z - GetHalfHeight();
}

void FCheckWalker::PlaceAt(const FVector& Location) const
{
	Player->SetActorLocation(Location, false, nullptr, ETeleportType::TeleportPhysics);
	Movement->Velocity = FVector::ZeroVector;
	Movement->SetMovementMode(MOVE_Walking);
}

void FCheckWalker::PlaceFeetAt(double X, double Y, double FeetZ) const
{
	PlaceAt(FVector(X, Y, FeetZ + GetHalfHeight()));
}

void FCheckWalker::Step(const FVector& Direction) const
{
	// The order matters: the water state must be current before the movement runs, and the tick
	// consumes the input added just before it. Sixty steps make one second of movement.
	Player->UpdateSwimmingState();
	Player->AddMovementInput(Direction, 1.0f);
	Movement->TickComponent(FrameSeconds, LEVELTICK_All, nullptr);
}
} // namespace OstrelChecks
