// The server's side of a level arrival (commit, acknowledgement, confirmation, deadlines), the fence and the
// blocking test both sides share, and the one way an arrival fails.

#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include "Core/Logging.h"
#include "Core/Math/Rotator.h"
#include "Core/PlatformTime.h"
#include "Core/Text.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include <limits>

// Puts a pawn on hold for an arrival: HandleArrivalAcknowledgement later undoes the gravity and
// movement mode changes, while a rejected pawn is left in this state. A pawn that is null or not a
// character passes through untouched, because both casts give null and their blocks are skipped.
void AOstrelLevelGenerator::FreezeArrivalPawn(APawn* Pawn)
{
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
	{
		Player->CancelMovementActions();
	}
	ACharacter* Character = Cast<ACharacter>(Pawn);
	if (UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr)
	{
		Movement->StopMovementImmediately();
		// Gravity goes to zero as well as the movement mode being disabled, so the release must
		// restore both.
		Movement->GravityScale = 0.0f;
		Movement->DisableMovement();
	}
}

// Fetches the life number that ties an arrival to one life of a player. Only a dedicated server
// has lives to compare; in other net modes the answer is 0 with success, so callers need no
// special case. On a dedicated server it fails without a game mode or when the game mode knows no
// life for the controller.
bool AOstrelLevelGenerator::GetArrivalLife(const APawn* Pawn, int64& OutLife) const
{
	if (GetNetMode() != NM_DedicatedServer)
	{
		OutLife = 0;
		return true;
	}
	const UWorld* World = GetWorld();
	const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr;
	APlayerController* PC = Pawn ? Pawn->GetController<APlayerController>() : nullptr;
	return GameMode && GameMode->GetPlayerLifeId(PC, OutLife);
}

// Tells whether an arrival still holds this pawn. The server reads its pending record, a client
// its own three flags.
bool AOstrelLevelGenerator::IsPlayerArrivalBlocking(const APawn* Pawn) const
{
	if (!Pawn)
	{
		return false;
	}
	if (HasAuthority())
	{
		// The const_cast serves only to build the map key; the pawn itself is not changed.
		const FOstrelPendingArrival* Record = PendingArrivals.Find(TWeakObjectPtr<APawn>(const_cast<APawn*>(Pawn)));
		// A completed arrival keeps its record with both flags false, so finding a record alone
		// does not mean blocking.
		return Record && (Record->bAwaitingAcknowledgement || Record->bRejected);
	}
	// A client tracks an arrival for its own cached pawn only, so any other pawn counts as not
	// blocked here.
	if (Pawn != CachedPlayerPawn.Get())
	{
		return false;
	}
	return bClientArrivalGeometryPending || bClientArrivalUnconfirmed || bClientArrivalRejected;
}

