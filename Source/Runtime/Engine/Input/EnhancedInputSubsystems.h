#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/GameFramework/LocalPlayerSubsystem.h"

#include "EnhancedInputSubsystems.generated.h"

class UInputMappingContext;

// How a change of the applied mapping contexts takes effect. Here every change applies from the next frame on and
// held keys keep their state, so the options only keep the engine's call form.
struct FModifyContextOptions
{
	bool bIgnoreAllPressedKeysUntilRelease = true;
	bool bForceImmediately = false;
};

// One applied mapping context and its priority.
USTRUCT()
struct FAppliedInputContext
{
	GENERATED_BODY()

	UPROPERTY()
	TObjectPtr<UInputMappingContext> Context;
	UPROPERTY()
	int32 Priority = 0;
};

// The mapping contexts a local player's enhanced input reads, each with a priority: where two contexts map the same
// key, the higher priority sees it first.
UCLASS()
class UEnhancedInputLocalPlayerSubsystem : public ULocalPlayerSubsystem
{
	GENERATED_BODY()

public:
	UEnhancedInputLocalPlayerSubsystem() = default;

	// Adding a context that is already applied changes its priority.
	void AddMappingContext(const UInputMappingContext* MappingContext, int32 Priority, const FModifyContextOptions& Options = FModifyContextOptions());
	void RemoveMappingContext(const UInputMappingContext* MappingContext, const FModifyContextOptions& Options = FModifyContextOptions());
	void ClearAllMappings();
	bool HasMappingContext(const UInputMappingContext* MappingContext) const;
	bool HasMappingContext(const UInputMappingContext* MappingContext, int32& OutFoundPriority) const;
	// The applied contexts, highest priority first (equal priorities in the order they were added).
	TArray<FAppliedInputContext> GetAppliedContextsByPriority() const;

	void Deinitialize() override;

private:
	UPROPERTY()
	TArray<FAppliedInputContext> AppliedInputContexts;
};
