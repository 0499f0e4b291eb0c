#pragma once

#include "Core/Array.h"
#include "CoreUObject/ObjectPtr.h"
#include "CoreUObject/SubclassOf.h"

class APlayerController;
class UInputMappingContext;
class UUserWidget;

// What the sample player controllers (first-person, horror, shooter) share: touch controls and their mapping contexts.
namespace OstrelTemplateControls
{
// The engine asks for a touch interface, or the controller forces its touch controls.
bool UsesTouchControls(const APlayerController& Controller, bool bForceTouchControls);

// For a local controller that uses touch controls: the on-screen controls of that class, owned by the controller and
// shown at order 0; null (with the error line when making it failed) otherwise.
UUserWidget* SpawnMobileControls(APlayerController& Controller, TSubclassOf<UUserWidget> WidgetClass, bool bUsesTouchControls);

// For a local controller: the default contexts at priority 0 and, without touch controls, the ones touch play leaves
// out too.
void AddMappingContexts(const APlayerController& Controller, const TArray<TObjectPtr<UInputMappingContext>>& DefaultContexts,
	const TArray<TObjectPtr<UInputMappingContext>>& MobileExcludedContexts, bool bUsesTouchControls);
} // namespace OstrelTemplateControls
