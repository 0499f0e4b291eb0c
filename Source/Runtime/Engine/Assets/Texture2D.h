#pragma once

#include "CoreUObject/Object.h"

#include "Texture2D.generated.h"

// A flat image asset (icons). Only its identity and size matter until the renderer reads its pixels.
UCLASS(BlueprintType)
class UTexture2D : public UObject
{
	GENERATED_BODY()

public:
	UTexture2D() = default;

	UPROPERTY(EditAnywhere)
	int32 SizeX = 0;
	UPROPERTY(EditAnywhere)
	int32 SizeY = 0;
};
