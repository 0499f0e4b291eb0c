/*
 * Gives one material slot its own dynamic instance, built over the supplied material or the one
 * already there, and puts that instance back into the slot.
 */
#include "Core/Logging.h"
#include "CoreUObject/Casts.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Components/PrimitiveComponent.h"

UMaterialInstanceDynamic* UPrimitiveComponent::CreateDynamicMaterialInstance(int32 ElementIndex, UMaterialInterface* SourceMaterial,
	FName OptionalName)
{
	UMaterialInterface* Material = GetMaterial(ElementIndex);
	if (SourceMaterial)
	{
		SetMaterial(ElementIndex, SourceMaterial);
		Material = SourceMaterial;
	}
	if (!Material)
	{
		UE_LOG(LogTemp, Warning, TEXT("CreateDynamicMaterialInstance on %s: material index %d has no material."), *GetPathName(),
			ElementIndex);
		return nullptr;
	}
	// A dynamic instance already in place is returned as it is, and OptionalName goes unused.
	if (UMaterialInstanceDynamic* Existing = Cast<UMaterialInstanceDynamic>(Material))
	{
		return Existing;
	}
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, this, OptionalName);
	SetMaterial(ElementIndex, Instance);
	return Instance;
}
