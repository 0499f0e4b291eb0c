#pragma once

#include "Core/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/Name.h"

class AActor;
class APawn;

// One noise an actor made (AActor::MakeNoise), as listeners such as AI hearing receive it.
struct FNoiseEvent
{
	AActor* NoiseMaker = nullptr;
	APawn* Instigator = nullptr;
	FVector Location = FVector::ZeroVector;
	float Loudness = 1.0f;
	// 0: heard at any distance.
	float MaxRange = 0.0f;
	FName Tag;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnNoiseMade, const FNoiseEvent&);

// Every noise made in any world, on the game thread; listeners filter by the maker's world.
FOnNoiseMade& GetOnNoiseMade();
