// The pawn's end of a level arrival: the three messages and the owner's installation of an arrival pose.

#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/ScopedMovementUpdate.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"

#include <cmath>

// Carries a level arrival between the pawn and the level generator, and puts the owning client's
// pawn into a given pose. A commit is stored first and then offered to the generator, so one that
// can't be taken yet waits in a single slot that the next commit overwrites. Acknowledgements are
// passed on only with authority, confirmations only without it. Posing resizes, moves and
// re-stances the capsule as one scoped move, then leaves the pawn with movement disabled.
void AOstrelPlayer::ClientCommitLevelArrival_Implementation(const FOstrelArrivalCommit& Commit)
{
	PendingArrivalCommit = Commit;
	bHasPendingArrivalCommit = true;
	DeliverPendingArrivalCommit();
}

void AOstrelPlayer::ServerAcknowledgeLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity)
{
	AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (HasAuthority() && Generator)
	{
		Generator->HandleArrivalAcknowledgement(this, Identity);
	}
}

void AOstrelPlayer::ClientConfirmLevelArrival_Implementation(const FOstrelArrivalIdentity& Identity)
{
	AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!HasAuthority() && Generator)
	{
		Generator->HandleArrivalConfirmation(this, Identity);
	}
}

void AOstrelPlayer::DeliverPendingArrivalCommit()
{
	// A commit belongs to the local controller's current pawn; one for a replaced pawn is never delivered.
	const APlayerController* PC = GetController<APlayerController>();
	if (!bHasPendingArrivalCommit || HasAuthority() || !PC || !PC->IsLocalController() || PC->GetPawn() != this)
	{
		return;
	}
	AOstrelLevelGenerator* Generator = FindLevelGenerator();
	if (Generator && Generator->HandleArrivalCommit(this, PendingArrivalCommit))
	{
		// The flag clears only once the generator accepts the commit; after a refusal or with no
		// generator it stays set, so a later call can retry.
		bHasPendingArrivalCommit = false;
	}
}

bool UOstrelCharacterMovement::ApplyArrivalPose(uint8 Stance, const FVector& Center, const FRotator& Facing)
{
	AOstrelPlayer* Player = HasValidData() ? GetOstrelOwner() : nullptr;
	UCapsuleComponent* Capsule = Player ? Player->GetCapsuleComponent() : nullptr;
	// Stances run from 0 to 2, with 0 standing. These checks come before any state changes.
	if (!Capsule || Player->HasAuthority() || !Player->IsLocallyControlled() || Stance > 2 || Center.ContainsNaN()
		|| std::isnan(Facing.Pitch) || std::isnan(Facing.Yaw) || std::isnan(Facing.Roll))
	{
		return false;
	}
	Player->CancelMovementActions();
	ResetArrivalFence();
	const double Scale = Capsule->GetComponentTransform().GetMinimumAxisScale();
	if (!std::isfinite(Scale) || Scale <= 0.0)
	{
		return false;
	}
	{
		// Defers the component's move updates to the end of the block, so the intermediate sizes
		// and positions aren't published one by one.
		FScopedMovementUpdate Scope(UpdatedComponent);
		// Must be read before the resize, because the standing branch measures its adjustment from
		// the old height.
		const float OldHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
		const float NewHalfHeight = GetStanceCapsuleHalfHeight(Stance);
		Capsule->SetCapsuleSize(CapsuleRadius, NewHalfHeight, false);
		Player->SetActorLocationAndRotation(Center, Facing, false, nullptr, ETeleportType::TeleportPhysics);
		// Capsule, crouch state, wishes, crouched height and step height of the stance.
		ApplyStance(Stance);
		// Repeated so that this height holds after ApplyStance, which also sets the capsule.
		Capsule->SetCapsuleSize(CapsuleRadius, NewHalfHeight, false);
		// The camera and mesh follow the capsule through the engine's crouch notifications.
		if (Stance == 0)
		{
			const float Adjust = StandingHalfHeight - OldHalfHeight;
			Player->OnEndCrouch(Adjust, static_cast<float>(Adjust * Scale));
		}
		else
		{
			// With a standing half height of 90, a stance of 60 and a scale of 2, Adjust is 30 and
			// the scaled value 60.
			const float Adjust = StandingHalfHeight - NewHalfHeight;
			Player->OnStartCrouch(Adjust, static_cast<float>(Adjust * Scale));
		}
		GravityScale = 0.0f;
		DisableMovement();
		Capsule->UpdateOverlaps();
		Player->UpdateMovementSpeed();
	}
	return true;
}
