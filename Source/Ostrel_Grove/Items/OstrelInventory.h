#pragma once

#include "Core/Delegate.h"
#include "Core/Function.h"
#include "Core/Guid.h"
#include "Core/Set.h"
#include "CoreUObject/SoftObjectPtr.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/World/TimerHandle.h"
#include "Ostrel_Grove/Items/OstrelItem.h"

#include "OstrelInventory.generated.h"

class ACharacter;
class AOstrelPlayer;
class USoundBase;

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
	// Remaining durability; -1 in a fresh record, 0 for a stored kind that does not wear.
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
DECLARE_MULTICAST_DELEGATE_TwoParams(FOnItemUsed, const FOstrelItemInstance& /*Item*/, bool /*bSuccess*/);
DECLARE_MULTICAST_DELEGATE_FourParams(FOnInventoryActionResult, const FGuid& /*RequestId*/, const FOstrelItemInstance& /*Item*/,
	bool /*bSuccess*/, bool /*bDrop*/);

// The player's inventory: a bounded list of stacks that only the server changes. The owning client sees it by
// replication and asks the server to use, drop or swap; every change on the server is saved with the profile.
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
	// Drops are refused while this is false.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bAllowDropping = true;

	FOnInventoryChanged OnInventoryChanged;
	FOnItemUsed OnItemUsed;
	FOnItemUsed OnItemDropped;
	// The outcome of a use or drop request, with the request's id.
	FOnInventoryActionResult OnActionResult;

	// The slots in order; only the owner receives them.
	UPROPERTY(ReplicatedUsing = OnRep_Items, BlueprintReadOnly)
	TArray<FOstrelItemInstance> Items;

	// Server: adds Count units, filling partial stacks of the same kind and condition first, then new slots; all of
	// it fits or nothing is added. InitialDurability -1 asks for a fresh instance of a kind that wears.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult AddItem(UOstrelItem* ItemDef, int32 Count, float InitialDurability);
	UFUNCTION(BlueprintPure, Category = "Inventory")
	bool HasSpaceForItem(const UOstrelItem* ItemDef, int32 Count, float InitialDurability) const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 CountItemsOfType(const UOstrelItem* ItemDef) const;
	// Removes Count units of one stack, the whole stack when Count reaches its size.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult RemoveItemById(const FGuid& UniqueId, int32 Count);
	// Removes up to Count units of the kind, newest slots first; answers the units removed.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	int32 RemoveItemsByType(const UOstrelItem* ItemDef, int32 Count);
	// Authority only: empties the inventory.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void ClearInventory();
	UFUNCTION(BlueprintPure, Category = "Inventory")
	bool FindItemById(const FGuid& UniqueId, FOstrelItemInstance& OutItem, int32& OutSlotIndex) const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	bool GetItemAtSlot(int32 SlotIndex, FOstrelItemInstance& OutItem) const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	TArray<FOstrelItemInstance> GetAllItems() const { return Items; }
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 GetUsedSlotCount() const { return Items.Num(); }
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 GetFreeSlotCount() const { return MaxSlots - Items.Num(); }

	// The add itself, after AddItem's checks of the owner and the machine.
	EInventoryResult AddItemAuthoritative(UOstrelItem* ItemDef, int32 Count, float InitialDurability);
	// An add that stays only when Commit answers true; otherwise the inventory is left exactly as it was and no change
	// is announced. Commit runs with the new units already in the inventory, so a save it writes lists them.
	EInventoryResult AddItemTransactional(UOstrelItem* ItemDef, int32 Count, float InitialDurability, const TFunction<bool()>& Commit);
	// Replaces the whole inventory with stored stacks; false, and nothing changes, when any of them is not sound.
	bool RestoreItems(const TArray<FOstrelItemInstance>& NewItems);

	// Use and drop requests: Success means the request went to the server; its outcome arrives as events carrying
	// the request id.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult UseItem(int32 SlotIndex);
	EInventoryResult RequestUseItem(int32 SlotIndex, const FGuid& RequestId);
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult DropItem(int32 SlotIndex, int32 Count);
	EInventoryResult RequestDropItem(int32 SlotIndex, int32 Count, const FGuid& RequestId);
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	EInventoryResult SwapSlots(int32 SlotA, int32 SlotB);

	// Where a pickup dropped by Pawn goes: on walkable ground in front of it (or around it), in reach and in the open.
	static bool PlaceItemDrop(ACharacter* Pawn, FVector& OutLocation);

	// Clients never obtain items by asking: every call fails validation.
	UFUNCTION(Server, Reliable, WithValidation)
	void ServerAddItem(UOstrelItem* ItemDef, int32 Count);
	virtual bool ServerAddItem_Validate(UOstrelItem* ItemDef, int32 Count);
	virtual void ServerAddItem_Implementation(UOstrelItem* ItemDef, int32 Count);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerUseItem(const FGuid& ItemId, const FGuid& RequestId);
	virtual bool ServerUseItem_Validate(const FGuid& ItemId, const FGuid& RequestId);
	virtual void ServerUseItem_Implementation(const FGuid& ItemId, const FGuid& RequestId);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerDropItem(const FGuid& ItemId, int32 Count, const FGuid& RequestId);
	virtual bool ServerDropItem_Validate(const FGuid& ItemId, int32 Count, const FGuid& RequestId);
	virtual void ServerDropItem_Implementation(const FGuid& ItemId, int32 Count, const FGuid& RequestId);

	UFUNCTION(Server, Reliable, WithValidation)
	void ServerSwapSlots(int32 SlotA, int32 SlotB);
	virtual bool ServerSwapSlots_Validate(int32 SlotA, int32 SlotB);
	virtual void ServerSwapSlots_Implementation(int32 SlotA, int32 SlotB);

	UFUNCTION(Client, Reliable)
	void ClientItemUseResult(const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId);
	virtual void ClientItemUseResult_Implementation(const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId);

	UFUNCTION(Client, Reliable)
	void ClientItemDropResult(const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId);
	virtual void ClientItemDropResult_Implementation(const FGuid& ItemId, const FString& DisplayName, bool bSuccess, const FGuid& RequestId);

	// The use sound, heard by the user only.
	UFUNCTION(Client, Unreliable)
	void ClientPlayUseSound(USoundBase* Sound, const FVector& Location);
	virtual void ClientPlayUseSound_Implementation(USoundBase* Sound, const FVector& Location);

	UFUNCTION()
	void OnRep_Items();
	// Saves the player's profile after every change on the server, at once: a change the player saw must survive a
	// crash. The outbox, not the inventory, merges saves still waiting to be posted.
	UFUNCTION()
	void PersistInventory();

