/*
 * Ties a component to its static mesh asset: materials, bounds and collision are all derived from
 * the mesh, with answers for the case where none is set. Changing the mesh refreshes the bounds
 * and the physics state before the call returns.
 */
#include "Engine/Components/StaticMeshComponent.h"

#include "Core/Math/MathUtility.h"

UStaticMeshComponent::UStaticMeshComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Room geometry is the bulk of a world's meshes; it rarely wants overlap events.
	BodyInstance.Settings.bGenerateOverlapEvents = false;
}

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	// Setting the same mesh again must not rebuild the physics state for nothing.
	if (StaticMesh.Get() == NewMesh)
	{
		return false;
	}
	StaticMesh = NewMesh;
	UpdateBounds();
	RecreatePhysicsState();
	return true;
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
	// Two materials set on the component and five slots in the mesh give 5; without a mesh the
	// component's own count stands.
	return FMath::Max(Super::GetNumMaterials(), StaticMesh ? StaticMesh->GetNumMaterialSlots() : 0);
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const
{
	if (UMaterialInterface* Override = Super::GetMaterial(ElementIndex))
	{
		return Override;
	}
	return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

FBoxSphereBounds UStaticMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	if (!StaticMesh)
	{
		return Super::CalcBounds(LocalToWorld);
	}
	return StaticMesh->GetBounds().TransformBy(LocalToWorld);
}

void UStaticMeshComponent::GetMeshCollisionBoxes(TArray<FStaticMeshCollisionBox>& OutBoxes) const
{
	if (!StaticMesh)
	{
		return;
	}
	OutBoxes = StaticMesh->GetSimpleCollisionBoxes();
	// A mesh without simple boxes still collides, through one box with the centre and half extents
	// of its bounds.
	if (OutBoxes.IsEmpty())
	{
		const FBoxSphereBounds MeshBounds = StaticMesh->GetBounds();
		FStaticMeshCollisionBox& Box = OutBoxes.AddDefaulted_GetRef();
		Box.Center = MeshBounds.Origin;
		Box.HalfExtent = MeshBounds.BoxExtent;
	}
}

void UStaticMeshComponent::GetCollisionParts(TArray<FPrimitiveCollisionPart>& OutParts) const
{
	TArray<FStaticMeshCollisionBox> Boxes;
	GetMeshCollisionBoxes(Boxes);
	for (const FStaticMeshCollisionBox& Box : Boxes)
	{
		// Parts are appended, so entries already in the caller's array stay.
		FPrimitiveCollisionPart& Part = OutParts.AddDefaulted_GetRef();
		Part.Geometry = FCollisionGeometry::MakeBox(Box.HalfExtent);
		Part.LocalTransform = FTransform(Box.Center);
	}
}
