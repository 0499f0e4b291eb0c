// The owning client's side of a level arrival: binding the local pawn, sorting received commits, installing the
// committed pose before the level is built, checking the built level there, acknowledging and finishing on the
// server's confirmation.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/Color.h"
#include "Core/Math/MathUtility.h"
#include "Core/PlatformTime.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <cmath>

namespace
{
// Takes a client's pawn through a placement the server chose, one revision at a time.
// HandleArrivalCommit stores a newer commit as pending and freezes the pawn, PrepareClientArrival
// waits for the replicated world to agree and applies the pose, FinishClientArrivalPreparation
// checks the floor and acknowledges, and HandleArrivalConfirmation gives walking back.
// ClientPreparedRevision and ClientAcknowledgedRevision record how far the pending commit has
// come. While bClientArrivalRejected is set the pending commit goes no further; binding a
// different pawn clears it.
APlayerController* GetLocalPlayerController(const APawn* Pawn)
{
	APlayerController* PC = Pawn ? Pawn->GetController<APlayerController>() : nullptr;
	// The link is tested from both ends, since pawn and controller can disagree for a moment while
	// possession changes.
	return PC && PC->IsLocalController() && PC->GetPawn() == Pawn ? PC : nullptr;
}

void LogUnsupportedCommit(const FOstrelArrivalCommit& Commit)
{
	const FVector& Center = Commit.Center;
	const bool bCenterFinite = !std::isnan(Center.X) && !std::isnan(Center.Y) && !std::isnan(Center.Z);
	// The level id is cut to 128 characters so that an overlong one cannot flood the log.
	UE_LOG(LogTemp, Warning,
		TEXT("Arrival rejected: Generation=%d Level=%s Layer=%d Revision=%u Stance=%u Facing=(%.6g,%.6g,%.6g) CenterFinite=%d IdentityValid=%d"),
		Commit.Identity.Generation, *Commit.Identity.Level.Left(128), Commit.Identity.Layer, Commit.Identity.Revision,
		static_cast<uint32>(Commit.Stance), Commit.Facing.Pitch, Commit.Facing.Yaw, Commit.Facing.Roll, bCenterFinite ? 1 : 0,
		Commit.Identity.IsValid() ? 1 : 0);
}
} // namespace

// Repeated calls with the same pawn only refresh the cached pointers; the records and the deadline
// are reset only when the pawn changes.
bool AOstrelLevelGenerator::BeginClientArrival(APawn* Pawn)
{
	if (HasAuthority() || !GetLocalPlayerController(Pawn))
	{
		return false;
	}
	// A new local pawn starts with fresh records: an old pawn's revisions and rejection do not carry over.
	if (Pawn != ClientArrivalOwner.Get())
	{
		ClientArrivalOwner = Pawn;
		ClientPendingArrival = FOstrelArrivalCommit();
		ClientCompletedArrival = FOstrelArrivalCommit();
		ClientPreparedRevision = 0;
		ClientAcknowledgedRevision = 0;
		bClientArrivalUnconfirmed = false;
		bClientArrivalRejected = false;
		bClientArrivalGeometryPending = true;
		ClientArrivalDeadline = FPlatformTime::Seconds() + OstrelArrival::DeadlineSeconds;
		FreezeArrivalPawn(Pawn);
	}
	CachedPlayerPawn = Pawn;
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
	{
		Player->LevelGenerator = this;
	}
	return true;
}

// False means the pawn cannot be bound here. True means the commit was dealt with, which includes
// dropping or rejecting it.
bool AOstrelLevelGenerator::HandleArrivalCommit(APawn* Pawn, const FOstrelArrivalCommit& Commit)
{
	if (!BeginClientArrival(Pawn))
	{
		return false;
	}
	if (bClientArrivalRejected)
	{
		return true;
	}
	if (!Commit.IsValid())
	{
		LogUnsupportedCommit(Commit);
		RejectPlayerArrival(Pawn, OstrelArrival::UnsupportedCommitText);
		return true;
	}
	// While this machine has no instance id yet the commit is let through; PrepareClientArrival
	// waits for the id and compares it then.
	if (ArrivalInstanceId.IsValid() && ArrivalInstanceId != Commit.Identity.Instance)
	{
		RejectPlayerArrival(Pawn, OstrelArrival::OtherInstanceText);
		return true;
	}
	const uint32 Pending = ClientPendingArrival.Identity.Revision;
	const uint32 Completed = ClientCompletedArrival.Identity.Revision;
	const uint32 Received = Commit.Identity.Revision;
	// With revision 5 pending and 4 completed, a commit numbered 4 is late and dropped, 5 goes on
	// to the repeat checks below, and 6 replaces the pending one.
	if (Received < FMath::Max(Pending, Completed))
	{
		return true;
	}
	// A repeated commit of a finished arrival never moves the pawn again.
	if (Received == Completed && ClientCompletedArrival.Identity.IsValid())
	{
		if (!Commit.IsEquivalent(ClientCompletedArrival))
		{
			RejectPlayerArrival(Pawn, OstrelArrival::ChangedCompletedText);
		}
		return true;
	}
	if (Received != Pending || !ClientPendingArrival.Identity.IsValid())
	{
		ClientPendingArrival = Commit;
		bClientArrivalUnconfirmed = true;
		// Both marks return to zero so that the new commit is prepared and acknowledged from the
		// start, even when an earlier one was halfway through.
		ClientPreparedRevision = 0;
		ClientAcknowledgedRevision = 0;
		bClientArrivalGeometryPending = true;
		ClientArrivalDeadline = FPlatformTime::Seconds() + OstrelArrival::DeadlineSeconds;
		FreezeArrivalPawn(Pawn);
		// Runs after the pending records are in place, so the handler already sees the new commit.
		OnRep_WorldSeed();
		return true;
	}
	if (!Commit.IsEquivalent(ClientPendingArrival))
	{
		RejectPlayerArrival(Pawn, OstrelArrival::ConflictingCommitText);
		return true;
	}
	// The server sent the pending commit again: an acknowledgement it may have missed goes again.
	if (Received == ClientAcknowledgedRevision && bClientArrivalUnconfirmed)
	{
		if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
		{
			Player->ServerAcknowledgeLevelArrival(Commit.Identity);
		}
	}
	return true;
}

