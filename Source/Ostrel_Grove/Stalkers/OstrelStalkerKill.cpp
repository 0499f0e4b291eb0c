// What an entity does to the players near it: sanity drain by nearness, infection and gaze, and the kill that hands a
// victim to the game mode's death handling after a short delay.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// 1 at Near and closer, 0 at Far and beyond.
double Falloff(double Distance, double Near, double Far)
{
	// Equal bounds would divide by zero. Returning 1 gives full strength, which fits the callers
	// here because they have already checked that the distance is below Far.
	if (FMath::Abs(Far - Near) <= 1e-4)
	{
		return 1.0;
	}
	// With Near 200 and Far 1000, a distance of 400 gives 1 - 200 / 800 = 0.75.
	return 1.0 - FMath::Clamp((Distance - Near) / (Far - Near), 0.0, 1.0);
}
} // namespace

// Two tests in order of cost: the point must lie inside the view cone, then a trace must reach it
// unblocked. The local gaze effects and the gaze drain in ApplyDrainAndKills share it, so a change
// here moves both.
bool AOstrelStalker::DoesViewWatch(const FVector& ViewLocation, const FRotator& ViewRotation, const FVector& Point, float Threshold, const AActor* Viewer) const
{
	const FVector ToPoint = (Point - ViewLocation).GetSafeNormal();
	// Both vectors have unit length, so the dot product is the cosine of the angle between them. A
	// threshold of 0.5 would accept points up to 60 degrees off the view direction.
	if (FVector::DotProduct(ViewRotation.Vector(), ToPoint) < Threshold)
	{
		return false;
	}
	const UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	// The entity and the viewer are both ignored, as either body could otherwise block the line
	// between them.
	FCollisionQueryParams Params(FName(TEXT("StalkerWatch")), false, this);
	Params.AddIgnoredActor(Viewer);
	FHitResult Hit;
	return !World->LineTraceSingleByChannel(Hit, ViewLocation, Point, ECC_Visibility, Params);
}

// Adds up the separate drains for each player in reach, checks for a kill, then hands the sum over
// once. No frame time is applied here.
void AOstrelStalker::ApplyDrainAndKills()
{
	TArray<APawn*> Candidates = GatherCandidates();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const FVector Location = GetActorLocation();
	const bool bSmiler = EntityType == EStalkerEntityType::Smiler;
	for (APawn* Candidate : Candidates)
	{
		AOstrelPlayer* Player = Cast<AOstrelPlayer>(Candidate);
		if (!Player || !IsTargetOnEntityLayer(Player))
		{
			continue;
		}
		const double Distance = FVector::Dist(Location, Player->GetActorLocation());
		// The widest radius that matters, used to drop distant players early. Gaze range counts
		// only when gaze drains at all. KillDistance is not included, so a kill can never reach
		// beyond this value.
		const double Reach = FMath::Max3(static_cast<double>(InfectionRadius), static_cast<double>(ProximityMaxDistance),
			GazeSanityDrainPerSecond > 0.0f ? static_cast<double>(WeepingAngelMaxDistance) : 0.0);
		// A hallway safe zone shields from kills as well as from drain. Without a generator there
		// are no such zones.
		if (Distance > Reach || (Generator && Generator->IsPawnInHallwaySafeZone(Player)))
		{
			continue;
		}
		double Drain = 0.0;
		if (Distance < ProximityMaxDistance && SanityDrainPerSecond > 0.0f && (!bSmiler || bSprintProvoked || bFlashlightEnraged))
		{
			if (bSmiler)
			{
				// A Smiler behind a wall neither drains nor kills.
				FCollisionQueryParams Params(FName(TEXT("SmilerProximity")), false, this);
				Params.AddIgnoredActor(Player);
				FHitResult Hit;
				if (GetWorld()->LineTraceSingleByChannel(Hit, Location + FVector(0.0, 0.0, 60.0), Player->GetPawnViewLocation(), ECC_Visibility, Params))
				{
					continue;
				}
			}
			const double Nearness = Falloff(Distance, ProximityMinDistance, ProximityMaxDistance);
			Drain += Nearness * SanityDrainPerSecond;
			if (bSmiler && bFlashlightEnraged)
			{
				// One share was added just above, so only the excess is added here. With rate 2,
				// nearness 0.5 and multiplier 3, that is 1 + 2 = 3, three times the plain drain.
				Drain += (EnragedSanityDrainMultiplier - 1.0) * SanityDrainPerSecond * Nearness;
			}
		}
		if (EntityType == EStalkerEntityType::Partygoer && Distance < InfectionRadius && InfectionSanityDrain > 0.0f)
		{
			// Infection stacks on the nearness drain and fades over its own radius, though both
			// are at full strength within ProximityMinDistance.
			Drain += Falloff(Distance, ProximityMinDistance, InfectionRadius) * InfectionSanityDrain;
		}
		// Gaze drain is flat within range, not scaled by distance. It is tested against a single
		// point 90 above the entity, not the three heights of the local effects.
		if (!bSmiler && GazeSanityDrainPerSecond > 0.0f && Distance < WeepingAngelMaxDistance)
		{
			if (const APlayerController* Controller = Cast<APlayerController>(Player->GetController()))
			{
				FVector View;
				FRotator Rotation;
				Controller->GetPlayerViewPoint(View, Rotation);
				if (DoesViewWatch(View, Rotation, Location + FVector(0.0, 0.0, 90.0), WeepingAngelDotThreshold, Player))
				{
					Drain += GazeSanityDrainPerSecond;
				}
			}
		}
		if (Distance < KillDistance && !bKillInProgress)
		{
			if (!bSanityKillOnly)
			{
				// The flag is raised before the call because FinishKill clears it again when it
				// refuses the kill. While it is set, no other player can be killed by this entity.
				bKillInProgress = true;
				FinishKill(Player);
			}
			else
			{
				Drain += CloseRangeSanityDrain;
				// Sanity is read before this pass hands over its loss, so a player drained to zero
				// by it can die in a later pass at the earliest.
				if (Player->GetSanityPercent() <= 0.0f)
				{
					bKillInProgress = true;
					FinishKill(Player);
				}
			}
		}
		if (Drain > 0.0)
		{
			Player->AddPendingSanityLoss(static_cast<float>(Drain));
		}
	}
}

