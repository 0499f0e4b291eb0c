#include "Engine/Components/SceneCaptureComponent2D.h"

#include "Engine/Components/PrimitiveComponent.h"
#include "Engine/GameFramework/Actor.h"

USceneCaptureComponent2D::USceneCaptureComponent2D(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

bool USceneCaptureComponent2D::ShowsPrimitive(const UPrimitiveComponent& Primitive) const
{
	const AActor* ViewOwner = GetViewOwner();
	const AActor* PrimitiveOwner = Primitive.GetOwner();
	const bool bSeenByItsOwner = ViewOwner && PrimitiveOwner && PrimitiveOwner->IsOwnedBy(ViewOwner);
	if (Primitive.bOwnerNoSee && bSeenByItsOwner)
	{
		return false;
	}
	return !Primitive.bOnlyOwnerSee || bSeenByItsOwner;
}
