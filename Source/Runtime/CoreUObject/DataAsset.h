#pragma once

#include "CoreUObject/Object.h"

#include "DataAsset.generated.h"

// An asset that is only data: its properties are read from its content file.
UCLASS(Abstract)
class UDataAsset : public UObject
{
	GENERATED_BODY()

public:
	UDataAsset() = default;
};

// A data asset with a primary asset id: by default the nearest native class's name and the asset's name
// ("OstrelLevelTheme:DA_Lobby").
UCLASS(Abstract)
class UPrimaryDataAsset : public UDataAsset
{
	GENERATED_BODY()

public:
	UPrimaryDataAsset() = default;

	FPrimaryAssetId GetPrimaryAssetId() const override;
};
