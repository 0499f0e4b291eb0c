#pragma once

#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/SubclassOf.h"
#include "Engine/Assets/DataTable.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/TimerHandle.h"
#include "PhysicsCore/HitResult.h"

#include "ShooterPickup.generated.h"

class AShooterWeapon;
class UPrimitiveComponent;
class USphereComponent;
class UStaticMesh;
class UStaticMeshComponent;

// A row of the weapon table: what a pickup looks like and which weapon it gives.
USTRUCT(BlueprintType)
struct FWeaponTableRow : public FTableRowBase
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TSoftObjectPtr<UStaticMesh> StaticMesh;
	UPROPERTY(EditAnywhere)
	TSubclassOf<AShooterWeapon> WeaponToSpawn;
};

// A weapon lying in the level: whoever carries weapons and walks into it gets one of its kind. It then disappears
// and comes back after a while.
UCLASS(Abstract)
class AShooterPickup : public AActor
{
	GENERATED_BODY()

public:
	explicit AShooterPickup(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION()
	virtual void OnOverlap(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
		bool bFromSweep, const FHitResult& SweepResult);

	// The pickup is back: designers show their effect here and then call FinishRespawn.
	UFUNCTION(BlueprintImplementableEvent)
	void BP_OnRespawn();

	USphereComponent* GetSphereCollision() const { return SphereCollision; }
	UStaticMeshComponent* GetMesh() const { return Mesh; }
	TSubclassOf<AShooterWeapon> GetWeaponClass() const { return WeaponClass; }

	void OnConstruction(const FTransform& Transform) override;

	UPROPERTY(EditAnywhere, Category = "Pickup")
	FDataTableRowHandle WeaponType;
	UPROPERTY(EditAnywhere, Category = "Pickup")
	float RespawnTime = 4.0f;

protected:
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Makes the shown pickup collide and tick again.
	UFUNCTION(BlueprintCallable)
	void FinishRespawn();

private:
	void RespawnPickup();

	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<USphereComponent> SphereCollision;
	UPROPERTY(VisibleAnywhere, Category = "Components")
	TObjectPtr<UStaticMeshComponent> Mesh;

	TSubclassOf<AShooterWeapon> WeaponClass;
	FTimerHandle RespawnTimer;
};
