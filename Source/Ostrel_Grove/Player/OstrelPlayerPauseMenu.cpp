// The pawn's side of the pause menu: it creates, shows and removes the menu and switches its controller's input.

#include "Engine/GameFramework/InputModes.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

// An open menu is closed instead, so one input serves both ways. The open flag and the UI input
// mode are set only after the widget exists, so a failed creation leaves the pawn in play.
void AOstrelPlayer::TogglePauseMenu()
{
	if (bPauseMenuOpen)
	{
		ClosePauseMenu();
		return;
	}
	APlayerController* PlayerController = Cast<APlayerController>(GetController());
	if (!PlayerController)
	{
		return;
	}
	// An unset widget class falls back to the native menu class.
	UClass* MenuClass = PauseMenuWidgetClass ? PauseMenuWidgetClass.Get() : UOstrelPauseMenu::StaticClass();
	PauseMenuWidget = Cast<UOstrelPauseMenu>(CreateWidget(PlayerController, MenuClass));
	if (!PauseMenuWidget)
	{
		return;
	}
	PauseMenuWidget->SetOwningOstrelPlayer(this);
	PauseMenuWidget->AddToViewport(20);
	bPauseMenuOpen = true;
	PlayerController->SetShowMouseCursor(true);
	PlayerController->SetInputMode(
		FInputModeUIOnly().SetWidgetToFocus(PauseMenuWidget->GetCachedWidget()).SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock));
}

void AOstrelPlayer::ClosePauseMenu()
{
	// The viewport check covers a menu that has already been removed; the state below is cleared
	// either way.
	if (PauseMenuWidget && PauseMenuWidget->IsInViewport())
	{
		PauseMenuWidget->RemoveFromParent();
	}
	PauseMenuWidget = nullptr;
	bPauseMenuOpen = false;
	// With no player controller the menu state is still reset, and only the cursor and input mode
	// stay untouched.
	if (APlayerController* PlayerController = Cast<APlayerController>(GetController()))
	{
		PlayerController->SetShowMouseCursor(false);
		PlayerController->SetInputMode(FInputModeGameOnly());
	}
}
