#pragma once

#include "CoreUObject/ObjectPtr.h"
#include "Engine/Components/MeshComponent.h"
#include "Engine/Assets/StaticMesh.h"

#include "StaticMeshComponent.generated.h"

// A primitive that shows a static mesh asset and collides with its simple collision: the mesh's boxes, or its
// bounds box when it has none.
UCLASS(BlueprintType)
class UStaticMeshComponent : public UMeshComponent
{
	GENERATED_BODY()

public:
	explicit UStaticMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// True when the mesh changed; bounds and collision follow at once.
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const { return StaticMesh; }

	// Drawn from its plain geometry, never as a virtualised (Nanite) mesh: thin and flat pieces need it.
	UPROPERTY(EditAnywhere)
	bool bForceDisableNanite = false;
	// Triangles wound the other way, so the back of a one-sided panel is the side drawn.
	UPROPERTY(EditAnywhere)
	bool bReverseCulling = false;
	void SetForceDisableNanite(bool bInForceDisableNanite) { bForceDisableNanite = bInForceDisableNanite; }
	void SetReverseCulling(bool bInReverseCulling) { bReverseCulling = bInReverseCulling; }

	// The component's own material for the slot, else the mesh's.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	// The mesh's slots, or the component's own where it sets more.
	int32 GetNumMaterials() const override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

protected:
	// The mesh's collision boxes in its own space (its bounds box for a mesh without any); empty without a mesh.
	void GetMeshCollisionBoxes(TArray<FStaticMeshCollisionBox>& OutBoxes) const;

	UPROPERTY(EditAnywhere)
	TObjectPtr<UStaticMesh> StaticMesh;
};
