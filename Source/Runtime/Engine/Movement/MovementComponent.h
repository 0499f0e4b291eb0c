#pragma once

#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "CoreUObject/EnumAsByte.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/Components/SceneComponent.h"

#include "MovementComponent.generated.h"

class UPrimitiveComponent;
struct FHitResult;

// Moves one scene component of its owner (by default the owner's root) with a velocity.
UCLASS(Abstract)
class UMovementComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UMovementComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Transient)
	TObjectPtr<USceneComponent> UpdatedComponent;
	// The updated component when it has collision (the one that sweeps); null otherwise.
	UPROPERTY(Transient)
	TObjectPtr<UPrimitiveComponent> UpdatedPrimitive;
	UPROPERTY(EditAnywhere)
	FVector Velocity = FVector::ZeroVector;
	// Takes the owner's root component as the updated component when registered without one.
	UPROPERTY(EditDefaultsOnly)
	bool bAutoRegisterUpdatedComponent = true;

	virtual void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
	virtual void StopMovementImmediately() { Velocity = FVector::ZeroVector; }
	virtual float GetMaxSpeed() const { return 0.0f; }

	// Moves the updated component by Delta (sweeping when asked). A move that starts inside a blocking body is
	// first pushed out of it and tried again, so a character touching geometry does not stick.
	bool SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit,
		ETeleportType Teleport = ETeleportType::None);
	bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	// Pushes the updated component out of a blocking body it starts inside; true when it ends free.
	virtual bool ResolvePenetration(const FVector& Adjustment, const FHitResult& Hit, const FQuat& NewRotation);
	virtual FVector GetPenetrationAdjustment(const FHitResult& Hit) const;
	// Moves the rest of Delta (the part after Time) along the surface hit; returns the fraction of it moved.
	virtual float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact = false);
	virtual FVector ComputeSlideVector(const FVector& Delta, float Time, const FVector& Normal, const FHitResult& Hit) const;
	// Delta for a slide that hit a second wall: along the crease of both, or stopped in a corner.
	virtual void TwoWallAdjust(FVector& Delta, const FHitResult& Hit, const FVector& OldHitNormal) const;
	virtual void HandleImpact(const FHitResult& Hit, float TimeSlice = 0.0f, const FVector& MoveDelta = FVector::ZeroVector) {}
	// The updated component reports the velocity it moves with (what carried riders and queries read).
	void UpdateComponentVelocity();

	void InitializeComponent() override;
	void OnRegister() override;

private:
	void BindUpdatedComponent();
};
