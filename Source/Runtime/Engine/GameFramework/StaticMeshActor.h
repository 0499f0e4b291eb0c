#pragma once

#include "Engine/GameFramework/Actor.h"

#include "StaticMeshActor.generated.h"

class UStaticMeshComponent;

// A placed mesh: a level's floors and walls, its mesh and size set where it is placed.
UCLASS()
class AStaticMeshActor : public AActor
{
	GENERATED_BODY()

public:
	explicit AStaticMeshActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UStaticMeshComponent* GetStaticMeshComponent() const { return StaticMeshComponent; }

private:
	UPROPERTY(VisibleAnywhere, Category = "StaticMeshActor")
	TObjectPtr<UStaticMeshComponent> StaticMeshComponent;
};
