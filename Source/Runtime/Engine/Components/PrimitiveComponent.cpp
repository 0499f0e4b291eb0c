/*
 * Ties a primitive's bounds, collision bodies and overlaps to its registration and movement; both
 * refresh them in that order, because the overlaps are looked up from where the bodies stand.
 */
#include "Engine/Components/PrimitiveComponent.h"

#include "Engine/GameFramework/Actor.h"

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	BodyInstance.Settings.bGenerateOverlapEvents = true;
	BodyInstance.OwnerComponent = this;
}

bool UPrimitiveComponent::IsSeenFrom(const AActor* ViewActor) const
{
	const AActor* Owner = GetOwner();
	const bool bSeenByItsOwner = ViewActor && Owner && Owner->IsOwnedBy(ViewActor);
	if (bOwnerNoSee && bSeenByItsOwner)
	{
		return false;
	}
	return !bOnlyOwnerSee || bSeenByItsOwner;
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
	// Overlaps end while the bodies are still listed and the component is still registered, so
	// handlers of the end events run before either is taken down.
	ClearOverlaps();
	DestroyCollisionBodies();
	Super::OnUnregister();
}
