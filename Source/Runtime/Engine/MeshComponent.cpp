/*
 * Passes the object initializer on to the base class constructor.
 */
#include "Engine/MeshComponent.h"

UMeshComponent::UMeshComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
}
