/*
 * Only forwards construction; the behaviour comes from the base component.
 */
#include "Engine/AI/StateTreeAIComponent.h"

UStateTreeAIComponent::UStateTreeAIComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer) {}
