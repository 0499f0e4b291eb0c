/*
 * Flies the updated component under gravity and makes it bounce or stop at what it hits. Each
 * active tick changes Velocity first, sweeps by it, then lets HandleBlockingHit reflect or zero
 * it, so a bounce first moves the component on the next tick. Once bStopped is set, ticks return
 * at once.
 */
#include "Engine/Movement/ProjectileMovementComponent.h"

#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "PhysicsCore/HitResult.h"

namespace
{
constexpr float DefaultGravityZ = -980.0f;
} // namespace

UProjectileMovementComponent::UProjectileMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}

float UProjectileMovementComponent::GetGravityZ() const
{
	return DefaultGravityZ * ProjectileGravityScale;
}

void UProjectileMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	if (InitialSpeed > 0.0f)
	{
		// Velocity gives only the direction here: (1, 0, 0) with InitialSpeed 3000 becomes (3000,
		// 0, 0). The base call must come first, as it can bind the component whose forward vector
		// is the fallback.
		const FVector Direction = Velocity.IsNearlyZero() && UpdatedComponent ? UpdatedComponent->GetForwardVector() : Velocity.GetSafeNormal();
		Velocity = Direction * InitialSpeed;
	}
	Velocity = LimitVelocity(Velocity);
	UpdateComponentVelocity();
}

FVector UProjectileMovementComponent::LimitVelocity(FVector NewVelocity) const
{
	// A MaxSpeed of 0 or less means no limit.
	if (MaxSpeed > 0.0f && NewVelocity.SizeSquared() > static_cast<double>(MaxSpeed) * MaxSpeed)
	{
		NewVelocity = NewVelocity.GetSafeNormal() * MaxSpeed;
	}
	return NewVelocity;
}

void UProjectileMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	if (bStopped || !UpdatedComponent || DeltaTime <= 0.0f)
	{
		return;
	}
	Velocity = LimitVelocity(Velocity + FVector(0.0, 0.0, GetGravityZ() * DeltaTime));
	const FQuat Rotation = bRotationFollowsVelocity && !Velocity.IsNearlyZero() ? Velocity.Rotation().Quaternion() : UpdatedComponent->GetComponentQuat();
	FHitResult Hit;
	SafeMoveUpdatedComponent(Velocity * DeltaTime, Rotation, true, Hit);
	if (Hit.bBlockingHit)
	{
		HandleBlockingHit(Hit);
	}
	UpdateComponentVelocity();
}

void UProjectileMovementComponent::HandleBlockingHit(const FHitResult& Hit)
{
	if (AActor* Owner = GetOwner())
	{
		Owner->NotifyHit(UpdatedPrimitive, Hit.GetActor(), Hit.GetComponent(), true, Hit.ImpactPoint, Hit.ImpactNormal, FVector::ZeroVector, Hit);
	}
	// The owner's hit handling may have stopped the projectile; a bounce now would give it
	// velocity again.
	if (bStopped)
	{
		return;
	}
	if (!bShouldBounce)
	{
		StopSimulating(Hit);
		return;
	}
	const FVector Normal = Hit.ImpactNormal.GetSafeNormal();
	const FVector Across = Normal * (Velocity | Normal);
	const FVector Along = Velocity - Across;
	// Velocity (300, 0, -400) on a floor with Friction 0.2 and Bounciness 0.6 becomes (240, 0,
	// 240).
	Velocity = Along * (1.0f - Friction) - Across * Bounciness;
	if (Velocity.SizeSquared() < static_cast<double>(BounceVelocityStopSimulatingThreshold) * BounceVelocityStopSimulatingThreshold)
	{
		StopSimulating(Hit);
	}
}

void UProjectileMovementComponent::StopSimulating(const FHitResult& HitResult)
{
	bStopped = true;
	Velocity = FVector::ZeroVector;
	UpdateComponentVelocity();
}