// Expects bKillInProgress to be set by the caller and makes sure it is cleared: at once when the
// kill is refused, otherwise by the timer.
void AOstrelStalker::FinishKill(APawn* Player)
{
	UWorld* World = GetWorld();
	if (!HasAuthority() || !World || !IsTargetOnEntityLayer(Player))
	{
		bKillInProgress = false;
		return;
	}
	SetState(EStalkerState::Idle);
	const FVector Where = Player->GetActorLocation();
	if (JumpscareSound)
	{
		Multicast_PlaySoundReliable(JumpscareSound, Where, 2.0f);
	}
	else if (StalkerAmbientSound)
	{
		Multicast_PlaySoundReliable(StalkerAmbientSound, Where, 3.0f);
	}
	if (APlayerController* Controller = Cast<APlayerController>(Player->GetController()); Controller && KillCameraShake)
	{
		Controller->ClientStartCameraShake(KillCameraShake, 2.0f, ECameraShakePlaySpace::CameraLocal, FRotator::ZeroRotator);
	}
	ACharacter* Victim = Cast<ACharacter>(Player);
	if (UCharacterMovementComponent* Movement = Victim ? Victim->GetCharacterMovement() : nullptr)
	{
		// Holds the victim in place during the delay; the timer restores walking just before the
		// game mode takes over.
		Movement->DisableMovement();
	}
	// Entity and victim can each be destroyed before the timer fires, so the lambda holds weak
	// pointers and checks both.
	const TWeakObjectPtr<AOstrelStalker> WeakThis(this);
	const TWeakObjectPtr<APawn> WeakVictim(Player);
	// RestartDelay must be above zero. The engine's SetTimer only clears the handle for a rate of
	// zero or less, and bKillInProgress would then stay set.
	World->GetTimerManager().SetTimer(RestartTimerHandle, FTimerDelegate::CreateLambda([WeakThis, WeakVictim] {
		AOstrelStalker* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// A victim gone during the delay leaves nothing to hand over, but the entity may kill again.
		APawn* Victim = WeakVictim.Get();
		if (Victim && Self->IsTargetOnEntityLayer(Victim))
		{
			if (const ACharacter* Character = Cast<ACharacter>(Victim); Character && Character->GetCharacterMovement())
			{
				Character->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
			}
			if (AOstrelGameMode* GameMode = Self->GetWorld() ? Self->GetWorld()->GetAuthGameMode<AOstrelGameMode>() : nullptr)
			{
				GameMode->HandlePlayerDeath(Victim);
			}
		}
		Self->bKillInProgress = false;
	}), RestartDelay, false);
}
