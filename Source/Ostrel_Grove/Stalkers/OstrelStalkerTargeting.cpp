// Whom an entity hunts: perception, voices, sprinting players, the layer rule, the three target choosers, the
// periodic refresh and the leash that brings an entity back near a target it lost track of.

#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace
{
// Full isolation at 50 m from the group's centroid; nobody farther than 200 m is considered.
constexpr double IsolationScale = 2.0e-4;
// Proximity falls to zero at 20000 units, and the squared limit below is that same distance, so
// the two constants must be changed together.
constexpr double IsolatedProximityScale = 5.0e-5;
constexpr double IsolatedMaxDistanceSquared = 4.0e8;
} // namespace

// The common test for who may be hunted, used by the target choosers, the senses and the leash. It
// accepts null and answers false, so callers can pass the result of a failed cast or an expired
// weak pointer.
bool AOstrelStalker::IsTargetOnEntityLayer(const APawn* Pawn) const
{
	if (!Pawn || Pawn->IsActorBeingDestroyed())
	{
		return false;
	}
	// A player the game mode holds dead is nobody's target or victim until its new life begins.
	const UWorld* World = GetWorld();
	// GetAuthGameMode returns null on clients, so the dead are filtered out only on the server.
	if (const AOstrelGameMode* GameMode = World ? World->GetAuthGameMode<AOstrelGameMode>() : nullptr; GameMode && GameMode->IsPawnDead(Pawn))
	{
		return false;
	}
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	// Without a generator layers have no meaning, and only an entity whose index is -1 accepts
	// players. With one, -1 means no layer was assigned and everybody is refused.
	if (!Generator)
	{
		return EntityLayerIndex == -1;
	}
	if (EntityLayerIndex == -1)
	{
		return false;
	}
	FPlayerThemeState State;
	// State is read only after the lookup succeeds; a player the generator has no theme state for
	// is no target.
	return Generator->GetPlayerThemeStateByRef(const_cast<APawn*>(Pawn), State) && State.LayerIndex == EntityLayerIndex;
}

// Takes the generator's player list first and walks the player controllers only if that yields
// nobody, which also covers running without a generator. Every pawn returned is non-null and has
// passed the layer test.
TArray<APawn*> AOstrelStalker::LayerPawns() const
{
	TArray<APawn*> Pawns;
	if (const AOstrelLevelGenerator* Generator = LevelGenerator.Get())
	{
		for (const TWeakObjectPtr<APawn>& Weak : Generator->AllPlayerPawns)
		{
			if (APawn* Pawn = Weak.Get(); IsTargetOnEntityLayer(Pawn))
			{
				Pawns.Add(Pawn);
			}
		}
	}
	if (Pawns.IsEmpty())
	{
		if (const UWorld* World = GetWorld())
		{
			for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
			{
				const APlayerController* Controller = It->Get();
				if (APawn* Pawn = Controller ? Controller->GetPawn() : nullptr; IsTargetOnEntityLayer(Pawn))
				{
					Pawns.Add(Pawn);
				}
			}
		}
	}
	return Pawns;
}

// Differs from LayerPawns in its fallback: if the list yields nobody it offers the current target,
// and that one is not tested for its layer. Callers that depend on the layer have to test again,
// as CheckSprintHearing does.
TArray<APawn*> AOstrelStalker::GatherCandidates() const
{
	TArray<APawn*> Candidates;
	if (const AOstrelLevelGenerator* Generator = LevelGenerator.Get())
	{
		for (const TWeakObjectPtr<APawn>& Weak : Generator->AllPlayerPawns)
		{
			if (APawn* Pawn = Weak.Get(); IsTargetOnEntityLayer(Pawn))
			{
				Candidates.Add(Pawn);
			}
		}
	}
	if (Candidates.IsEmpty())
	{
		if (APawn* Target = TargetPlayer.Get())
		{
			Candidates.Add(Target);
		}
	}
	return Candidates;
}

// Compares squared distances, which gives the same order without square roots. On a tie the pawn
// found first stays.
APawn* AOstrelStalker::FindNearestTarget() const
{
	const FVector Location = GetActorLocation();
	APawn* Best = nullptr;
	double BestDistance = 0.0;
	for (APawn* Pawn : LayerPawns())
	{
		const double Distance = FVector::DistSquared(Location, Pawn->GetActorLocation());
		if (!Best || Distance < BestDistance)
		{
			Best = Pawn;
			BestDistance = Distance;
		}
	}
	return Best;
}

