#pragma once

#include "CoreUObject/Object.h"

#include "Skeleton.generated.h"

// The bone hierarchy that meshes and animations share. Meshes and clips naming the same skeleton asset can play each
// other; its bones stay with the meshes:
//   {"Class": "/Script/Engine.Skeleton", "Properties": {}}
UCLASS(BlueprintType)
class USkeleton : public UObject
{
	GENERATED_BODY()

public:
	USkeleton() = default;
};