// Commits the pawn's current placement as a new arrival. Every check comes before the first write,
// so a refusal leaves the previous commit and its pending record as they were. For a remote player
// the pawn then stays frozen until the acknowledgement or the deadline.
bool AOstrelLevelGenerator::BeginPlayerArrival(APawn* Pawn)
{
	if (!HasAuthority() || !Pawn || !bWorldSeedReady)
	{
		return false;
	}
	APlayerController* PC = Pawn->GetController<APlayerController>();
	FPlayerThemeState* State = GetPlayerThemeState(Pawn);
	UOstrelLevelTheme* Theme = State ? State->CurrentTheme.Get() : nullptr;
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetMovementComponent());
	// A pawn nobody controls has no one to arrive for.
	if (!PC)
	{
		return GetNetMode() == NM_Standalone;
	}
	// The stance is the one the capsule shows, not the one the player wishes for.
	uint8 Stance = 0;
	if (!State || !Theme || !Movement || !Movement->GetStanceFromCapsule(Stance))
	{
		return false;
	}
	int64 Life = 0;
	if (!GetArrivalLife(Pawn, Life))
	{
		return false;
	}
	// The level id must name this very theme again when the player comes back.
	if (GetNetMode() == NM_DedicatedServer)
	{
		UOstrelGameInstance* GameInstance = GetGameInstance<UOstrelGameInstance>();
		const UOstrelLevelRegistry* Registry = GameInstance ? GameInstance->GetLevelRegistry() : nullptr;
		// The lookup has to give back the same theme object, not just any theme: two themes
		// sharing one id would otherwise let a returning player land in the wrong level.
		if (!Registry || Registry->FindThemeByStableId(Theme->GetStableLevelId()) != Theme)
		{
			return false;
		}
	}
	EnsureArrivalInstanceId();
	// At the highest uint32 value the next revision would wrap to 0 and could be mistaken for an
	// older arrival, so the commit is refused instead.
	if (State->Arrival.Identity.Revision == std::numeric_limits<uint32>::max())
	{
		return false;
	}
	FOstrelArrivalCommit Commit;
	Commit.Identity.Instance = ArrivalInstanceId;
	Commit.Identity.Seed = WorldSeed;
	Commit.Identity.Generation = OstrelArrival::Generation;
	Commit.Identity.Level = Theme->GetStableLevelId();
	Commit.Identity.Layer = State->LayerIndex;
	// The new revision makes acknowledgements of the previous arrival fail the identity match.
	Commit.Identity.Revision = State->Arrival.Identity.Revision + 1;
	Commit.Identity.Life = Life;
	Commit.Center = Pawn->GetRootComponent() ? Pawn->GetActorLocation() : FVector::ZeroVector;
	// Only the yaw is kept, brought into the half-turn range on either side of zero: a control yaw
	// of 270 is stored as -90, and pitch and roll are dropped.
	Commit.Facing = FRotator(0.0, FRotator::NormalizeAxis(PC->GetControlRotation().Yaw), 0.0);
	Commit.GridX = State->GridX;
	Commit.GridY = State->GridY;
	Commit.Stance = Stance;
	if (!Commit.IsValid())
	{
		return false;
	}
	// The commit is stored twice, in the player's state and in the pending record.
	// HandleArrivalAcknowledgement compares the two, so a state that changed in the meantime is
	// noticed.
	State->Arrival = Commit;
	FOstrelPendingArrival& Record = PendingArrivals.FindOrAdd(TWeakObjectPtr<APawn>(Pawn));
	Record.Commit = Commit;
	// FindOrAdd may return the record of an earlier arrival, so every field is set again,
	// including a rejection left from before.
	Record.bRejected = false;
	// Standalone play and a host's own pawn have no remote client to wait for; their record is
	// complete at once and the pawn is not frozen.
	Record.bAwaitingAcknowledgement = GetNetMode() != NM_Standalone && !PC->IsLocalController();
	Record.Deadline = FPlatformTime::Seconds() + OstrelArrival::DeadlineSeconds;
	// Nothing predicted or accepted under the previous placement counts any more.
	Movement->ResetArrivalFence();
	AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
	if (Player)
	{
		Player->LevelGenerator = this;
	}
	// Pushes the new state out without waiting for the next regular update.
	ForceNetUpdate();
	if (Record.bAwaitingAcknowledgement)
	{
		// Frozen before the client is told, so the pawn cannot leave the committed place while the
		// answer is under way.
		FreezeArrivalPawn(Pawn);
		if (Player)
		{
			Player->ClientCommitLevelArrival(Commit);
		}
	}
	UE_LOG(LogTemp, Verbose, TEXT("Arrival %u of %s committed in %s layer %d cell %d,%d stance %u"), Commit.Identity.Revision, *Pawn->GetName(),
		*Commit.Identity.Level, Commit.Identity.Layer, Commit.GridX, Commit.GridY, static_cast<uint32>(Commit.Stance));
	return true;
}

