#pragma once

#include "Core/Math/Vector.h"
#include "CoreUObject/EnumAsByte.h"
#include "Engine/ActorComponent.h"

#include "MovementComponent.generated.h"

class USceneComponent;

// Moves one scene component of its owner (by default the owner's root) with a velocity.
UCLASS(Abstract)
class UMovementComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Transient)
	TObjectPtr<USceneComponent> UpdatedComponent;
	UPROPERTY(EditAnywhere)
	FVector Velocity = FVector::ZeroVector;
	// Takes the owner's root component as the updated component when registered without one.
	UPROPERTY(EditDefaultsOnly)
	bool bAutoRegisterUpdatedComponent = true;

	virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
	virtual void StopMovementImmediately() { Velocity = FVector::ZeroVector; }
	virtual float GetMaxSpeed() const { return 0.0f; }

	void InitializeComponent() override;
	void OnRegister() override;

private:
	void BindUpdatedComponent();
};
