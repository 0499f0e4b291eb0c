/*
 * Turns sight and noise into stimuli about actors. Sight is polled: each tick UpdateSight compares
 * the pawns visible now with SeenActors and reports the differences. Hearing is pushed:
 * ReportNoiseEvent walks a static registry, which components join in OnRegister and leave in
 * OnUnregister, and calls HandleNoise on those in the same world. Both senses end in
 * RegisterStimulus, which writes KnownActors and then fires the delegate. Losing sight of an actor
 * removes it from SeenActors but not from KnownActors, where it stays until forgotten.
 */
#include "Engine/AI/AIPerceptionComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"

namespace
{
// One list serves all worlds, which is why ReportNoiseEvent compares worlds. Its entries are weak,
// so being listed does not keep a component alive.
TArray<TWeakObjectPtr<UAIPerceptionComponent>>& Registry()
{
	static TArray<TWeakObjectPtr<UAIPerceptionComponent>> Components;
	return Components;
}

// The perceiver looks from its pawn's eyes along its facing (a controller sees through its pawn).
void GetPerceiverView(const AActor& Owner, FVector& OutLocation, FRotator& OutRotation)
{
	const AController* Controller = Cast<AController>(&Owner);
	const AActor* Viewer = Controller && Controller->GetPawn() ? static_cast<const AActor*>(Controller->GetPawn()) : &Owner;
	Viewer->GetActorEyesViewPoint(OutLocation, OutRotation);
	// Only the eye location is kept from the call above; the view cone follows the viewer's actor
	// rotation.
	OutRotation = Viewer->GetActorRotation();
}
} // namespace

void UAISense_Hearing::ReportNoiseEvent(UWorld* World, const FVector& NoiseLocation, float Loudness, AActor* Instigator, float MaxRange)
{
	if (!World)
	{
		return;
	}
	// Copied: a listener may spawn or destroy perceivers while it handles the noise.
	const TArray<TWeakObjectPtr<UAIPerceptionComponent>> Listeners = UAIPerceptionComponent::GetRegisteredComponents();
	for (const TWeakObjectPtr<UAIPerceptionComponent>& Weak : Listeners)
	{
		UAIPerceptionComponent* Listener = Weak.Get();
		if (Listener && Listener->GetWorld() == World)
		{
			Listener->HandleNoise(NoiseLocation, Loudness, Instigator, MaxRange);
		}
	}
}

UAIPerceptionComponent::UAIPerceptionComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
}

const TArray<TWeakObjectPtr<UAIPerceptionComponent>>& UAIPerceptionComponent::GetRegisteredComponents()
{
	return Registry();
}

void UAIPerceptionComponent::OnRegister()
{
	Super::OnRegister();
	Registry().RemoveAll([](const TWeakObjectPtr<UAIPerceptionComponent>& Entry) { return !Entry.IsValid(); });
	// AddUnique keeps a component that registers again from hearing each noise twice.
	Registry().AddUnique(this);
}

void UAIPerceptionComponent::OnUnregister()
{
	Registry().RemoveAll([this](const TWeakObjectPtr<UAIPerceptionComponent>& Entry) { return !Entry.IsValid() || Entry.Get() == this; });
	Super::OnUnregister();
}

void UAIPerceptionComponent::ConfigureSense(UAISenseConfig& Config)
{
	const TSubclassOf<UAISense> Sense = Config.GetSenseImplementation();
	for (TObjectPtr<UAISenseConfig>& Existing : SensesConfig)
	{
		// Senses match by exact class, so a configuration for a derived sense is added beside its
		// parent's and does not replace it.
		if (Existing && Existing->GetSenseImplementation().Get() == Sense.Get())
		{
			Existing = &Config;
			return;
		}
	}
	SensesConfig.Add(&Config);
}

UAISenseConfig* UAIPerceptionComponent::GetSenseConfig(TSubclassOf<UAISense> Sense) const
{
	for (const TObjectPtr<UAISenseConfig>& Config : SensesConfig)
	{
		if (Config && Config->GetSenseImplementation().Get() == Sense.Get())
		{
			return Config;
		}
	}
	return nullptr;
}

void UAIPerceptionComponent::RequestStimuliListenerUpdate()
{
	UpdateSight();
}

void UAIPerceptionComponent::GetCurrentlyPerceivedActors(TSubclassOf<UAISense> Sense, TArray<AActor*>& OutActors) const
{
	// Emptied before the sense is checked, so asking for a sense other than sight gives an empty
	// array, not the caller's old contents.
	OutActors.Reset();
	if (Sense.Get() != UAISense_Sight::StaticClass())
	{
		return;
	}
	for (const FSeenActor& Seen : SeenActors)
	{
		if (AActor* Actor = Seen.Actor.Get())
		{
			OutActors.Add(Actor);
		}
	}
}

void UAIPerceptionComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UpdateSight();
}

