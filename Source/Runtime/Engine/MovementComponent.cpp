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
	if (!UpdatedComponent && bAutoRegisterUpdatedComponent && GetOwner())
	{
		SetUpdatedComponent(GetOwner()->GetRootComponent());
	}
}

void UMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	if (!UpdatedComponent && bAutoRegisterUpdatedComponent && GetOwner())
	{
		SetUpdatedComponent(GetOwner()->GetRootComponent());
	}
}
