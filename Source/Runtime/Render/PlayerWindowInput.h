#pragma once

#include "Core/Function.h"
#include "Render/WindowInputEvent.h"

#include <utility>

class APlayerController;
struct FInputKeyParams;

// Hands the window input no widget took to a local player's controller, as the key and axis events of its player
// input: keys, mouse buttons, mouse motion, sticks and triggers. Typed text belongs to the widgets alone. When the
// window loses the focus, everything the player holds is let go, and the mouse's motion (which may still come, as
// the pointer crosses other windows) is not the player's until the window has the focus again. While the controller
// gives its input to the interface alone (a menu over the running game), the player takes none.
class FPlayerWindowInput : public IWindowInputSink
{
public:
	// By default the events go to the game viewport's first local player controller; before there is one they are
	// dropped.
	explicit FPlayerWindowInput(TFunction<APlayerController*()> InFindController = &FindLocalController)
		: FindController(std::move(InFindController))
	{
	}

	void OnWindowInput(const FWindowInputEvent& Event) override;

	// The player input's event for a window event; false for an event the player input has no use for.
	static bool ToInputKeyParams(const FWindowInputEvent& Event, FInputKeyParams& OutParams);
	// Whether the mouse is the game's (hidden, its motion unbounded) rather than a cursor for menus: only while a
	// local controller plays in game-only mode without its cursor.
	static bool WantsRelativeMouse(const APlayerController* Controller);
	static APlayerController* FindLocalController();

private:
	void ReleaseHeldInput() const;

	TFunction<APlayerController*()> FindController;
	bool bWindowFocused = true;
};
