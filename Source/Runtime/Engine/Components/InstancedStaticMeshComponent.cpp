/*
 * Keeps a list of component-relative transforms and mirrors it into bounds and collision bodies.
 * Edits go through ToRelative into InstanceTransforms, and the physics side is then brought into
 * line. Adding a single instance tries to extend the existing bodies, while the other edits
 * rebuild them through InstancesChanged. CalcBounds and GetCollisionParts derive their results
 * from the same list, so the list has to be changed before either refresh runs.
 */
#include "Engine/Components/InstancedStaticMeshComponent.h"

#include "Engine/World/World.h"
#include "PhysicsCore/CollisionScene.h"

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

// Without rotation or scale, a component at X=100 and a world transform at X=150 give a stored
// X=50. GetInstanceTransform multiplies by the component transform to undo this.
FTransform UInstancedStaticMeshComponent::ToRelative(const FTransform& InstanceTransform, bool bWorldSpace) const
{
	return bWorldSpace ? InstanceTransform.GetRelativeTransform(GetComponentTransform()) : InstanceTransform;
}

void UInstancedStaticMeshComponent::InstancesChanged()
{
	UpdateBounds();
	RecreatePhysicsState();
}

// Pairs body N with mesh box N, the order in which GetCollisionParts emits its parts. With no
// instances there are no parts, so a first instance has no body to join and needs the rebuild.
bool UInstancedStaticMeshComponent::AddInstanceToBodies(const FTransform& RelativeTransform)
{
	UWorld* World = GetWorld();
	const TArray<FCollisionBodyHandle>& Bodies = GetCollisionBodies();
	TArray<FStaticMeshCollisionBox> Boxes;
	GetMeshCollisionBoxes(Boxes);
	if (!World || !IsRegistered() || Bodies.IsEmpty() || Bodies.Num() != Boxes.Num())
	{
		return false;
	}
	FCollisionScene& Scene = World->GetCollisionScene();
	for (int32 Index = 0; Index < Bodies.Num(); ++Index)
	{
		// A failure here can leave earlier boxes already holding the instance. AddInstance answers
		// the false result by recreating the physics state.
		if (Scene.AddInstance(Bodies[Index], FTransform(Boxes[Index].Center) * RelativeTransform) == INDEX_NONE)
		{
			return false;
		}
	}
	return true;
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
	const FTransform Relative = ToRelative(InstanceTransform, bWorldSpace);
	const int32 Index = InstanceTransforms.Add(Relative);
	UpdateBounds();
	// The transform goes at the end of the list and of each body, so the instance index and a
	// hit's Item stay equal.
	if (AddInstanceToBodies(Relative))
	{
		UpdateOverlaps();
	}
	else
	{
		RecreatePhysicsState();
	}
	return Index;
}

// Refreshes once after the whole batch instead of once per transform. The returned array is empty
// when bShouldReturnIndices is false.
TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& NewTransforms, bool bShouldReturnIndices, bool bWorldSpace)
{
	TArray<int32> Indices;
	for (const FTransform& Transform : NewTransforms)
	{
		const int32 Index = InstanceTransforms.Add(ToRelative(Transform, bWorldSpace));
		if (bShouldReturnIndices)
		{
			Indices.Add(Index);
		}
	}
	InstancesChanged();
	return Indices;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	InstanceTransforms.RemoveAt(InstanceIndex);
	InstancesChanged();
	return true;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace,
	bool bMarkRenderStateDirty, bool bTeleport)
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	InstanceTransforms[InstanceIndex] = ToRelative(NewInstanceTransform, bWorldSpace);
	InstancesChanged();
	return true;
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace) const
{
	if (!IsValidInstance(InstanceIndex))
	{
		return false;
	}
	OutInstanceTransform = bWorldSpace ? InstanceTransforms[InstanceIndex] * GetComponentTransform() : InstanceTransforms[InstanceIndex];
	return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
	InstanceTransforms.Reset();
	InstancesChanged();
}

FBoxSphereBounds UInstancedStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!StaticMesh || InstanceTransforms.IsEmpty())
	{
		// With no mesh or no instances, the bounds shrink to a point at the component's location.
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
	}
	FBox Box(ForceInit);
	for (const FTransform& Instance : InstanceTransforms)
	{
		Box += StaticMesh->GetBoundingBox().TransformBy(Instance * LocalToWorld);
	}
	return FBoxSphereBounds(Box);
}

void UInstancedStaticMeshComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	if (InstanceTransforms.IsEmpty())
	{
		return;
	}
	TArray<FStaticMeshCollisionBox> Boxes;
	GetMeshCollisionBoxes(Boxes);
	// One part per mesh box, each holding every instance, so that a hit's Item is the instance index.
	for (const FStaticMeshCollisionBox& Box : Boxes)
	{
		TArray<FTransform> BoxInstances;
		BoxInstances.Reserve(InstanceTransforms.Num());
		for (const FTransform& Instance : InstanceTransforms)
		{
			// The box centre is applied first, so the instance's scale and rotation act on it too:
			// a centre at Z=50 under an instance at X=200 with scale 2 ends at X=200, Z=100.
			BoxInstances.Add(FTransform(Box.Center) * Instance);
		}
		OutParts.AddDefaulted_GetRef().Geometry = FCollisionGeometry::MakeInstancedBoxes(Box.HalfExtent, std::move(BoxInstances));
	}
}
