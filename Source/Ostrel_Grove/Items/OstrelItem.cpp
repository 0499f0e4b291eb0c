/*
 * Turns an item definition into a stack that starts with the definition's display fields and
 * durability, and gives the asset its primary id.
 */
#include "Ostrel_Grove/Items/OstrelItem.h"

#include "Core/Math/MathUtility.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"

FOstrelItemInstance UOstrelItem::CreateInstance(int32 Count) const
{
	FOstrelItemInstance Instance;
	Instance.ItemData = this;
	// The inner Max keeps the range valid: with MaxStackSize 0, a Count of 5 gives 1.
	Instance.StackCount = FMath::Clamp(Count, 1, FMath::Max(1, MaxStackSize));
	Instance.Durability = bHasDurability ? MaxDurability : -1.0f;
	Instance.CachedDisplayName = DisplayName.ToString();
	Instance.CachedDescription = Description.ToString();
	Instance.CachedCategory = Category;
	Instance.bCachedUsable = bUsable;
	return Instance;
}

FPrimaryAssetId UOstrelItem::GetPrimaryAssetId() const
{
	return FPrimaryAssetId(FPrimaryAssetType(TEXT("OstrelItem")), ItemId);
}