// Weighs how near a player is against how far that player has strayed from the group. It may
// return null even with candidates, if all of them are beyond 20000 units.
APawn* AOstrelStalker::FindIsolatedTarget() const
{
	const TArray<APawn*> Candidates = LayerPawns();
	// A lone player is always at the centroid, so isolation would say nothing about them.
	if (Candidates.Num() < 2)
	{
		return FindNearestTarget();
	}
	FVector Centroid = FVector::ZeroVector;
	// Players too far away to be chosen still count toward the centre of the group.
	for (const APawn* Pawn : Candidates)
	{
		Centroid += Pawn->GetActorLocation();
	}
	Centroid /= static_cast<double>(Candidates.Num());
	const FVector Location = GetActorLocation();
	APawn* Best = nullptr;
	double BestScore = -1.0;
	for (APawn* Pawn : Candidates)
	{
		const FVector PawnLocation = Pawn->GetActorLocation();
		const double DistanceSquared = FVector::DistSquared(Location, PawnLocation);
		if (DistanceSquared > IsolatedMaxDistanceSquared)
		{
			continue;
		}
		const double Proximity = 1.0 - FMath::Clamp(FMath::Sqrt(DistanceSquared) * IsolatedProximityScale, 0.0, 1.0);
		const double Isolation = FMath::Clamp(FVector::Dist(Centroid, PawnLocation) * IsolationScale, 0.0, 1.0);
		// Blends from proximity to isolation by the weight. At 10000 units proximity is 0.5; 4000
		// units from the centroid make isolation 0.8; a weight of 0.7 then gives 0.71.
		const double Score = Proximity + (Isolation - Proximity) * IsolatedTargetWeight;
		if (Score > BestScore)
		{
			Best = Pawn;
			BestScore = Score;
		}
	}
	return Best;
}

// Considers only players in range with a clear line to their view point, and prefers near or
// frightened ones according to FrightenedTargetWeight. Returns null if nobody qualifies.
APawn* AOstrelStalker::FindSmilerTarget() const
{
	// The watching distance doubles as awareness range, but is held between 1000 and 4000 units.
	// The lower bound also keeps the division by Range valid.
	const double Range = FMath::Clamp(static_cast<double>(WeepingAngelMaxDistance), 1000.0, 4000.0);
	const UWorld* World = GetWorld();
	const FVector Location = GetActorLocation();
	const auto Score = [&](APawn* Pawn, APawn*& Best, double& BestScore) {
		const double Distance = FVector::Dist(Location, Pawn->GetActorLocation());
		if (Distance * Distance > Range * Range || !World)
		{
			return;
		}
		FCollisionQueryParams Params(FName(TEXT("SmilerAwareness")), false, this);
		// The pawn's own body must not count as an obstacle in front of it.
		Params.AddIgnoredActor(Pawn);
		FHitResult Hit;
		if (World->LineTraceSingleByChannel(Hit, Location + FVector(0.0, 0.0, 60.0), Pawn->GetPawnViewLocation(), ECC_Visibility, Params))
		{
			return;
		}
		const double Proximity = 1.0 - FMath::Clamp(Distance / Range, 0.0, 1.0);
		const AOstrelPlayer* Player = Cast<AOstrelPlayer>(Pawn);
		const double Fear = Player ? 1.0 - Player->GetSanityPercent() : 0.0;
		// At 1000 of 4000 units proximity is 0.75; a sanity of 0.8 makes fear 0.2; a weight of 0.5
		// gives 0.475. Pawns that are not an AOstrelPlayer count as fearless.
		const double Value = Proximity + (Fear - Proximity) * FrightenedTargetWeight;
		if (Value > BestScore)
		{
			Best = Pawn;
			BestScore = Value;
		}
	};
	APawn* Best = nullptr;
	double BestScore = -1.0;
	if (const AOstrelLevelGenerator* Generator = LevelGenerator.Get())
	{
		for (const TWeakObjectPtr<APawn>& Weak : Generator->AllPlayerPawns)
		{
			if (APawn* Pawn = Weak.Get(); IsTargetOnEntityLayer(Pawn))
			{
				Score(Pawn, Best, BestScore);
			}
		}
	}
	// The controllers are tried whenever nobody from the list scored, even if the list held
	// players who were out of range or hidden.
	if (!Best && World)
	{
		for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
		{
			const APlayerController* Controller = It->Get();
			if (APawn* Pawn = Controller ? Controller->GetPawn() : nullptr; IsTargetOnEntityLayer(Pawn))
			{
				Score(Pawn, Best, BestScore);
			}
		}
	}
	return Best;
}

