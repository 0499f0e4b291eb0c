/*
 * Constructs every shape with both of its shadow flags off.
 */
#include "Engine/Components/ShapeComponent.h"

UShapeComponent::UShapeComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	CastShadow = false;
	bCastDynamicShadow = false;
}
