/*
 * Files each noise under the owner or under others, overwriting the previous one of that kind, so
 * only the latest of each is kept.
 */
#include "Engine/Components/PawnNoiseEmitterComponent.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

UPawnNoiseEmitterComponent::UPawnNoiseEmitterComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

void UPawnNoiseEmitterComponent::MakeNoise(AActor* NoiseMaker, float Loudness, const FVector& NoiseLocation)
{
	const UWorld* World = GetWorld();
	// Without a world the noise is stamped 0, which still differs from the -1 that means no noise
	// yet.
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	if (NoiseMaker == GetOwner())
	{
		LastLocalNoiseTime = Now;
		LastLocalNoiseVolume = Loudness;
		LastLocalNoiseLocation = NoiseLocation;
	}
	else
	{
		LastRemoteNoiseTime = Now;
		LastRemoteNoiseVolume = Loudness;
		LastRemoteNoiseLocation = NoiseLocation;
	}
}
