#pragma once

#include "Core/Math/Vector.h"
#include "Core/String.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/GameFramework/Actor.h"
#include "PhysicsCore/HitResult.h"

#include "OstrelItemPickup.generated.h"

class AOstrelPlayer;
class UOstrelItem;
class UPrimitiveComponent;
class USoundBase;
class USphereComponent;
class UStaticMeshComponent;

// One stack lying in the world. A player takes it whole by walking into its sphere; the server checks reach and
// space. A supply of the level generator carries a loot claim, so that it can be taken only once per world.
UCLASS(BlueprintType)
class AOstrelItemPickup : public AActor
{
	GENERATED_BODY()

public:
	AOstrelItemPickup();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void Tick(float DeltaTime) override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly, ReplicatedUsing = OnRep_ItemData)
	TSoftObjectPtr<UOstrelItem> ItemData;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Replicated)
	int32 StackCount = 1;
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Replicated)
	float Durability = -1.0f;
	// How far from the player's capsule the stack can be taken (at most 3 m are honoured).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float PickupRadius = 100.0f;
	// False while a pickup is being processed.
	UPROPERTY(EditAnywhere, BlueprintReadWrite, Replicated)
	bool bCanPickup = true;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TSoftObjectPtr<USoundBase> PickupSound;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
	TObjectPtr<UStaticMeshComponent> MeshComponent;
	UPROPERTY(VisibleAnywhere, BlueprintReadOnly)
	TObjectPtr<USphereComponent> InteractionSphere;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BobAmplitude = 5.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float BobSpeed = 2.0f;
	// Degrees per second.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float RotationSpeed = 45.0f;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bAnimatePickup = false;

	UFUNCTION(BlueprintCallable, Category = "Pickup")
	void InitializePickup(UOstrelItem* ItemDef, int32 Count, float InitialDurability);
	// Scripts' way to take the stack; on a client it asks the server and answers true.
	UFUNCTION(BlueprintCallable, Category = "Pickup")
	bool TryPickup(AOstrelPlayer* Player);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerPickup(AOstrelPlayer* Player);
	virtual bool ServerPickup_Validate(AOstrelPlayer* Player);
	virtual void ServerPickup_Implementation(AOstrelPlayer* Player);

	// The pickup sound, heard by everyone near the spot.
	UFUNCTION(NetMulticast, Unreliable)
	void MulticastPlayPickupSound(USoundBase* Sound, const FVector& Location);
	virtual void MulticastPlayPickupSound_Implementation(USoundBase* Sound, const FVector& Location);

	UFUNCTION()
	void OnOverlapBegin(UPrimitiveComponent* OverlappedComponent, AActor* OtherActor, UPrimitiveComponent* OtherComp,
		int32 OtherBodyIndex, bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnRep_ItemData();

	// Authority only: the durable claim that must be consumed together with the taker's save.
	void SetLootClaim(const FString& InClaimDirectory, const FString& InClaimKey);
	const FString& GetClaimDirectory() const { return ClaimDirectory; }
	const FString& GetClaimKey() const { return ClaimKey; }
	// The player who dropped the stack: their overlaps in the moment of the drop do not take it back.
	void IgnoreOverlapsOfNow(AOstrelPlayer* Dropper);

	// Whether the player's capsule is within reach of the pickup.
	bool IsWithinReach(const AOstrelPlayer& Player) const;

	// The most of PickupRadius that counts towards reach, in centimetres.
	static constexpr float MaxPickupReach = 300.0f;

private:
	// The server's pickup: true when the stack went into the player's inventory and the pickup is being destroyed.
	bool RunServerPickup(AOstrelPlayer* Player);
	// The add into the inventory, through the loot claim when there is one.
	bool AddToInventory(AOstrelPlayer& Player, UOstrelItem& ItemDef);
	void UpdateVisuals();

	FString ClaimDirectory;
	FString ClaimKey;
	FVector MeshBaseOffset = FVector::ZeroVector;
	float BobTime = 0.0f;
	TWeakObjectPtr<AOstrelPlayer> IgnoredDropper;
	double DropTime = -1.0;
};
