/*
 * Resolves materials and parameters through a chain of instances. The public getters start the
 * private Find methods at depth 0, and these call themselves on each parent instance until a
 * value, a parent that is no instance, or the depth limit ends the walk. The setters change only
 * this instance's arrays, so a new value hides the parent's without altering it.
 */
#include "Engine/Assets/MaterialInstance.h"

#include "CoreUObject/Casts.h"
#include "Engine/Assets/Material.h"

UMaterial* UMaterialInstance::GetMaterial()
{
	return const_cast<UMaterial*>(FindMaterial(0));
}

const UMaterial* UMaterialInstance::GetMaterial() const
{
	return FindMaterial(0);
}

bool UMaterialInstance::GetScalarParameterValue(const FMaterialParameterInfo& ParameterInfo, float& OutValue) const
{
	return FindScalar(ParameterInfo.Name, OutValue, 0);
}

bool UMaterialInstance::GetVectorParameterValue(const FMaterialParameterInfo& ParameterInfo, FLinearColor& OutValue) const
{
	return FindVector(ParameterInfo.Name, OutValue, 0);
}

const UMaterial* UMaterialInstance::FindMaterial(int32 Depth) const
{
	if (!Parent || Depth >= MaxParentDepth)
	{
		return nullptr;
	}
	// Recursing through FindMaterial carries the depth along; calling the parent instance's
	// virtual GetMaterial would restart it at 0 and a cycle would never end.
	if (const UMaterialInstance* ParentInstance = Cast<UMaterialInstance>(Parent.Get()))
	{
		return ParentInstance->FindMaterial(Depth + 1);
	}
	return Parent->GetMaterial();
}

bool UMaterialInstance::FindScalar(FName Name, float& OutValue, int32 Depth) const
{
	// Own values are searched before the depth test, so an instance that is its own parent is
	// scanned at depths 0 to 32, then the lookup fails. If a name is listed twice, the first entry
	// wins.
	for (const FScalarParameterValue& Entry : ScalarParameterValues)
	{
		if (Entry.ParameterInfo.Name == Name)
		{
			OutValue = Entry.ParameterValue;
			return true;
		}
	}
	if (!Parent || Depth >= MaxParentDepth)
	{
		return false;
	}
	if (const UMaterialInstance* ParentInstance = Cast<UMaterialInstance>(Parent.Get()))
	{
		return ParentInstance->FindScalar(Name, OutValue, Depth + 1);
	}
	// The parent is no instance here, so its virtual lookup gives the final answer.
	return Parent->GetScalarParameterValue(Name, OutValue);
}

bool UMaterialInstance::FindVector(FName Name, FLinearColor& OutValue, int32 Depth) const
{
	for (const FVectorParameterValue& Entry : VectorParameterValues)
	{
		if (Entry.ParameterInfo.Name == Name)
		{
			OutValue = Entry.ParameterValue;
			return true;
		}
	}
	if (!Parent || Depth >= MaxParentDepth)
	{
		return false;
	}
	if (const UMaterialInstance* ParentInstance = Cast<UMaterialInstance>(Parent.Get()))
	{
		return ParentInstance->FindVector(Name, OutValue, Depth + 1);
	}
	return Parent->GetVectorParameterValue(Name, OutValue);
}

void UMaterialInstance::SetScalarParameterValueInternal(FName ParameterName, float Value)
{
	for (FScalarParameterValue& Entry : ScalarParameterValues)
	{
		// Overwrites the first match, the same entry FindScalar reads.
		if (Entry.ParameterInfo.Name == ParameterName)
		{
			Entry.ParameterValue = Value;
			return;
		}
	}
	FScalarParameterValue& Added = ScalarParameterValues.AddDefaulted_GetRef();
	Added.ParameterInfo.Name = ParameterName;
	Added.ParameterValue = Value;
}

void UMaterialInstance::SetVectorParameterValueInternal(FName ParameterName, const FLinearColor& Value)
{
	for (FVectorParameterValue& Entry : VectorParameterValues)
	{
		if (Entry.ParameterInfo.Name == ParameterName)
		{
			Entry.ParameterValue = Value;
			return;
		}
	}
	FVectorParameterValue& Added = VectorParameterValues.AddDefaulted_GetRef();
	Added.ParameterInfo.Name = ParameterName;
	Added.ParameterValue = Value;
}

void UMaterialInstance::ClearParameterValuesInternal()
{
	// Parent is kept, so lookups fall through to it afterwards.
	ScalarParameterValues.Empty();
	VectorParameterValues.Empty();
}