bool UAIPerceptionComponent::PassesAffiliation(const UAISenseConfig& Config) const
{
	// Only the neutral flag decides, for sight and hearing alike; the target itself is not
	// consulted.
	return Config.DetectionByAffiliation.bDetectNeutrals;
}

// Seen is null for a pawn not in sight as of the last update. The tests run from cheap to costly,
// with the line trace last.
bool UAIPerceptionComponent::CanSee(const UAISenseConfig_Sight& Sight, const APawn& Target, const FSeenActor* Seen) const
{
	const AActor* Owner = GetOwner();
	FVector Eye;
	FRotator Facing;
	GetPerceiverView(*Owner, Eye, Facing);
	const FVector TargetLocation = Target.GetActorLocation();
	// Two radii keep a pawn at the edge from flickering. With a sight radius of 1000 and a
	// lose-sight radius of 1200, a pawn at 1100 is not gained, but one already seen is kept.
	const double Radius = Seen ? Sight.LoseSightRadius : Sight.SightRadius;
	if (FVector::DistSquared(Eye, TargetLocation) > Radius * Radius)
	{
		return false;
	}
	// Success here skips both the view cone and the line trace. UpdateSight refreshes
	// LastSeenLocation whenever it keeps the pawn, so the range is measured from the pawn's place
	// at the previous update.
	if (Seen && Sight.AutoSuccessRangeFromLastSeenLocation > 0.0f &&
		FVector::Dist(Seen->LastSeenLocation, TargetLocation) <= Sight.AutoSuccessRangeFromLastSeenLocation)
	{
		return true;
	}
	const FVector ToTarget = (TargetLocation - Eye).GetSafeNormal();
	// The angle is measured from the facing to one side: 60 degrees gives a cosine of 0.5 and a
	// cone 120 degrees wide. A target exactly at the eye has no direction and passes.
	const double MinCosine = FMath::Cos(static_cast<double>(Sight.PeripheralVisionAngleDegrees) * UE_DOUBLE_PI / 180.0);
	if (!ToTarget.IsZero() && FVector::DotProduct(Facing.Vector(), ToTarget) < MinCosine)
	{
		return false;
	}
	// Any hit counts as an obstruction, so the perceiver, its pawn and the target must all be
	// ignored; otherwise the trace could be blocked by its own end points.
	FCollisionQueryParams Params(FName(TEXT("AIPerceptionSight")), false, Owner);
	Params.AddIgnoredActor(&Target);
	if (const AController* Controller = Cast<AController>(Owner); Controller && Controller->GetPawn())
	{
		Params.AddIgnoredActor(Controller->GetPawn());
	}
	FHitResult Hit;
	return !GetWorld()->LineTraceSingleByChannel(Hit, Eye, TargetLocation, ECC_Visibility, Params);
}

void UAIPerceptionComponent::UpdateSight()
{
	UWorld* World = GetWorld();
	const AActor* Owner = GetOwner();
	const UAISenseConfig_Sight* Sight = Cast<UAISenseConfig_Sight>(GetSenseConfig(UAISense_Sight::StaticClass()));
	if (!World || !Owner)
	{
		return;
	}
	const AController* OwnController = Cast<AController>(Owner);
	const AActor* OwnPawn = OwnController ? OwnController->GetPawn() : Owner;
	TArray<APawn*> Targets;
	// Without a sight configuration Targets stays empty, so everything seen is reported lost. It
	// also protects the uses of *Sight below, which are reached only for a pawn in Targets.
	if (Sight && PassesAffiliation(*Sight))
	{
		for (FConstControllerIterator It = World->GetControllerIterator(); It; ++It)
		{
			const AController* Controller = It->Get();
			APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
			if (Pawn && Pawn != OwnPawn && !Pawn->IsActorBeingDestroyed())
			{
				Targets.AddUnique(Pawn);
			}
		}
	}
	// Losses first, so a listener never hears of a gain for an actor it still holds as lost.
	TArray<FSeenActor> StillSeen;
	TArray<TWeakObjectPtr<AActor>> Lost;
	for (const FSeenActor& Seen : SeenActors)
	{
		APawn* Pawn = Cast<APawn>(Seen.Actor.Get());
		if (Pawn && Targets.Contains(Pawn) && CanSee(*Sight, *Pawn, &Seen))
		{
			StillSeen.Add({Seen.Actor, Pawn->GetActorLocation()});
		}
		else
		{
			Lost.Add(Seen.Actor);
		}
	}
	TArray<APawn*> Gained;
	for (APawn* Pawn : Targets)
	{
		const bool bKnown = StillSeen.ContainsByPredicate([Pawn](const FSeenActor& Seen) { return Seen.Actor.Get() == Pawn; });
		if (!bKnown && CanSee(*Sight, *Pawn, nullptr))
		{
			// Gains are appended after the kept entries, which preserves first-seen order.
			StillSeen.Add({Pawn, Pawn->GetActorLocation()});
			Gained.Add(Pawn);
		}
	}
	// Stored before any broadcast, so a handler that queries this component or requests another
	// update works from the new state. The loops below walk local arrays, which such a call does
	// not alter.
	SeenActors = StillSeen;
	for (const TWeakObjectPtr<AActor>& Weak : Lost)
	{
		// An actor that no longer resolves leaves sight without a broadcast.
		if (AActor* Actor = Weak.Get())
		{
			Broadcast(Actor, UAISense_Sight::StaticClass(), Actor->GetActorLocation(), false);
		}
	}
	for (APawn* Pawn : Gained)
	{
		// A handler called earlier in these loops may have destroyed this pawn.
		if (IsValid(Pawn))
		{
			Broadcast(Pawn, UAISense_Sight::StaticClass(), Pawn->GetActorLocation(), true);
		}
	}
}

