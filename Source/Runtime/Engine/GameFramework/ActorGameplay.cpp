// The actor's part in play beyond its life cycle: damage it takes, noises it makes, whether it collides and whether
// its input is heard.

#include "Engine/Components/PawnNoiseEmitterComponent.h"
#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/DamageEvents.h"
#include "Engine/GameFramework/NoiseEvents.h"
#include "Engine/GameFramework/Pawn.h"

// Base answers to damage, noise, collision and input, most of them plain reads or writes of actor
// flags. A noise takes two routes: to the emitter component of the instigating pawn, if it has
// one, and to one process-wide delegate, created on first use, whose listeners hear the noises of
// all actors.
FOnNoiseMade& GetOnNoiseMade()
{
	static FOnNoiseMade OnNoiseMade;
	return OnNoiseMade;
}

float AActor::TakeDamage(float DamageAmount, const FDamageEvent& DamageEvent, AController* EventInstigator, AActor* DamageCauser)
{
	return bCanBeDamaged ? DamageAmount : 0.0f;
}

void AActor::MakeNoise(float Loudness, APawn* NoiseInstigator, FVector NoiseLocation, float MaxRange, FName Tag)
{
	if (!NoiseInstigator)
	{
		// With no pawn found either way the emitter is skipped, but the broadcast still goes out
		// with a null instigator.
		NoiseInstigator = GetInstigator() ? GetInstigator() : Cast<APawn>(this);
	}
	// A zero vector counts as "not given", so a noise passed as (0,0,0) is reported at the actor's
	// own location.
	if (NoiseLocation.IsZero())
	{
		NoiseLocation = GetActorLocation();
	}
	if (NoiseInstigator)
	{
		if (UPawnNoiseEmitterComponent* Emitter = NoiseInstigator->FindComponentByClass<UPawnNoiseEmitterComponent>())
		{
			Emitter->MakeNoise(this, Loudness, NoiseLocation);
		}
	}
	FNoiseEvent Noise;
	Noise.NoiseMaker = this;
	Noise.Instigator = NoiseInstigator;
	Noise.Location = NoiseLocation;
	Noise.Loudness = Loudness;
	Noise.MaxRange = MaxRange;
	Noise.Tag = Tag;
	GetOnNoiseMade().Broadcast(Noise);
}

void AActor::SetActorEnableCollision(bool bNewActorEnableCollision)
{
	if (bActorEnableCollision == bNewActorEnableCollision)
	{
		return;
	}
	// Stored before the components are told, so one that reads the flag back sees the new value.
	bActorEnableCollision = bNewActorEnableCollision;
	TArray<UPrimitiveComponent*> Primitives;
	GetComponents(Primitives);
	for (UPrimitiveComponent* Primitive : Primitives)
	{
		Primitive->OnActorEnableCollisionChanged();
	}
}

void AActor::EnableInput(APlayerController* PlayerController)
{
	bInputEnabled = true;
}

void AActor::DisableInput(APlayerController* PlayerController)
{
	bInputEnabled = false;
}
