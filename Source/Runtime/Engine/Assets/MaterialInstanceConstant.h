#pragma once

#include "Engine/Assets/MaterialInstance.h"

#include "MaterialInstanceConstant.generated.h"

// A material instance asset: its parent and overridden values come from its content file.
UCLASS(BlueprintType)
class UMaterialInstanceConstant : public UMaterialInstance
{
	GENERATED_BODY()

public:
	UMaterialInstanceConstant() = default;
};
