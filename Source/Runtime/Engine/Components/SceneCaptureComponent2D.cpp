/*
 * Decides whether a primitive appears in a capture by asking the primitive, with the capture's
 * view owner as viewer.
 */
#include "Engine/Components/SceneCaptureComponent2D.h"

#include "Engine/Components/PrimitiveComponent.h"

USceneCaptureComponent2D::USceneCaptureComponent2D(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}

bool USceneCaptureComponent2D::ShowsPrimitive(const UPrimitiveComponent& Primitive) const
{
	return Primitive.IsSeenFrom(GetViewOwner());
}
