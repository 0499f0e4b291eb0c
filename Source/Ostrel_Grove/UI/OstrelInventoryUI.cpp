#include "Ostrel_Grove/UI/OstrelInventoryUI.h"

#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
const FLinearColor PanelColor(0.02f, 0.02f, 0.02f, 0.85f);
const FLinearColor LineColor(0.9f, 0.88f, 0.82f, 1.0f);
} // namespace

void UOstrelInventoryUI::SetupInventory(AOstrelPlayer* Player)
{
	Unbind();
	OwningPawn = Player;
	BoundInventory = Player ? Player->Inventory.Get() : nullptr;
	if (UOstrelInventory* Inventory = BoundInventory.Get())
	{
		InventoryChangedHandle = Inventory->OnInventoryChanged.AddUObject(this, &UOstrelInventoryUI::RefreshInventoryDisplay);
	}
	RefreshInventoryDisplay();
}

void UOstrelInventoryUI::Unbind()
{
	if (UOstrelInventory* Inventory = BoundInventory.Get())
	{
		Inventory->OnInventoryChanged.Remove(InventoryChangedHandle);
	}
	InventoryChangedHandle.Reset();
	BoundInventory = nullptr;
}

void UOstrelInventoryUI::RefreshInventoryDisplay()
{
	SlotLines.Reset();
	if (const UOstrelInventory* Inventory = BoundInventory.Get())
	{
		for (int32 Index = 0; Index < Inventory->Items.Num(); ++Index)
		{
			const FOstrelItemInstance& Item = Inventory->Items[Index];
			const UOstrelItem* ItemDef = Item.ItemData.Get();
			const FString Name = ItemDef ? ItemDef->DisplayName.ToString() : Item.CachedDisplayName;
			SlotLines.Add(FString::Printf(TEXT("%d. %s x%d"), Index + 1, *Name, Item.StackCount));
		}
	}
	if (!SlotList)
	{
		return;
	}
	SlotList->ClearChildren();
	for (const FString& Line : SlotLines)
	{
		SlotList->AddSlot().AutoHeight()[SNew(STextBlock)
											  .Text(FText::FromString(Line))
											  .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 20.0f))
											  .ColorAndOpacity(LineColor)];
	}
}

TSharedRef<SWidget> UOstrelInventoryUI::RebuildWidget()
{
	TSharedRef<SWidget> Root =
		SNew(SBorder)
			.BorderImage(FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox"))))
			.BorderBackgroundColor(PanelColor)
			.Padding(FMargin(24.0f))[SNew(SVerticalBox)
										 + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 0.0f, 0.0f, 12.0f)
											   [SNew(STextBlock)
													   .Text(FText::FromString(TEXT("INVENTORY")))
													   .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 28.0f))
													   .ColorAndOpacity(LineColor)]
										 + SVerticalBox::Slot().AutoHeight()[SAssignNew(SlotList, SVerticalBox)]
										 + SVerticalBox::Slot().AutoHeight().Padding(0.0f, 12.0f, 0.0f, 0.0f)
											   [SNew(STextBlock)
													   .Text(FText::FromString(TEXT("Press [1-9] to use item, [Tab] to close")))
													   .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 16.0f))
													   .ColorAndOpacity(LineColor)]];
	RefreshInventoryDisplay();
	return Root;
}

void UOstrelInventoryUI::NativeDestruct()
{
	SlotList.Reset();
	Super::NativeDestruct();
}
