#pragma once

#include "CoreUObject/Object.h"

#include "Subsystem.generated.h"

class FSubsystemCollectionBase;

// An object that lives as long as its owner (a game instance) and is made for it automatically: one instance of every
// non-abstract subclass whose ShouldCreateSubsystem agrees.
UCLASS(Abstract)
class USubsystem : public UObject
{
	GENERATED_BODY()

public:
	USubsystem() = default;

	virtual bool ShouldCreateSubsystem(UObject* Outer) const { return true; }
	// After all subsystems are made; a subsystem that needs another initialised first asks the collection for it.
	virtual void Initialize(FSubsystemCollectionBase& Collection) {}
	// Before the owner goes away, in the reverse order of initialisation.
	virtual void Deinitialize() {}
};
