#pragma once

#include "CoreUObject/DataAsset.h"
#include "Engine/Input/InputActionValue.h"

#include "InputAction.generated.h"

// Something the player can do (move, look, jump): mapping contexts map keys to it, and handlers bind to its trigger
// events through an enhanced input component.
UCLASS(BlueprintType)
class UInputAction : public UDataAsset
{
	GENERATED_BODY()

public:
	UInputAction() = default;

	UPROPERTY(EditAnywhere)
	EInputActionValueType ValueType = EInputActionValueType::Boolean;
	// A key that drives this action is not seen by mappings of lower-priority contexts.
	UPROPERTY(EditAnywhere)
	bool bConsumeInput = true;
};
