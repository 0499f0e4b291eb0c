#include "Engine/Components/PrimitiveComponent.h"

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	BodyInstance.Settings.bGenerateOverlapEvents = true;
	BodyInstance.OwnerComponent = this;
}

FBoxSphereBounds UPrimitiveComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0.0);
}

void UPrimitiveComponent::OnUpdateTransform(ETeleportType Teleport)
{
	Super::OnUpdateTransform(Teleport);
	UpdateBounds();
	SyncCollisionTransforms();
	UpdateOverlaps();
}

void UPrimitiveComponent::OnRegister()
{
	Super::OnRegister();
	UpdateBounds();
	CreateCollisionBodies();
	UpdateOverlaps();
}

void UPrimitiveComponent::OnUnregister()
{
	ClearOverlaps();
	DestroyCollisionBodies();
	Super::OnUnregister();
}
