#pragma once

#include "Core/Array.h"
#include "CoreUObject/DataAsset.h"
#include "CoreUObject/ObjectPtr.h"
#include "Engine/Input/InputCoreTypes.h"

#include "InputMappingContext.generated.h"

class UInputAction;
class UInputModifier;
class UInputTrigger;

// One key of a mapping context driving one action, with the modifiers that shape its value and the triggers that
// decide when it fires.
USTRUCT(BlueprintType)
struct FEnhancedActionKeyMapping
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TObjectPtr<UInputAction> Action;
	UPROPERTY(EditAnywhere)
	FKey Key;
	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputTrigger>> Triggers;
	UPROPERTY(EditAnywhere, Instanced)
	TArray<TObjectPtr<UInputModifier>> Modifiers;
};

// A set of key mappings that a local player's enhanced input subsystem applies with a priority.
UCLASS(BlueprintType)
class UInputMappingContext : public UDataAsset
{
	GENERATED_BODY()

public:
	UInputMappingContext() = default;

	UPROPERTY(EditAnywhere)
	TArray<FEnhancedActionKeyMapping> Mappings;

	FEnhancedActionKeyMapping& MapKey(UInputAction* Action, const FKey& Key);
};
