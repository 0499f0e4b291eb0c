/*
 * Picks the sample's camera manager and leaves touch controls and mapping contexts to the
 * OstrelTemplateControls helpers. BeginPlay and SetupInputComponent each ask UsesTouchControls for
 * themselves, so neither depends on the other having run first.
 */
#include "Ostrel_Grove/Framework/Ostrel_GrovePlayerController.h"

#include "Engine/Input/InputMappingContext.h"
#include "Ostrel_Grove/Framework/OstrelTemplateControls.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCameraManager.h"
#include "UMG/Blueprint/UserWidget.h"

AOstrel_GrovePlayerController::AOstrel_GrovePlayerController(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	// Set in the constructor because the engine reads this class when it spawns the camera
	// manager.
	PlayerCameraManagerClass = AOstrel_GroveCameraManager::StaticClass();
}

bool AOstrel_GrovePlayerController::UsesTouchControls() const
{
	return OstrelTemplateControls::UsesTouchControls(*this, bForceTouchControls);
}

void AOstrel_GrovePlayerController::BeginPlay()
{
	Super::BeginPlay();
	if (UUserWidget* Widget = OstrelTemplateControls::SpawnMobileControls(*this, MobileControlsWidgetClass, UsesTouchControls()))
	{
		MobileControlsWidget = Widget;
	}
}

void AOstrel_GrovePlayerController::SetupInputComponent()
{
	Super::SetupInputComponent();
	OstrelTemplateControls::AddMappingContexts(*this, DefaultMappingContexts, MobileExcludedMappingContexts, UsesTouchControls());
}
