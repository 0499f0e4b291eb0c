#pragma once

#include "Engine/Components/StaticMeshComponent.h"

#include "InstancedStaticMeshComponent.generated.h"

// One mesh drawn at many transforms relative to the component. Each instance collides like its own copy of the
// mesh, and hits on it name the instance in FHitResult::Item. Removing an instance moves the later ones down by one.
UCLASS(BlueprintType)
class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()

public:
	explicit UInstancedStaticMeshComponent(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The new instance's index. bWorldSpace takes the transform as a world one, relative to the component otherwise.
	int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices, bool bWorldSpace = false);
	// False for an index that is no instance.
	bool RemoveInstance(int32 InstanceIndex);
	bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
		bool bMarkRenderStateDirty = false, bool bTeleport = false);
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;
	void ClearInstances();
	int32 GetInstanceCount() const { return InstanceTransforms.Num(); }
	bool IsValidInstance(int32 InstanceIndex) const { return InstanceTransforms.IsValidIndex(InstanceIndex); }

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const override;

private:
	FTransform ToRelative(const FTransform& InstanceTransform, bool bWorldSpace) const;
	void InstancesChanged();
	// Adds one instance to the bodies that exist already, so that building a room stays linear; false when the
	// bodies must be rebuilt instead.
	bool AddInstanceToBodies(const FTransform& RelativeTransform);

	// Relative to the component.
	TArray<FTransform> InstanceTransforms;
};
