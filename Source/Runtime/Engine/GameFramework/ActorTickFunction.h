#pragma once

#include "Engine/World/TickFunction.h"

class AActor;
class UActorComponent;

// The primary tick of an actor: runs AActor::TickActor while the actor is valid.
struct FActorTickFunction : public FTickFunction
{
	AActor* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() const override;
};

// The primary tick of a component: runs UActorComponent::TickComponent while the component is registered and valid.
struct FActorComponentTickFunction : public FTickFunction
{
	UActorComponent* Target = nullptr;

	void ExecuteTick(float DeltaTime, ELevelTick TickType) override;
	FString DiagnosticMessage() const override;
};
