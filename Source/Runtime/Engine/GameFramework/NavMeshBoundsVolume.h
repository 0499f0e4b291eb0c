#pragma once

#include "Engine/GameFramework/Volume.h"

#include "NavMeshBoundsVolume.generated.h"

// The region the navigation system builds its mesh in (the world's navigation system reads its bounds).
UCLASS()
class ANavMeshBoundsVolume : public AVolume
{
	GENERATED_BODY()

public:
	explicit ANavMeshBoundsVolume(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