// Meant to be asked again while things arrive. Data that is merely late gives false and leaves the
// arrival open; data that is complete but disagrees with the commit rejects it. True lets the
// caller go on building.
bool AOstrelLevelGenerator::PrepareClientArrival(APawn* Pawn, const FPlayerThemeState& State)
{
	if (GetNetMode() != NM_Client && !ClientPendingArrival.IsValid())
	{
		return true;
	}
	if (!Pawn || !Pawn->HasActorBegunPlay() || bClientArrivalRejected)
	{
		return false;
	}
	if (ClientArrivalDeadline <= 0.0)
	{
		// A finished arrival leaves the deadline at zero, so a new wait gets its own time limit
		// here.
		ClientArrivalDeadline = FPlatformTime::Seconds() + OstrelArrival::DeadlineSeconds;
	}
	if (!ClientPendingArrival.IsValid() || !State.Arrival.IsValid())
	{
		return false;
	}
	// The replicated state must have caught up with the commit; a newer one means another commit is on its way.
	const uint32 StateRevision = State.Arrival.Identity.Revision;
	const uint32 PendingRevision = ClientPendingArrival.Identity.Revision;
	if (StateRevision < PendingRevision)
	{
		return false;
	}
	if (StateRevision > PendingRevision)
	{
		FreezeArrivalPawn(Pawn);
		return false;
	}
	UOstrelLevelTheme* Theme = State.CurrentTheme.Get();
	if (!ArrivalInstanceId.IsValid() || !bWorldSeedReady || !Theme)
	{
		return false;
	}
	const FLevelLayerInfo* Layer = LevelLayers.FindByPredicate([&State, Theme](const FLevelLayerInfo& Info) {
		return Info.LayerIndex == State.LayerIndex && Info.Theme.Get() == Theme && Info.bInitialized;
	});
	// The layer must stem from the current world seed; another seed is waited out, not rejected. A
	// WorldSeed of 1000 and a LevelZOffset of -499.6 give 1000 - 500 = 500. The sum is unsigned so
	// that it wraps where a signed one would overflow.
	if (!Layer || Layer->LayerSeed != static_cast<int32>(static_cast<uint32>(WorldSeed) + static_cast<uint32>(FMath::RoundToInt(Theme->LevelZOffset))))
	{
		return false;
	}
	const FOstrelArrivalIdentity& Pending = ClientPendingArrival.Identity;
	// Every input is present and the revisions are equal by now, so a difference can no longer be
	// put down to slow replication.
	if (!State.Arrival.IsEquivalent(ClientPendingArrival) || ArrivalInstanceId != Pending.Instance || WorldSeed != Pending.Seed
		|| Pending.Generation != OstrelArrival::Generation || !OstrelArrival::LevelIdsMatch(Theme->GetStableLevelId(), Pending.Level)
		|| State.LayerIndex != Pending.Layer || State.GridX != ClientPendingArrival.GridX || State.GridY != ClientPendingArrival.GridY)
	{
		RejectPlayerArrival(Pawn, OstrelArrival::WorldMismatchText);
		return false;
	}
	// An acknowledged arrival is never rebuilt while it waits for its confirmation.
	if (PendingRevision == ClientAcknowledgedRevision)
	{
		bClientArrivalGeometryPending = false;
		return false;
	}
	if (PendingRevision == ClientPreparedRevision)
	{
		// The pawn already has this revision's pose, so the caller may continue without it being
		// moved a second time.
		return true;
	}
	// The pose goes in before anything that depends on the pawn's position is built.
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetMovementComponent());
	if (!Movement || !Movement->ApplyArrivalPose(ClientPendingArrival.Stance, ClientPendingArrival.Center, ClientPendingArrival.Facing))
	{
		RejectPlayerArrival(Pawn, OstrelArrival::PrepareFailedText);
		return false;
	}
	// Set only after the pose went in, because FinishClientArrivalPreparation takes this mark as
	// proof of it.
	ClientPreparedRevision = PendingRevision;
	if (APlayerController* PC = Pawn->GetController<APlayerController>())
	{
		// The controller keeps a rotation of its own that the pawn's view can follow, so it is
		// turned to the committed facing as well.
		PC->SetControlRotation(ClientPendingArrival.Facing);
	}
	return true;
}

