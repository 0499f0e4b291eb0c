#pragma once

#include "Core/Math/Vector.h"
#include "Engine/Components/ActorComponent.h"

#include "PawnNoiseEmitterComponent.generated.h"

// Remembers the last noises a pawn caused, those it made itself apart from those its belongings made, for senses
// that ask who was heard and when.
UCLASS(BlueprintType)
class UPawnNoiseEmitterComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UPawnNoiseEmitterComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// A noise of this loudness at the location, made by NoiseMaker (the owner itself or something it owns).
	void MakeNoise(AActor* NoiseMaker, float Loudness, const FVector& NoiseLocation);

	// World time of the last noise made by the owner itself / by another actor of it; -1 before any.
	double GetLastNoiseTime() const { return LastLocalNoiseTime; }
	double GetLastRemoteNoiseTime() const { return LastRemoteNoiseTime; }
	float GetLastNoiseVolume() const { return LastLocalNoiseVolume; }
	float GetLastRemoteNoiseVolume() const { return LastRemoteNoiseVolume; }
	FVector GetLastNoiseLocation() const { return LastLocalNoiseLocation; }
	FVector GetLastRemoteNoiseLocation() const { return LastRemoteNoiseLocation; }

private:
	double LastLocalNoiseTime = -1.0;
	double LastRemoteNoiseTime = -1.0;
	float LastLocalNoiseVolume = 0.0f;
	float LastRemoteNoiseVolume = 0.0f;
	FVector LastLocalNoiseLocation = FVector::ZeroVector;
	FVector LastRemoteNoiseLocation = FVector::ZeroVector;
};
