#pragma once

#include "Core/Delegate.h"
#include "Core/Guid.h"
#include "Core/Set.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "Engine/Components/ActorComponent.h"
#include "Ostrel_Grove/Items/OstrelItem.h"

#include "OstrelInventory.generated.h"

class AOstrelPlayer;

// The outcome of an item operation.
UENUM(BlueprintType)
enum class EInventoryResult : uint8
{
	Success,
	Failed,
	InventoryFull,
	InvalidItem,
	NotEnoughItems,
	NotAuthoritative,
};

// One stack in one slot, named everywhere by its UniqueId (never by its slot).
USTRUCT(BlueprintType)
struct FOstrelItemInstance
{
	GENERATED_BODY()

	FOstrelItemInstance() : UniqueId(FGuid::NewGuid()) {}

	UPROPERTY(BlueprintReadOnly)
	FGuid UniqueId;
	UPROPERTY(BlueprintReadOnly)
	TSoftObjectPtr<UOstrelItem> ItemData;
	UPROPERTY(BlueprintReadWrite)
	int32 StackCount = 1;
	// Remaining durability; -1 when the item does not wear.
	UPROPERTY(BlueprintReadWrite)
	float Durability = -1.0f;
	UPROPERTY(BlueprintReadWrite)
	FString CustomData;
	UPROPERTY(BlueprintReadOnly)
	FString CachedDisplayName;
	UPROPERTY(BlueprintReadOnly)
	FString CachedDescription;
	UPROPERTY(BlueprintReadOnly)
	EOstrelItemCategory CachedCategory = EOstrelItemCategory::Misc;
	UPROPERTY(BlueprintReadOnly)
	bool bCachedUsable = false;
};

DECLARE_MULTICAST_DELEGATE(FOnInventoryChanged);

// The player's inventory: a bounded list of stacks that only the server changes; the owning client sees it by
// replication and asks the server to use items.
UCLASS(BlueprintType)
class UOstrelInventory : public UActorComponent
{
	GENERATED_BODY()

public:
	explicit UOstrelInventory(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	int32 MaxSlots = 20;
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bAllowDropping = true;
	// The slots in order; only the owner receives them.
	UPROPERTY(ReplicatedUsing = OnRep_Items, BlueprintReadOnly)
	TArray<FOstrelItemInstance> Items;

	FOnInventoryChanged OnInventoryChanged;

	// Server: adds Count units of the item, filling partial stacks of its kind first and then new slots; durability -1
	// means the item's full durability. Nothing is added unless all of it fits (InventoryFull). Failed while the
	// owner's death is unresolved or without authority.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult AddItem(UOstrelItem* ItemDef, int32 Count, float InitialDurability);
	// The units of the item's kind the inventory holds.
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 CountItemsOfType(const UOstrelItem* ItemDef) const;
	// Authority only: empties the inventory.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void ClearInventory();
	// Asks the server to use the item of a slot: Success when the request was sent; InvalidItem for a slot outside
	// the items; Failed for an item without identity or while the player may not act.
	EInventoryResult RequestUseItemInSlot(int32 SlotIndex);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerUseItem(const FGuid& ItemId, const FGuid& RequestId);
	virtual bool ServerUseItem_Validate(const FGuid& ItemId, const FGuid& RequestId);
	virtual void ServerUseItem_Implementation(const FGuid& ItemId, const FGuid& RequestId);

	UFUNCTION()
	void OnRep_Items();

private:
	bool IsOwnerDead() const;
	// Whether the owner is not a player or is a player that may act now.
	bool OwnerAcceptsGameplayInput() const;
	static bool IsSameKind(const FOstrelItemInstance& Stack, const UOstrelItem* ItemDef);
	// The units of the kind that fit: space left in matching stacks plus free slots.
	int32 GetSpaceFor(const UOstrelItem* ItemDef, float Durability) const;
	void ApplyUseEffect(const UOstrelItem& ItemDef) const;

	// The identities the inventory holds; the server refuses a second stack with one of them.
	TSet<FGuid> UsedItemIds;
};
