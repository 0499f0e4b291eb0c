/*
 * Sets up ticking before physics and binds the component to be moved, falling back to the owner's
 * root if none was chosen.
 */
#include "Engine/MovementComponent.h"

#include "Engine/Actor.h"
#include "Engine/SceneComponent.h"

UMovementComponent::UMovementComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	bWantsInitializeComponent = true;
}

void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	UpdatedComponent = NewUpdatedComponent;
}

void UMovementComponent::OnRegister()
{
	Super::OnRegister();
	BindUpdatedComponent();
}

void UMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	// Binding is repeated here because the owner may have had no root yet at registration. Once a
	// target is set, the second pass just sets the same one again.
	BindUpdatedComponent();
}

void UMovementComponent::BindUpdatedComponent()
{
	// A component set in a constructor (assigned, not set) still needs the owner references SetUpdatedComponent keeps.
	USceneComponent* Target = UpdatedComponent.Get();
	if (!Target && bAutoRegisterUpdatedComponent && GetOwner())
	{
		Target = GetOwner()->GetRootComponent();
	}
	if (Target)
	{
		SetUpdatedComponent(Target);
	}
}
