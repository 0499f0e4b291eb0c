/*
 * Holds the untemplated half of row lookup, including the warnings logged when a lookup fails.
 */
#include "Engine/Assets/DataTable.h"

#include "Core/Logging.h"

TArray<FName> UDataTable::GetRowNames() const
{
	TArray<FName> Names;
	Rows.GetKeys(Names);
	return Names;
}

// Does not check the row type: FindRow compares RowStruct before calling and casts the result, so
// any new caller must do the same.
FTableRowBase* UDataTable::FindRowUnchecked(FName RowName, const FString& ContextString) const
{
	const TSharedPtr<FTableRowBase>* Found = Rows.Find(RowName);
	if (!Found)
	{
		UE_LOG(LogTemp, Warning, TEXT("%s: the data table %s has no row '%s'."), *ContextString, *GetName(), *RowName.ToString());
		return nullptr;
	}
	return Found->Get();
}

void UDataTable::WarnRowStructMismatch(const FString& ContextString) const
{
	UE_LOG(LogTemp, Warning, TEXT("%s: the rows of the data table %s are of another structure."), *ContextString, *GetName());
}
