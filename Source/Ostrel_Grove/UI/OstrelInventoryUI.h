#pragma once

#include "Core/Guid.h"
#include "Core/Text.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Assets/Texture2D.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Items/OstrelItem.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelInventoryUI.generated.h"

class AOstrelPlayer;
class SButton;
class SScrollBox;
class STextBlock;
class SVerticalBox;
struct FSlateBrush;

// What the inventory screen shows of one slot: the item's definition where it resolves, else the values the stack
// carries. An empty slot keeps its index and the defaults.
USTRUCT(BlueprintType)
struct FInventorySlotData
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	int32 SlotIndex = -1;
	UPROPERTY(BlueprintReadOnly)
	bool bHasItem = false;
	UPROPERTY(BlueprintReadOnly)
	FText ItemName;
	UPROPERTY(BlueprintReadOnly)
	FText ItemDescription;
	UPROPERTY(BlueprintReadOnly)
	EOstrelItemCategory Category = EOstrelItemCategory::Misc;
	UPROPERTY(BlueprintReadOnly)
	int32 StackCount = 0;
	UPROPERTY(BlueprintReadOnly)
	TObjectPtr<UTexture2D> Icon;
	UPROPERTY(BlueprintReadOnly)
	bool bUsable = false;
	// Percent of condition left; -1 when the item does not wear.
	UPROPERTY(BlueprintReadOnly)
	float Durability = -1.0f;
};

// The local player's inventory screen: one row per slot, the selected slot's details beside the list, and use and
// drop actions. It never changes the inventory: it reads the component and asks the server, one request at a time;
// only the reply that names both the request and its item releases the screen for the next one.
UCLASS()
class UOstrelInventoryUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelInventoryUI() = default;

	TSharedRef<SWidget> RebuildWidget() override;
	void NativeConstruct() override;
	void NativeDestruct() override;
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;
	FReply NativeOnPreviewKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;
	FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent) override;

	// Binds the screen to the pawn's inventory, leaving the one it was bound to; any awaited request is forgotten.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void SetupInventory(AOstrelPlayer* Player);
	// Announces every slot to scripts and rebuilds the rows.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void RefreshInventoryDisplay();
	UFUNCTION(BlueprintPure, Category = "Inventory")
	FInventorySlotData GetSlotData(int32 SlotIndex) const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	TArray<FInventorySlotData> GetAllSlotData() const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 GetMaxSlots() const;
	UFUNCTION(BlueprintPure, Category = "Inventory")
	int32 GetUsedSlots() const;

	// Selects the slot (clamped to the slots) and shows its details.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void SelectSlot(int32 SlotIndex);
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void OnSlotClicked(int32 SlotIndex);
	// Drops one of the slot's stack, when it holds one.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void OnSlotRightClicked(int32 SlotIndex);
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void UseItemAtSlot(int32 SlotIndex);
	// Asks to drop one item of the slot's stack.
	UFUNCTION(BlueprintCallable, Category = "Inventory")
	void DropItemAtSlot(int32 SlotIndex);
	// Moves the selection one slot up (-1) or down (+1), stopping at the ends, and scrolls its row into view.
	void MoveSelection(int32 Step);

	// The server's answers to the awaited request; any other answer is ignored.
	void HandleUseResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId);
	void HandleDropResult(const FOstrelItemInstance& Item, bool bSuccess, const FGuid& RequestId);
	// Shows the slow-confirmation notice once a request has waited long enough at NowSeconds.
	void UpdateConfirmationTimeout(double NowSeconds);

	// The category's name as the screen shows it.
	static FString GetCategoryLabel(EOstrelItemCategory Category);
	// How long a request waits before the screen says the server is slow.
	static constexpr double SlowConfirmationSeconds = 8.0;

	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_OnInventoryOpened();
	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_OnInventoryClosed();
	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_UpdateSlotWidget(int32 SlotIndex, const FInventorySlotData& SlotData);
	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_OnInventoryChanged();
	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_OnSlotSelected(int32 SlotIndex, const FInventorySlotData& SlotData);
	UFUNCTION(BlueprintImplementableEvent, Category = "Inventory")
	void BP_OnItemUsed(int32 SlotIndex, bool bSuccess, const FText& ItemName);

	UPROPERTY(BlueprintReadOnly, Category = "Inventory")
	int32 SelectedSlotIndex = -1;
	// Columns of a grid layout a script may build; the list itself shows one slot per row.
	UPROPERTY(EditAnywhere, BlueprintReadOnly, Category = "Inventory")
	int32 GridColumns = 5;
	// The selected slot's item (zero for an empty slot): the selection follows it when slots shift.
	FGuid SelectedItemId;

	// The awaited request: its item, its identity and its kind.
	FGuid PendingItemId;
	FGuid PendingRequestId;
	bool bPendingIsDrop = false;

	UPROPERTY()
	TWeakObjectPtr<AOstrelPlayer> OwningPlayer;
	UPROPERTY()
	TWeakObjectPtr<UOstrelInventory> CachedInventory;

	// The handles of the tree last built.
	TSharedPtr<SVerticalBox> SlotListBox;
	TSharedPtr<STextBlock> TitleText;
	TSharedPtr<STextBlock> DescriptionText;
	TSharedPtr<STextBlock> SelectedNameText;
	TSharedPtr<STextBlock> SelectedMetaText;
	TSharedPtr<FSlateBrush> DetailIconBrush;
	FInventorySlotData SelectedSlotData;
	TSharedPtr<STextBlock> StatusText;
	TSharedPtr<SScrollBox> SlotScrollBox;
	TSharedPtr<SScrollBox> DescriptionScrollBox;
	// The item the details pane last showed; a new one starts its description at the top.
	FGuid DetailsItemId;
	// One entry per slot, index = slot, refilled with every row rebuild.
	TArray<TSharedPtr<STextBlock>> RowIndexLabels;
	TArray<TSharedPtr<SWidget>> RowWidgets;
	TArray<TSharedPtr<SButton>> RowActionButtons;
	TArray<TSharedPtr<FSlateBrush>> RowIconBrushes;
	// The icons the rows draw, kept from collection while they do.
	UPROPERTY(Transient)
	TArray<TObjectPtr<UTexture2D>> NativeIconTextures;

	bool bAwaitingServer = false;
	// Platform time the awaited request was sent; -1 when none.
	double PendingSinceSeconds = -1.0;
	bool bSlowNoticeShown = false;

private:
	UFUNCTION()
	void HandleInventoryChanged();
	UFUNCTION()
	void HandleActionResult(const FGuid& RequestId, const FOstrelItemInstance& Item, bool bSuccess, bool bDrop);

	void BindInventory();
	void UnbindInventory();
	void ClearRequestState();
	// Records the request before it is sent: on the server its reply arrives while it is being sent.
	void BeginRequest(const FGuid& ItemId, bool bDrop, const TCHAR* Status);
	void SetStatus(const FString& Status);
	bool IsSelected(int32 SlotIndex) const { return SlotIndex == SelectedSlotIndex; }

	void RefreshSlotRows();
	void AddSlotRow(int32 SlotIndex);
	void RefreshSelectionDetails();
	FReply CloseFromScreen();
	TSharedRef<SWidget> BuildHeader();
	TSharedRef<SWidget> BuildDetailsPane();

	FDelegateHandle InventoryChangedHandle;
	FDelegateHandle ActionResultHandle;
};
