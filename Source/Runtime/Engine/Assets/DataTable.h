#pragma once

#include "Core/Map.h"
#include "Core/Name.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "CoreUObject/Object.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/ScriptStruct.h"

#include "DataTable.generated.h"

// The base of every data table row structure.
USTRUCT(BlueprintType)
struct FTableRowBase
{
	GENERATED_BODY()

	FTableRowBase() = default;
	virtual ~FTableRowBase() = default;
};

// A table of rows of one structure, found by row name: designer data such as which weapon a pickup gives.
UCLASS(BlueprintType)
class UDataTable : public UObject
{
	GENERATED_BODY()

public:
	UDataTable() = default;

	// The structure every row has; rows of another one are refused.
	UPROPERTY(VisibleAnywhere)
	TObjectPtr<UScriptStruct> RowStruct;

	template <typename T>
	bool AddRow(FName RowName, const T& Row)
	{
		if (RowName.IsNone() || !RowStruct || RowStruct != T::StaticStruct())
		{
			return false;
		}
		Rows.Add(RowName, MakeShared<T>(Row));
		return true;
	}
	// The row, or null (with a warning naming ContextString) when there is no such row or it has another structure.
	template <typename T>
	T* FindRow(FName RowName, const FString& ContextString) const
	{
		if (RowStruct != T::StaticStruct())
		{
			WarnRowStructMismatch(ContextString);
			return nullptr;
		}
		return static_cast<T*>(FindRowUnchecked(RowName, ContextString));
	}
	TArray<FName> GetRowNames() const;
	void RemoveRow(FName RowName) { Rows.Remove(RowName); }
	void EmptyTable() { Rows.Empty(); }

private:
	FTableRowBase* FindRowUnchecked(FName RowName, const FString& ContextString) const;
	void WarnRowStructMismatch(const FString& ContextString) const;

	TMap<FName, TSharedPtr<FTableRowBase>> Rows;
};

// One row of one table, as a property names it.
USTRUCT(BlueprintType)
struct FDataTableRowHandle
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TObjectPtr<const UDataTable> DataTable;
	UPROPERTY(EditAnywhere)
	FName RowName;

	bool IsNull() const { return DataTable == nullptr && RowName.IsNone(); }
	// Null without a table or row.
	template <typename T>
	T* GetRow(const FString& ContextString) const
	{
		return DataTable ? DataTable->FindRow<T>(RowName, ContextString) : nullptr;
	}
};