void AOstrelStalker::OnPerceptionUpdated(AActor* Actor, FAIStimulus Stimulus)
{
	// A client's copy senses with the class's own radii; only the server's senses may change what the entity does.
	if (!HasAuthority())
	{
		return;
	}
	APawn* Pawn = Cast<APawn>(Actor);
	const APlayerState* State = Pawn ? Pawn->GetPlayerState() : nullptr;
	// Bots and pawns without a player state are ignored, and so are reports that a stimulus was
	// lost. Losing sight is left to UpdateChasing, which tests the line itself.
	if (!IsTargetOnEntityLayer(Pawn) || !State || State->IsABot() || !Stimulus.WasSuccessfullySensed())
	{
		return;
	}
	if (Stimulus.Type.Get() == UAISense_Sight::StaticClass())
	{
		TargetPlayer = Pawn;
		LastKnownTargetLocation = Pawn->GetActorLocation();
	}
	else if (Stimulus.Type.Get() == UAISense_Hearing::StaticClass())
	{
		TargetPlayer = Pawn;
		// A noise gives away where it was made, so that place is remembered and not the pawn's
		// present position.
		LastKnownTargetLocation = Stimulus.StimulusLocation;
	}
	else
	{
		return;
	}
	// For a Smiler this does not last without a provocation, rage or dispute: UpdateChasing sends
	// it back to Roaming, though the new target stays set.
	SetState(EStalkerState::Chasing);
}

void AOstrelStalker::OnVoiceDetected(AActor* Speaker, float AttractionLevel)
{
	APawn* Pawn = Cast<APawn>(Speaker);
	if (!IsTargetOnEntityLayer(Pawn))
	{
		return;
	}
	VoiceAttraction = FMath::Min(VoiceAttraction + AttractionLevel, 3.0f);
	LastVoiceSpeaker = Pawn;
	UE_LOG(LogTemp, Verbose, TEXT("Stalker %s: Heard voice from %s (attraction now: %.2f)"), *GetName(), *Pawn->GetName(), VoiceAttraction);
	if (EntityType == EStalkerEntityType::Smiler)
	{
		// Within hearing range a voice provokes a Smiler as a sprint does and for the same time,
		// whatever state it is in.
		if (VoiceAttraction > 1.0f && FVector::Dist(GetActorLocation(), Pawn->GetActorLocation()) <= SprintHearingRadius)
		{
			bSprintProvoked = true;
			SprintProvokeTimeRemaining = SprintProvokeDuration;
			TargetPlayer = Pawn;
			SetState(EStalkerState::Chasing);
		}
		return;
	}
	if (EntityType == EStalkerEntityType::Partygoer && bSoundHunting)
	{
		// Adds half the level again, so a sound-hunting Partygoer gains one and a half times as
		// much: a single call of 0.7 gives 1.05 and already passes the limit.
		VoiceAttraction = FMath::Min(VoiceAttraction + 0.5f * AttractionLevel, 3.0f);
	}
	// Other entities follow a voice only while roaming, so a speaker cannot draw them away from a
	// chase or search in progress.
	if (VoiceAttraction > 1.0f && CurrentState == EStalkerState::Roaming && Pawn != TargetPlayer.Get())
	{
		TargetPlayer = Pawn;
		SetState(EStalkerState::Chasing);
		UE_LOG(LogTemp, Verbose, TEXT("Stalker %s: Voice attracted me to %s."), *GetName(), *Pawn->GetName());
	}
}