bool AOstrelLevelGenerator::FinishClientArrivalPreparation(APawn* Pawn)
{
	if (GetNetMode() != NM_Client && !ClientPendingArrival.IsValid())
	{
		return true;
	}
	// A commit that arrives during the build resets ClientPreparedRevision, so a level built for
	// the old pose is not acknowledged for the new one.
	if (!Pawn || bClientArrivalRejected || !ClientPendingArrival.IsValid() || ClientPendingArrival.Identity.Revision != ClientPreparedRevision)
	{
		return false;
	}
	// The server placed the pawn clear of everyone; this machine's copies of other players may not have moved yet.
	if (!TraceCheckpointFloor(Pawn, ClientPendingArrival.Center, ClientPendingArrival.Stance, true))
	{
		RejectPlayerArrival(Pawn, OstrelArrival::CollisionMismatchText);
		return false;
	}
	// This mark lets HandleArrivalCommit repeat the acknowledgement and makes PrepareClientArrival
	// refuse a rebuild.
	ClientAcknowledgedRevision = ClientPendingArrival.Identity.Revision;
	bClientArrivalGeometryPending = false;
	bClientArrivalUnconfirmed = true;
	FreezeArrivalPawn(Pawn);
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
	{
		Player->ServerAcknowledgeLevelArrival(ClientPendingArrival.Identity);
	}
	return true;
}

void AOstrelLevelGenerator::HandleArrivalConfirmation(APawn* Pawn, const FOstrelArrivalIdentity& Identity)
{
	if (HasAuthority() || !Pawn || Pawn != CachedPlayerPawn.Get() || bClientArrivalRejected)
	{
		return;
	}
	// Only the acknowledged revision can be confirmed, and only once: the unconfirmed flag falls
	// below, so a second confirmation ends here.
	if (!Identity.Matches(ClientPendingArrival.Identity) || Identity.Revision != ClientAcknowledgedRevision || !bClientArrivalUnconfirmed)
	{
		return;
	}
	FPlayerThemeState State;
	// Until the replicated state shows the same arrival, the confirmation is ignored rather than
	// treated as an error, and the arrival stays unconfirmed.
	if (!GetPlayerThemeStateByRef(Pawn, State) || !State.Arrival.IsEquivalent(ClientPendingArrival))
	{
		return;
	}
	if (FPlatformTime::Seconds() >= ClientArrivalDeadline)
	{
		RejectPlayerArrival(Pawn, OstrelArrival::TimeoutText);
		return;
	}
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetMovementComponent());
	// The pose is applied again so that the pawn is released exactly where the level was checked.
	if (!Movement || !Movement->ApplyArrivalPose(ClientPendingArrival.Stance, ClientPendingArrival.Center, ClientPendingArrival.Facing))
	{
		RejectPlayerArrival(Pawn, OstrelArrival::FinishFailedText);
		return;
	}
	ClientCompletedArrival = ClientPendingArrival;
	bClientArrivalUnconfirmed = false;
	bClientArrivalGeometryPending = false;
	// The level was checked at this pose before the acknowledgement went out.
	bLocalLevelDirty = false;
	ClientArrivalDeadline = 0.0;
	// Gravity and walking return only after the pose is in and the records are closed; earlier,
	// the pawn could fall or walk away from the committed place.
	Movement->GravityScale = 1.0f;
	Movement->SetMovementMode(MOVE_Walking);
	APlayerController* PC = Pawn->GetController<APlayerController>();
	if (APlayerCameraManager* Camera = PC ? PC->PlayerCameraManager.Get() : nullptr)
	{
		Camera->StopCameraFade();
		// Fades from full black, 1.0, to clear, 0.0, once any fade still running has been stopped.
		Camera->StartCameraFade(1.0f, 0.0f, OstrelArrival::FadeInSeconds, FLinearColor::Black, false, false);
	}
	if (PC && PC->IsLocalController())
	{
		ShowLevelTransitionPopup(State.CurrentTheme.Get());
	}
	UE_LOG(LogTemp, Log, TEXT("Arrival %u of %s confirmed in %s layer %d"), Identity.Revision, *Pawn->GetName(), *Identity.Level, Identity.Layer);
}

// Gives up the arrival but leaves the pending and completed records alone. PrepareClientArrival
// tests the rejected flag before it sets a deadline, so the zero written here is not replaced
// while the flag stands.
void AOstrelLevelGenerator::AbandonClientArrival()
{
	bClientArrivalRejected = true;
	bClientArrivalUnconfirmed = false;
	bClientArrivalGeometryPending = false;
	bLocalLevelDirty = false;
	ClientArrivalDeadline = 0.0;
}
