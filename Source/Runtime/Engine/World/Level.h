#pragma once

#include "Core/Array.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"

#include "Level.generated.h"

class AActor;
class AWorldSettings;
class UWorld;

// The actors of a world, in the order they were spawned (the world settings actor first). Every world has one,
// its persistent level.
UCLASS()
class ULevel : public UObject
{
	GENERATED_BODY()

public:
	ULevel() = default;

	UPROPERTY(Transient)
	TArray<TObjectPtr<AActor>> Actors;

	UPROPERTY(Transient)
	TObjectPtr<UWorld> OwningWorld;

	UPROPERTY(Transient)
	TObjectPtr<AWorldSettings> WorldSettings;

	AWorldSettings* GetWorldSettings(bool bChecked = true) const;
	UWorld* GetWorld() const override { return OwningWorld; }

	// Runs PreInitializeComponents, the components' initialisation and PostInitializeComponents on every actor
	// that has not had it, including those spawned while this runs.
	void RouteActorInitialize();
};
