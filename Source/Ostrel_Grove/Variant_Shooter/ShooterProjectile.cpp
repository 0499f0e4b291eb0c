/*
 * Carries a shot from launch to a single effective hit. The movement component moves the collision
 * sphere, and the first blocking contact reaches NotifyHit, which latches bHit, makes noise and
 * then takes one of two routes: ProcessHit on the struck actor, or ExplosionCheck, which calls
 * ProcessHit for the actors around it. The Blueprint event follows, then removal at once or by
 * timer.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterProjectile.h"

#include "Core/Set.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/DamageType.h"
#include "Engine/GameFramework/GameplayStatics.h"
#include "Engine/Movement/ProjectileMovementComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"

AShooterProjectile::AShooterProjectile(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;

	CollisionComponent = CreateDefaultSubobject<USphereComponent>(TEXT("Collision Component"));
	// The sphere has to be the root, since projectile movement moves the root component and sweeps
	// it for hits.
	RootComponent = CollisionComponent.Get();
	CollisionComponent->InitSphereRadius(16.0f);
	CollisionComponent->SetCollisionObjectType(ECC_WorldDynamic);
	CollisionComponent->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	CollisionComponent->SetCollisionResponseToAllChannels(ECR_Block);
	CollisionComponent->CanCharacterStepUpOn = ECB_No;

	ProjectileMovement = CreateDefaultSubobject<UProjectileMovementComponent>(TEXT("Projectile Movement"));
	// Speeds are in cm per second, so the shot leaves at 30 m/s, already at its maximum.
	ProjectileMovement->InitialSpeed = 3000.0f;
	ProjectileMovement->MaxSpeed = 3000.0f;
	ProjectileMovement->bShouldBounce = true;

	HitDamageType = UDamageType::StaticClass();
}

void AShooterProjectile::BeginPlay()
{
	Super::BeginPlay();
	// The shot starts close to whoever fired it and would otherwise hit them on the way out.
	CollisionComponent->IgnoreActorWhenMoving(GetInstigator(), true);
}

void AShooterProjectile::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(DestructionTimer);
}

void AShooterProjectile::NotifyHit(UPrimitiveComponent* MyComp, AActor* Other, UPrimitiveComponent* OtherComp, bool bSelfMoved,
	FVector HitLocation, FVector HitNormal, FVector NormalImpulse, const FHitResult& Hit)
{
	if (bHit)
	{
		return;
	}
	// Latched before noise, damage and Blueprint code run, so a further hit reported meanwhile is
	// dropped.
	bHit = true;
	CollisionComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	MakeNoise(NoiseLoudness, GetInstigator(), GetActorLocation(), NoiseRange, NoiseTag);
	if (bExplodeOnHit)
	{
		ExplosionCheck(GetActorLocation());
	}
	else
	{
		// The impact normal points out of the surface, so its negative pushes into it: a floor
		// normal of (0, 0, 1) gives a push along (0, 0, -1).
		ProcessHit(Other, OtherComp, Hit.ImpactPoint, -Hit.ImpactNormal);
	}
	// Runs before Destroy, so the Blueprint still has a live projectile to read from.
	BP_OnProjectileHit(Hit);
	// SetTimer would not start with a delay of 0 or less, so that case is destroyed directly.
	if (DeferredDestructionTime <= 0.0f)
	{
		Destroy();
		return;
	}
	GetWorldTimerManager().SetTimer(DestructionTimer, this, &AShooterProjectile::OnDeferredDestruction, DeferredDestructionTime, false);
}

void AShooterProjectile::ProcessHit(AActor* HitActor, UPrimitiveComponent* HitComp, const FVector& HitLocation, const FVector& HitDirection)
{
	// Damage is for characters only; other actors can still be pushed below. The owner is spared
	// damage unless bDamageOwner is set.
	if (ACharacter* HitCharacter = Cast<ACharacter>(HitActor); HitCharacter && (HitCharacter != GetOwner() || bDamageOwner))
	{
		UGameplayStatics::ApplyDamage(HitCharacter, HitDamage, GetInstigatorController(), this, HitDamageType);
	}
	// An impulse needs a simulated body, so a walking character's capsule takes damage without
	// being thrown.
	if (HitComp && HitComp->IsSimulatingPhysics())
	{
		HitComp->AddImpulseAtLocation(HitDirection * PhysicsForce, HitLocation);
	}
}

void AShooterProjectile::ExplosionCheck(const FVector& ExplosionCenter)
{
	FCollisionObjectQueryParams ObjectParams;
	// Static world geometry is not queried, and nothing tests the line of sight, so a wall does
	// not shield an actor within the radius.
	ObjectParams.AddObjectTypesToQuery(ECC_WorldDynamic);
	ObjectParams.AddObjectTypesToQuery(ECC_Pawn);
	ObjectParams.AddObjectTypesToQuery(ECC_PhysicsBody);
	FCollisionQueryParams QueryParams;
	QueryParams.AddIgnoredActor(this);
	if (!bDamageOwner)
	{
		QueryParams.AddIgnoredActor(GetInstigator());
	}
	TArray<FOverlapResult> Overlaps;
	GetWorld()->OverlapMultiByObjectType(Overlaps, ExplosionCenter, FQuat::Identity, ObjectParams, FCollisionShape::MakeSphere(ExplosionRadius), QueryParams);
	TSet<AActor*> Damaged;
	for (const FOverlapResult& Overlap : Overlaps)
	{
		AActor* OverlappedActor = Overlap.GetActor();
		// An actor appears once per overlapping component. A character found by both capsule and
		// mesh is hit once, through whichever component comes first.
		if (!OverlappedActor || Damaged.Contains(OverlappedActor))
		{
			continue;
		}
		Damaged.Add(OverlappedActor);
		// GetSafeNormal gives a zero vector for an actor exactly at the centre: it can be damaged
		// but gets no push. Distance does not reduce damage, so 25 applies at 10 cm and at 490 cm
		// alike.
		const FVector Direction = (OverlappedActor->GetActorLocation() - ExplosionCenter).GetSafeNormal();
		ProcessHit(OverlappedActor, Overlap.GetComponent(), ExplosionCenter, Direction);
	}
}

void AShooterProjectile::OnDeferredDestruction()
{
	Destroy();
}
