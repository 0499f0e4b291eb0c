/*
 * Decides whether a controller plays by touch, and creates the on-screen widget and registers the
 * mapping contexts to match. Nothing is remembered here: the caller asks UsesTouchControls and
 * passes the answer to the other two functions. Both need the same answer, or a player could end
 * up with the on-screen controls and the contexts meant to be left out beside them.
 */
#include "Ostrel_Grove/Framework/OstrelTemplateControls.h"

#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputMappingContext.h"
#include "Ostrel_Grove/Framework/Ostrel_Grove.h"
#include "UMG/Blueprint/UserWidget.h"

namespace OstrelTemplateControls
{
bool UsesTouchControls(const APlayerController& Controller, bool bForceTouchControls)
{
	return Controller.ShouldShowTouchInterface() || bForceTouchControls;
}

UUserWidget* SpawnMobileControls(APlayerController& Controller, TSubclassOf<UUserWidget> WidgetClass, bool bUsesTouchControls)
{
	// Returning null here is an ordinary outcome and is not logged; only a failed creation below
	// is an error.
	if (!Controller.IsLocalPlayerController() || !bUsesTouchControls || !WidgetClass)
	{
		return nullptr;
	}
	UUserWidget* Widget = CreateWidget<UUserWidget>(&Controller, WidgetClass);
	if (!Widget)
	{
		UE_LOG(LogOstrel_Grove, Error, TEXT("Could not spawn mobile controls widget."));
		return nullptr;
	}
	Widget->AddToPlayerScreen(0);
	return Widget;
}

void AddMappingContexts(const APlayerController& Controller, const TArray<TObjectPtr<UInputMappingContext>>& DefaultContexts,
	const TArray<TObjectPtr<UInputMappingContext>>& MobileExcludedContexts, bool bUsesTouchControls)
{
	if (!Controller.IsLocalPlayerController())
	{
		return;
	}
	const ULocalPlayer* LocalPlayer = Controller.GetLocalPlayer();
	// The subsystem belongs to the local player, so a controller without one gets no contexts, and
	// nothing here tries again later.
	UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Subsystem)
	{
		return;
	}
	for (const TObjectPtr<UInputMappingContext>& Context : DefaultContexts)
	{
		// Empty array entries are skipped.
		if (Context)
		{
			Subsystem->AddMappingContext(Context, 0);
		}
	}
	if (bUsesTouchControls)
	{
		return;
	}
	for (const TObjectPtr<UInputMappingContext>& Context : MobileExcludedContexts)
	{
		if (Context)
		{
			Subsystem->AddMappingContext(Context, 0);
		}
	}
}
} // namespace OstrelTemplateControls
