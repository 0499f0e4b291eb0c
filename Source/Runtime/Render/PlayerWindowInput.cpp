/*
 * Passes window events on to a player controller as key and axis input. OnWindowInput handles
 * focus changes itself, converts the rest with ToInputKeyParams and drops those that do not
 * convert. The controller is looked up anew for each event, so no pointer is kept between events
 * and a missing controller just means the event is dropped. WantsRelativeMouse stands apart and
 * answers from the controller's state alone.
 */
#include "Render/PlayerWindowInput.h"

#include "Engine/GameFramework/Engine.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/GameViewportClient.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/PlayerInput.h"

void FPlayerWindowInput::OnWindowInput(const FWindowInputEvent& Event)
{
	if (Event.Kind == EWindowInputKind::FocusLost || Event.Kind == EWindowInputKind::FocusGained)
	{
		bWindowFocused = Event.Kind == EWindowInputKind::FocusGained;
		if (!bWindowFocused)
		{
			// This goes straight to the player input, so held keys are let go even in UI-only
			// mode.
			ReleaseHeldInput();
		}
		return;
	}
	FInputKeyParams Params;
	// Without focus only mouse axes are held back; keys, buttons and other axes still go through.
	if (!ToInputKeyParams(Event, Params) || (!bWindowFocused && Params.Key.IsMouseAxis()))
	{
		return;
	}
	APlayerController* Controller = FindController ? FindController() : nullptr;
	if (Controller && Controller->GetCurrentInputMode().Kind != EInputModeKind::UIOnly)
	{
		Controller->InputKey(Params);
	}
}

bool FPlayerWindowInput::ToInputKeyParams(const FWindowInputEvent& Event, FInputKeyParams& OutParams)
{
	const FKey Key(Event.Key);
	if (Event.Key.IsNone())
	{
		return false;
	}
	switch (Event.Kind)
	{
	case EWindowInputKind::Pressed:
		// Keys carry 1 while down and 0 on release; an axis carries the event's own value.
		OutParams = FInputKeyParams(Key, IE_Pressed, 1.0, Key.IsGamepadKey());
		return true;
	case EWindowInputKind::Repeat:
		OutParams = FInputKeyParams(Key, IE_Repeat, 1.0, Key.IsGamepadKey());
		return true;
	case EWindowInputKind::Released:
		OutParams = FInputKeyParams(Key, IE_Released, 0.0, Key.IsGamepadKey());
		return true;
	case EWindowInputKind::Axis:
		OutParams = FInputKeyParams(Key, IE_Axis, Event.AxisValue, Key.IsGamepadKey());
		return true;
	case EWindowInputKind::Character:
	case EWindowInputKind::FocusLost:
	case EWindowInputKind::FocusGained:
		return false;
	}
	return false;
}

void FPlayerWindowInput::ReleaseHeldInput() const
{
	APlayerController* Controller = FindController ? FindController() : nullptr;
	if (Controller && Controller->PlayerInput)
	{
		// Held keys and buttons go up (their release bindings fire), sticks and triggers go back to rest.
		Controller->PlayerInput->FlushPressedKeys();
	}
}

bool FPlayerWindowInput::WantsRelativeMouse(const APlayerController* Controller)
{
	return Controller && Controller->IsLocalController() && Controller->GetCurrentInputMode().Kind == EInputModeKind::GameOnly &&
		!Controller->ShouldShowMouseCursor();
}

APlayerController* FPlayerWindowInput::FindLocalController()
{
	// A null at one link makes the result null, which OnWindowInput treats as no player.
	const UGameViewportClient* GameViewport = GEngine ? GEngine->GameViewport.Get() : nullptr;
	const UGameInstance* GameInstance = GameViewport ? GameViewport->GetGameInstance() : nullptr;
	return GameInstance ? GameInstance->GetFirstLocalPlayerController() : nullptr;
}
