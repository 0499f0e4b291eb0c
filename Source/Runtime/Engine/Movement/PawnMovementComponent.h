#pragma once

#include "Engine/Movement/NavMovementComponent.h"

#include "PawnMovementComponent.generated.h"

class APawn;

// The movement component of a pawn: it moves by the pawn's accumulated movement input.
UCLASS(Abstract)
class UPawnMovementComponent : public UNavMovementComponent
{
	GENERATED_BODY()

public:
	explicit UPawnMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	APawn* GetPawnOwner() const { return PawnOwner; }
	// Adds to the pawn's pending movement input.
	virtual void AddInputVector(FVector WorldVector, bool bForce = false);
	FVector GetPendingInputVector() const;
	FVector ConsumeInputVector();

	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent) override;

protected:
	UPROPERTY(Transient)
	TObjectPtr<APawn> PawnOwner;
};
