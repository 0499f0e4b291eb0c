#pragma once

#include "Engine/MeshComponent.h"

#include "SkeletalMeshComponent.generated.h"

// The body mesh of characters. Skeletal meshes, animation and sockets come with the character presentation; until
// then it is a mesh slot with its transform and visibility.
UCLASS(BlueprintType)
class USkeletalMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	explicit USkeletalMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
