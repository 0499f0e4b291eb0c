#pragma once

#include "Core/String.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"

// The stacks of an inventory in slot order, "<item> x<count> durability <d> id <guid>" joined by ", ", or "nothing":
// the test server and the signed-in client log what a player holds in the same words, so a test can compare them.
inline FString DescribeInventory(const UOstrelInventory& Inventory)
{
	FString Text;
	for (const FOstrelItemInstance& Stack : Inventory.Items)
	{
		Text += FString::Printf(TEXT("%s%s x%d durability %.1f id %s"), Text.IsEmpty() ? TEXT("") : TEXT(", "),
			*Stack.ItemData.ToString(), Stack.StackCount, Stack.Durability, *Stack.UniqueId.ToString());
	}
	return Text.IsEmpty() ? FString(TEXT("nothing")) : Text;
}
