/*
 * Gives a weapon class to a holder that touches it, then hides and returns on a timer. The table
 * row named by WeaponType supplies the mesh during construction and the weapon class at BeginPlay.
 * After an overlap the way back has two steps: RespawnPickup shows the pickup and raises
 * BP_OnRespawn, and FinishRespawn makes it collectable again.
 */
#include "Ostrel_Grove/Variant_Shooter/ShooterPickup.h"

#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/SphereComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/TimerManager.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeapon.h"
#include "Ostrel_Grove/Variant_Shooter/ShooterWeaponHolder.h"

AShooterPickup::AShooterPickup(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = false;
	RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));

	SphereCollision = CreateDefaultSubobject<USphereComponent>(TEXT("Sphere Collision"));
	SphereCollision->SetupAttachment(RootComponent);
	SphereCollision->SetRelativeLocation(FVector(0.0, 0.0, 84.0));
	SphereCollision->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	SphereCollision->SetCollisionObjectType(ECC_WorldStatic);
	// Ignore comes first and the pawn channel is opened after it; in the other order the blanket
	// call would wipe out the pawn overlap.
	SphereCollision->SetCollisionResponseToAllChannels(ECR_Ignore);
	SphereCollision->SetCollisionResponseToChannel(ECC_Pawn, ECR_Overlap);
	SphereCollision->SetGenerateOverlapEvents(true);
	SphereCollision->bFillCollisionUnderneathForNavmesh = true;
	SphereCollision->OnComponentBeginOverlap.AddDynamic(this, &AShooterPickup::OnOverlap);

	Mesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Mesh"));
	Mesh->SetupAttachment(SphereCollision);
	Mesh->SetCollisionProfileName(FName(TEXT("NoCollision")));
}

void AShooterPickup::OnConstruction(const FTransform& Transform)
{
	Super::OnConstruction(Transform);
	if (const FWeaponTableRow* Row = WeaponType.GetRow<FWeaponTableRow>(GetName()))
	{
		// The row holds a soft reference, so the mesh may not be in memory yet and is loaded here
		// before use.
		Mesh->SetStaticMesh(Row->StaticMesh.LoadSynchronous());
	}
}

void AShooterPickup::BeginPlay()
{
	Super::BeginPlay();
	if (const FWeaponTableRow* Row = WeaponType.GetRow<FWeaponTableRow>(GetName()))
	{
		// WeaponClass is not a UPROPERTY and so is not saved with the level; it has to be read
		// from the table again when play starts.
		WeaponClass = Row->WeaponToSpawn;
	}
}

void AShooterPickup::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	GetWorldTimerManager().ClearTimer(RespawnTimer);
}

void AShooterPickup::OnOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
	int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult)
{
	// Only the authority grants weapons and runs the respawn timer; on a client an overlap changes
	// nothing.
	if (!HasAuthority())
	{
		return;
	}
	IShooterWeaponHolder* Holder = Cast<IShooterWeaponHolder>(OtherActor);
	if (!Holder)
	{
		return;
	}
	Holder->GrantWeaponClass(WeaponClass);
	SetActorHiddenInGame(true);
	// With collision off, no second holder can trigger the overlap while the pickup is hidden.
	SetActorEnableCollision(false);
	SetActorTickEnabled(false);
	GetWorldTimerManager().SetTimer(RespawnTimer, this, &AShooterPickup::RespawnPickup, RespawnTime, false);
}

void AShooterPickup::RespawnPickup()
{
	// Collision is still off at this point. A Blueprint that never calls FinishRespawn leaves a
	// pickup that can be seen but not taken.
	SetActorHiddenInGame(false);
	BP_OnRespawn();
}

void AShooterPickup::FinishRespawn()
{
	SetActorEnableCollision(true);
	SetActorTickEnabled(true);
}
