/*
 * Sets up a player's screen and input for the horror sample. BeginPlay and SetupInputComponent
 * both ask UsesTouchControls, so the touch widget and the mapping contexts follow the same answer.
 * OnPossess then ties the sprint meter widget to the horror character taken over.
 */
#include "Ostrel_Grove/Variant_Horror/HorrorPlayerController.h"

#include "Engine/Input/InputMappingContext.h"
#include "Ostrel_Grove/Framework/OstrelTemplateControls.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "Ostrel_Grove/Variant_Horror/HorrorCharacter.h"
#include "Ostrel_Grove/Variant_Horror/HorrorUI.h"

AHorrorPlayerController::AHorrorPlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PlayerCameraManagerClass = AOstrel_GroveCameraManager::StaticClass();
}

bool AHorrorPlayerController::UsesTouchControls() const
{
	return OstrelTemplateControls::UsesTouchControls(*this, bForceTouchControls);
}

void AHorrorPlayerController::BeginPlay()
{
	Super::BeginPlay();
	if (UUserWidget* Widget = OstrelTemplateControls::SpawnMobileControls(*this, MobileControlsWidgetClass, UsesTouchControls()))
	{
		MobileControlsWidget = Widget;
	}
}

void AHorrorPlayerController::SetupInputComponent()
{
	Super::SetupInputComponent();
	OstrelTemplateControls::AddMappingContexts(*this, DefaultMappingContexts, MobileExcludedMappingContexts, UsesTouchControls());
}

void AHorrorPlayerController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	AHorrorCharacter* HorrorCharacter = Cast<AHorrorCharacter>(InPawn);
	// Widgets need a local player, so a server's controller for a remote client stops here, as
	// does possession of another kind of pawn.
	if (!IsLocalPlayerController() || !HorrorCharacter)
	{
		return;
	}
	// Made on the first possession and reused afterwards, so a later character does not add a
	// second meter to the screen.
	if (!HorrorUI)
	{
		HorrorUI = CreateWidget<UHorrorUI>(this, HorrorUIClass);
		if (!HorrorUI)
		{
			return;
		}
		HorrorUI->AddToViewport(0);
	}
	HorrorUI->BindToCharacter(HorrorCharacter);
}
