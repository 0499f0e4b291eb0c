#pragma once

#include "Engine/Assets/MaterialInterface.h"

#include "MaterialInstance.generated.h"

USTRUCT(BlueprintType)
struct FScalarParameterValue
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FMaterialParameterInfo ParameterInfo;
	UPROPERTY(EditAnywhere)
	float ParameterValue = 0.0f;
};

USTRUCT(BlueprintType)
struct FVectorParameterValue
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FMaterialParameterInfo ParameterInfo;
	UPROPERTY(EditAnywhere)
	FLinearColor ParameterValue = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
};

// A material drawn with some parameters changed: its own values win, everything else comes from Parent.
UCLASS(Abstract, BlueprintType)
class UMaterialInstance : public UMaterialInterface
{
	GENERATED_BODY()

public:
	UMaterialInstance() = default;

	UPROPERTY(EditAnywhere, BlueprintReadOnly)
	TObjectPtr<UMaterialInterface> Parent;
	UPROPERTY(EditAnywhere)
	TArray<FScalarParameterValue> ScalarParameterValues;
	UPROPERTY(EditAnywhere)
	TArray<FVectorParameterValue> VectorParameterValues;

	UMaterial* GetMaterial() override;
	const UMaterial* GetMaterial() const override;
	bool GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue) const override;
	bool GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue) const override;

protected:
	// Sets the instance's own value, adding it when the instance had none.
	void SetScalarParameterValueInternal(FName ParameterName, float Value);
	void SetVectorParameterValueInternal(FName ParameterName, const FLinearColor& Value);
	void ClearParameterValuesInternal();

private:
	// Parent chains are short; a cycle (an instance made its own ancestor) is cut at this depth instead of
	// recursing forever.
	static constexpr int32 MaxParentDepth = 32;
	const UMaterial* FindMaterial(int32 Depth) const;
	bool FindScalar(FName Name, float& OutValue, int32 Depth) const;
	bool FindVector(FName Name, FLinearColor& OutValue, int32 Depth) const;
};