// Reacts to the first sprinting player in range, in list order, not to the nearest one.
void AOstrelStalker::CheckSprintHearing()
{
	const FVector Location = GetActorLocation();
	for (APawn* Candidate : GatherCandidates())
	{
		AOstrelPlayer* Player = Cast<AOstrelPlayer>(Candidate);
		// If the cast failed, Player is null and the layer test rejects it before bIsSprinting is
		// read.
		if (!IsTargetOnEntityLayer(Player) || !Player->bIsSprinting || FVector::Dist(Location, Player->GetActorLocation()) > SprintHearingRadius)
		{
			continue;
		}
		if (EntityType == EStalkerEntityType::Smiler)
		{
			// The provocation has to accompany the change to Chasing, because UpdateChasing would
			// otherwise send the Smiler straight back to roaming. Hearing the sprint again refills
			// the timer.
			bSprintProvoked = true;
			SprintProvokeTimeRemaining = SprintProvokeDuration;
		}
		TargetPlayer = Player;
		if (CurrentState != EStalkerState::Chasing)
		{
			LastKnownTargetLocation = Player->GetActorLocation();
			Destination = LastKnownTargetLocation;
			bHasDestination = true;
			SetState(EStalkerState::Chasing);
		}
		return;
	}
}

// Prefers the room size of the layer's theme and falls back to the entity's own when there is no
// generator or theme.
float AOstrelStalker::GetLayerRoomSize() const
{
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	const UOstrelLevelTheme* Theme = Generator ? Generator->GetLayerTheme(EntityLayerIndex) : nullptr;
	return Theme ? Theme->RoomSize : GetEntityRoomSize();
}

// Leaves the entity where it is when the target is missing, dead or on another layer, so the leash
// never pulls it toward someone it may not hunt.
void AOstrelStalker::EnforceTargetLeash()
{
	const APawn* Target = TargetPlayer.Get();
	const AOstrelLevelGenerator* Generator = LevelGenerator.Get();
	if (!Generator || !IsTargetOnEntityLayer(Target))
	{
		return;
	}
	// With 3 rooms allowed, a render radius of 2 and rooms of 1000 units, the leash is 5000 units
	// long.
	const double Leash = static_cast<double>(MaxDistanceRooms + Generator->RenderRadius) * GetLayerRoomSize();
	if (FVector::Dist(GetActorLocation(), Target->GetActorLocation()) > Leash)
	{
		TeleportToNearPlayer();
	}
}

// Chooses at once when there is no target, otherwise only when the interval for this entity type
// has passed, which keeps it from switching between similar players every tick.
void AOstrelStalker::RefreshTarget(float DeltaSeconds)
{
	const auto Choose = [this]() -> APawn* {
		switch (EntityType)
		{
		case EStalkerEntityType::Smiler:
			return FindSmilerTarget();
		case EStalkerEntityType::Partygoer:
			return FindIsolatedTarget();
		default:
			return FindNearestTarget();
		}
	};
	if (!TargetPlayer.IsValid())
	{
		TargetPlayer = Choose();
		return;
	}
	bool bDue = false;
	switch (EntityType)
	{
	case EStalkerEntityType::Smiler:
		SmilerTargetEvalTimer += DeltaSeconds;
		bDue = SmilerTargetEvalTimer >= FrightenedTargetEvalInterval;
		SmilerTargetEvalTimer = bDue ? 0.0f : SmilerTargetEvalTimer;
		break;
	case EStalkerEntityType::Partygoer:
		PartygoerTargetEvalTimer += DeltaSeconds;
		bDue = PartygoerTargetEvalTimer >= PartygoerTargetEvalInterval;
		PartygoerTargetEvalTimer = bDue ? 0.0f : PartygoerTargetEvalTimer;
		break;
	default:
		TargetEvalTimer += DeltaSeconds;
		bDue = TargetEvalTimer > 1.0f;
		TargetEvalTimer = bDue ? 0.0f : TargetEvalTimer;
		break;
	}
	if (bDue)
	{
		// If the chooser finds nobody, the present target is kept; giving it up is left to the
		// state steps.
		if (APawn* Found = Choose())
		{
			TargetPlayer = Found;
		}
	}
}

// Extends the target's smoothed velocity over the lead time on the ground plane and keeps its
// height, so a jump does not shift the point up or down. From X 1000 at a speed of 300, 2 seconds
// lead to X 1600. Without a target the last known place is returned.
FVector AOstrelStalker::GetPredictedTargetLocation(float LeadSeconds) const
{
	const APawn* Target = TargetPlayer.Get();
	if (!Target)
	{
		return LastKnownTargetLocation;
	}
	const FVector Location = Target->GetActorLocation();
	return FVector(Location.X + LeadSeconds * SmoothedTargetVelocity.X, Location.Y + LeadSeconds * SmoothedTargetVelocity.Y, Location.Z);
}
