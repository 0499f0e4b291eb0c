#pragma once

#include "Engine/GameFramework/Actor.h"

#include "PlayerStart.generated.h"

class UCapsuleComponent;

// A spot where the game mode starts players; PlayerStartTag lets a portal or option pick one.
UCLASS(Blueprintable)
class APlayerStart : public AActor
{
	GENERATED_BODY()

public:
	explicit APlayerStart(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FName PlayerStartTag;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }

private:
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UCapsuleComponent> CapsuleComponent;
};