// Finishes an arrival once the client reports that it is ready. A message that does not match the
// current record is ignored, but one that matches while the player, level or life has changed
// rejects the arrival.
void AOstrelLevelGenerator::HandleArrivalAcknowledgement(APawn* Pawn, const FOstrelArrivalIdentity& Identity)
{
	// Messages that are stale, repeated after a rejection or for another arrival are dropped without a word.
	FOstrelPendingArrival* Record = HasAuthority() && Pawn ? PendingArrivals.Find(TWeakObjectPtr<APawn>(Pawn)) : nullptr;
	if (!Record || Record->bRejected || !Identity.IsValid() || !Identity.Matches(Record->Commit.Identity))
	{
		return;
	}
	// The acknowledgement must still fit the player, the level and the life it was committed for.
	APlayerController* PC = Pawn->GetController<APlayerController>();
	FPlayerThemeState State;
	int64 Life = 0;
	// The life is checked on a dedicated server only, since GetArrivalLife reports a constant 0
	// elsewhere.
	const bool bLifeFits = GetNetMode() != NM_DedicatedServer || (GetArrivalLife(Pawn, Life) && Life == Identity.Life);
	if (!PC || PC->GetPawn() != Pawn || !GetPlayerThemeStateByRef(Pawn, State) || !State.Arrival.IsEquivalent(Record->Commit)
		|| ArrivalInstanceId != Identity.Instance || WorldSeed != Identity.Seed || !bLifeFits)
	{
		RejectPlayerArrival(Pawn, OstrelArrival::AccountOrLevelChangedText);
		return;
	}
	if (Record->bAwaitingAcknowledgement)
	{
		// An answer exactly at the deadline is already late, the same boundary
		// ExpirePendingArrivals uses, so the result does not depend on which of the two runs
		// first.
		if (Record->Deadline <= FPlatformTime::Seconds())
		{
			RejectPlayerArrival(Pawn, OstrelArrival::TimeoutText);
			return;
		}
		UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetMovementComponent());
		uint8 Stance = 0;
		// The stance is read from the capsule again, as at the commit; a pawn that changed height
		// while held no longer matches what the client was told.
		if (!Movement || !Movement->GetStanceFromCapsule(Stance) || Stance != Record->Commit.Stance)
		{
			RejectPlayerArrival(Pawn, OstrelArrival::PlayerChangedText);
			return;
		}
		// Released: the pawn walks in the stance it arrived in.
		Record->bAwaitingAcknowledgement = false;
		// Undoes the freeze. Gravity has to be back before walking resumes.
		Movement->GravityScale = 1.0f;
		// Stance 0 sets neither wish, 1 sets crouch only, and 2 sets both crouch and prone.
		Movement->bWantsToCrouch = Record->Commit.Stance != 0;
		Movement->bWantsToProne = Record->Commit.Stance == 2;
		Movement->SetMovementMode(MOVE_Walking);
		Pawn->ForceNetUpdate();
	}
	// A repeated acknowledgement of a completed arrival is confirmed again.
	if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn))
	{
		Player->ClientConfirmLevelArrival(Identity);
	}
}

// Enforces the deadlines on whichever side it runs: the server goes through all pending records, a
// client looks at its own arrival only.
void AOstrelLevelGenerator::ExpirePendingArrivals()
{
	const double Now = FPlatformTime::Seconds();
	if (HasAuthority())
	{
		// Keys are gathered first and handled after the loop, because removing entries while the
		// map is being walked would upset the iteration.
		TArray<TWeakObjectPtr<APawn>> Gone;
		TArray<TWeakObjectPtr<APawn>> Expired;
		for (const TPair<TWeakObjectPtr<APawn>, FOstrelPendingArrival>& Pair : PendingArrivals)
		{
			const FOstrelPendingArrival& Record = Pair.Value;
			// Destroyed pawns are sorted out before the deadline is looked at, since there is
			// nobody left to reject.
			if (!Pair.Key.IsValid())
			{
				Gone.Add(Pair.Key);
			}
			else if (Record.bAwaitingAcknowledgement && !Record.bRejected && Now >= Record.Deadline)
			{
				Expired.Add(Pair.Key);
			}
		}
		for (const TWeakObjectPtr<APawn>& Pawn : Gone)
		{
			PendingArrivals.Remove(Pawn);
		}
		for (const TWeakObjectPtr<APawn>& Pawn : Expired)
		{
			if (APawn* Live = Pawn.Get())
			{
				RejectPlayerArrival(Live, OstrelArrival::TimeoutText);
			}
		}
		return;
	}
	// A deadline of zero or less means that none is running. The arrival must also still be
	// waiting for geometry or for confirmation, so a finished one cannot time out.
	if (!bClientArrivalRejected && ClientArrivalDeadline > 0.0 && (bClientArrivalGeometryPending || bClientArrivalUnconfirmed)
		&& Now >= ClientArrivalDeadline)
	{
		if (AOstrelPlayer* Player = Cast<AOstrelPlayer>(CachedPlayerPawn.Get()))
		{
			RejectPlayerArrival(Player, OstrelArrival::TimeoutText);
		}
	}
}

