#pragma once

#include "Engine/Assets/AnimSequence.h"

#include "AnimMontage.generated.h"

// A clip played on demand over a mesh's running animation (a weapon's firing motion); its length and rate are the
// sequence's.
UCLASS(BlueprintType)
class UAnimMontage : public UAnimSequence
{
	GENERATED_BODY()

public:
	UAnimMontage() = default;
};
