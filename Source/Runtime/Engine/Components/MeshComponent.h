#pragma once

#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Components/PrimitiveComponent.h"

#include "MeshComponent.generated.h"

// A primitive drawn from a mesh asset; the mesh kinds (static, skeletal) derive from it.
UCLASS(Abstract)
class UMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	explicit UMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Materials set on the component, by element; a null entry keeps the mesh's own material for that element.
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<UMaterialInterface>> OverrideMaterials;

	int32 GetNumMaterials() const override { return OverrideMaterials.Num(); }
	int32 GetNumOverrideMaterials() const { return OverrideMaterials.Num(); }
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	// Grows the override list to reach ElementIndex; a negative index is ignored.
	void SetMaterial(int32 ElementIndex, UMaterialInterface* Material) override;
	void EmptyOverrideMaterials() { OverrideMaterials.Empty(); }
};