// Ends an arrival for good: marks it, freezes the pawn and sends its player to the main menu with
// the message. Without a pending record on the server, or for a pawn other than the cached one on
// a client, it does nothing.
void AOstrelLevelGenerator::RejectPlayerArrival(APawn* Pawn, const FString& Message)
{
	if (!Pawn)
	{
		return;
	}
	// A second rejection of the same arrival says nothing more.
	if (HasAuthority())
	{
		FOstrelPendingArrival* Record = PendingArrivals.Find(TWeakObjectPtr<APawn>(Pawn));
		if (!Record || Record->bRejected)
		{
			return;
		}
		// The waiting flag is set again because a rejection can also hit an arrival that was
		// already released, as when a repeated acknowledgement no longer fits.
		Record->bAwaitingAcknowledgement = true;
		Record->bRejected = true;
	}
	else
	{
		if (Pawn != CachedPlayerPawn.Get() || bClientArrivalRejected)
		{
			return;
		}
		bClientArrivalRejected = true;
		// The waiting flags give way to the rejected flag, which alone keeps
		// IsPlayerArrivalBlocking true from here on.
		bClientArrivalUnconfirmed = false;
		bClientArrivalGeometryPending = false;
	}
	FreezeArrivalPawn(Pawn);
	UE_LOG(LogTemp, Warning, TEXT("Arrival of %s rejected: %s"), *Pawn->GetName(), *Message);
	if (APlayerController* PC = Pawn->GetController<APlayerController>())
	{
		PC->ClientReturnToMainMenuWithTextReason(FText::FromString(Message));
	}
}

// Gives the instance and revision that identify the pawn's current placement. It succeeds only
// while the arrival, world, level, layer and, on a dedicated server, the life all still agree; on
// failure the outputs are not written.
bool AOstrelLevelGenerator::GetPlayerArrivalFence(const APawn* Pawn, FGuid& OutInstance, uint32& OutRevision) const
{
	const FPlayerThemeState* State = Pawn ? FindPlayerThemeState(Pawn) : nullptr;
	if (!State || !State->Arrival.IsValid())
	{
		return false;
	}
	// The server's commit is its own reference; a client's is the arrival it completed.
	const FOstrelArrivalCommit& Reference = HasAuthority() ? State->Arrival : ClientCompletedArrival;
	const FOstrelArrivalIdentity& Identity = Reference.Identity;
	// On a client this fails between a new commit reaching the state and the client completing it,
	// because the completed arrival still carries the older identity.
	if (!Identity.IsValid() || !Identity.Matches(State->Arrival.Identity) || Identity.Instance != ArrivalInstanceId || Identity.Seed != WorldSeed
		|| Identity.Generation != OstrelArrival::Generation)
	{
		return false;
	}
	const UOstrelLevelTheme* Theme = State->CurrentTheme.Get();
	if (!Theme || !OstrelArrival::LevelIdsMatch(Theme->GetStableLevelId(), Identity.Level)
		|| State->LayerIndex != Identity.Layer)
	{
		return false;
	}
	if (GetNetMode() == NM_DedicatedServer)
	{
		int64 Life = 0;
		if (!GetArrivalLife(Pawn, Life) || Life != Identity.Life)
		{
			return false;
		}
	}
	OutInstance = Identity.Instance;
	OutRevision = Identity.Revision;
	return true;
}