void UAIPerceptionComponent::HandleNoise(const FVector& NoiseLocation, float Loudness, AActor* Instigator, float MaxRange)
{
	const UAISenseConfig_Hearing* Hearing = Cast<UAISenseConfig_Hearing>(GetSenseConfig(UAISense_Hearing::StaticClass()));
	const AActor* Owner = GetOwner();
	if (!Hearing || !Owner || !PassesAffiliation(*Hearing) || Instigator == Owner)
	{
		return;
	}
	FVector Ear;
	FRotator Facing;
	GetPerceiverView(*Owner, Ear, Facing);
	const double Distance = FVector::Dist(Ear, NoiseLocation);
	// Loudness scales the listener's range: 1000 at loudness 0.5 reaches 500. A positive MaxRange
	// caps that further, so with 300 a noise at 400 is dropped; zero or less means no cap.
	if (Distance > static_cast<double>(Hearing->HearingRange) * Loudness || (MaxRange > 0.0f && Distance > MaxRange))
	{
		return;
	}
	Broadcast(Instigator, UAISense_Hearing::StaticClass(), NoiseLocation, true);
}

void UAIPerceptionComponent::Broadcast(AActor* Actor, TSubclassOf<UAISense> Sense, const FVector& Location, bool bSensed)
{
	FAIStimulus Stimulus;
	Stimulus.StimulusLocation = Location;
	if (const AActor* Owner = GetOwner())
	{
		Stimulus.ReceiverLocation = Owner->GetActorLocation();
	}
	Stimulus.Strength = bSensed ? 1.0f : 0.0f;
	Stimulus.Type = Sense;
	Stimulus.bSuccessfullySensed = bSensed;
	RegisterStimulus(Actor, Stimulus);
}

void UAIPerceptionComponent::RegisterStimulus(AActor* Source, const FAIStimulus& Stimulus)
{
	// A noise reported without an instigator ends here, neither stored nor broadcast.
	if (!Source)
	{
		return;
	}
	// One stimulus is kept per actor across all senses, so a noise replaces an earlier sighting.
	// It is stored first so that handlers can already read it through GetLastStimulus.
	KnownActors.Add(TWeakObjectPtr<AActor>(Source), Stimulus);
	OnTargetPerceptionUpdated.Broadcast(Source, Stimulus);
}

void UAIPerceptionComponent::ForgetActor(AActor* Actor)
{
	// Removal comes before the broadcast, so handlers find the actor already unknown, and a
	// repeated call broadcasts nothing.
	if (!Actor || KnownActors.Remove(TWeakObjectPtr<AActor>(Actor)) == 0)
	{
		return;
	}
	OnTargetPerceptionForgotten.Broadcast(Actor);
}

void UAIPerceptionComponent::ForgetAll()
{
	// GetKnownActors returns a separate array, so ForgetActor can remove from the map during the
	// loop.
	for (AActor* Actor : GetKnownActors())
	{
		ForgetActor(Actor);
	}
	// Clears what the loop could not reach: entries whose actors no longer resolve, and those
	// added by handlers meanwhile.
	KnownActors.Empty();
}

bool UAIPerceptionComponent::IsActorKnown(const AActor* Actor) const
{
	return Actor && KnownActors.Contains(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor)));
}

bool UAIPerceptionComponent::GetLastStimulus(const AActor* Actor, FAIStimulus& OutStimulus) const
{
	const FAIStimulus* Found = Actor ? KnownActors.Find(TWeakObjectPtr<AActor>(const_cast<AActor*>(Actor))) : nullptr;
	if (!Found)
	{
		return false;
	}
	OutStimulus = *Found;
	return true;
}

TArray<AActor*> UAIPerceptionComponent::GetKnownActors() const
{
	TArray<AActor*> Actors;
	for (const auto& Known : KnownActors)
	{
		// Entries of vanished actors stay in the map but are left out here, so the result can be
		// shorter than KnownActors.
		if (AActor* Actor = Known.Key.Get())
		{
			Actors.Add(Actor);
		}
	}
	return Actors;
}
