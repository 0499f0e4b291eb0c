#pragma once

#include "CoreUObject/Object.h"

#include "TextureCube.generated.h"

// A cube map asset (sky light sources). Only its identity matters until the renderer reads its pixels.
UCLASS(BlueprintType)
class UTextureCube : public UObject
{
	GENERATED_BODY()

public:
	UTextureCube() = default;

	// Edge length of one face in pixels.
	UPROPERTY(EditAnywhere)
	int32 SizeX = 0;
};