private:
	bool IsOwnerDead() const;
	// Whether the owner is not a player or is a player that may act now.
	bool OwnerAcceptsGameplayInput() const;
	static bool IsSameKind(const FOstrelItemInstance& Stack, const UOstrelItem* ItemDef);
	// The durability new units of the kind get, or false when InitialDurability does not suit the kind.
	static bool GetEffectiveDurability(const UOstrelItem& ItemDef, float InitialDurability, float& OutDurability);
	int32 FindSlotById(const FGuid& UniqueId) const;
	// Removes the stack at the slot and forgets its identity.
	void RemoveSlot(int32 SlotIndex);
	// The id a new stack gets: its own, unless the inventory already holds that one.
	FGuid MakeUnusedId(const FGuid& Proposed) const;

	void ApplyUseEffect(AOstrelPlayer& Player, const UOstrelItem& ItemDef) const;
	void PlayUseSound(const AOstrelPlayer& Player, const UOstrelItem& ItemDef);
	// Takes the wear of one use from the stack at the slot; the stack goes when it is used up.
	void WearStack(int32 SlotIndex, const UOstrelItem& ItemDef);
	// Puts N units of the stack into the world in front of the player; false when there is no place or no pickup.
	bool SpawnDrop(AOstrelPlayer& Player, const FOstrelItemInstance& Stack, UOstrelItem& ItemDef, int32 Count);
	void SendUseResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId);
	void SendDropResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId);
	// A result record that only names the requested item.
	static FOstrelItemInstance MakeResultItem(const FGuid& ItemId, const FString& DisplayName = FString());

	// The identities the inventory holds; the server gives no new stack one of them.
	TSet<FGuid> UsedItemIds;
	// Set while a transactional add runs: the add announces nothing, and a second transaction is refused.
	bool bSuppressChangeEvents = false;
};
