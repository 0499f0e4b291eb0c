#include "Engine/Components/CameraComponent.h"

#include "Engine/GameFramework/Pawn.h"

UCameraComponent::UCameraComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// A camera is live from the start; a view target is seen through its first active one.
	bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
	DesiredView.Location = GetComponentLocation();
	DesiredView.Rotation = GetComponentRotation();
	if (const APawn* OwningPawn = Cast<APawn>(GetOwner()); bUsePawnControlRotation && OwningPawn)
	{
		DesiredView.Rotation = OwningPawn->GetViewRotation();
	}
	DesiredView.FOV = FieldOfView;
}
