#pragma once

#include "CoreUObject/WeakObjectPtr.h"
#include "UMG/Blueprint/UserWidget.h"

#include "OstrelInventoryUI.generated.h"

class AOstrelPlayer;
class STextBlock;
class SVerticalBox;
class UOstrelInventory;

// The inventory overlay: one line per slot ("1. Almond Water x3") and the hint of its keys, redrawn whenever the
// player's inventory changes.
UCLASS()
class UOstrelInventoryUI : public UUserWidget
{
	GENERATED_BODY()

public:
	UOstrelInventoryUI() = default;

	// Binds the widget to the pawn's inventory, leaving the one it was bound to before.
	void SetupInventory(AOstrelPlayer* Player);
	// Redraws the slots from the bound inventory.
	void RefreshInventoryDisplay();
	// The lines the slots show, top first.
	const TArray<FString>& GetSlotLines() const { return SlotLines; }

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void NativeDestruct() override;

private:
	void Unbind();

	TWeakObjectPtr<AOstrelPlayer> OwningPawn;
	TWeakObjectPtr<UOstrelInventory> BoundInventory;
	FDelegateHandle InventoryChangedHandle;
	TArray<FString> SlotLines;
	TSharedPtr<SVerticalBox> SlotList;
};
