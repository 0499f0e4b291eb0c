#include "Engine/Components/CameraComponent.h"

#include "Engine/GameFramework/Pawn.h"

UCameraComponent::UCameraComponent(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// A camera is live from the start; a view target is seen through its first active one.
	bAutoActivate = true;
}

void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView)
{
	// A camera on the pawn's aim turns with it, so what hangs from the camera (arms, a light) and whoever reads
	// the camera's own rotation see the view that is shown.
	if (const APawn* OwningPawn = Cast<APawn>(GetOwner()); bUsePawnControlRotation && OwningPawn)
	{
		const FRotator ViewRotation = OwningPawn->GetViewRotation();
		if (!ViewRotation.Equals(GetComponentRotation()))
		{
			SetWorldRotation(ViewRotation);
		}
	}
	DesiredView.Location = GetComponentLocation();
	DesiredView.Rotation = GetComponentRotation();
	DesiredView.FOV = FieldOfView;
}
