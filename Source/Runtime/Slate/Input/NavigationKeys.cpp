/*
 * Maps keys to activation and to steps by comparing them with EKeys constants, keeping no state.
 */
#include "Slate/Input/NavigationKeys.h"

namespace SlateNavigation
{
bool IsAcceptKey(const FKey& Key)
{
	return Key == EKeys::Enter || Key == EKeys::SpaceBar || Key == EKeys::Virtual_Accept;
}

int32 GetHorizontalStep(const FKey& Key)
{
	if (Key == EKeys::Left || Key == EKeys::Gamepad_DPad_Left)
	{
		return -1;
	}
	return Key == EKeys::Right || Key == EKeys::Gamepad_DPad_Right ? 1 : 0;
}

int32 GetVerticalStep(const FKey& Key)
{
	if (Key == EKeys::Up || Key == EKeys::Gamepad_DPad_Up)
	{
		return -1;
	}
	// Stick keys such as Gamepad_LeftStick_Down are not matched and give 0.
	return Key == EKeys::Down || Key == EKeys::Gamepad_DPad_Down ? 1 : 0;
}
} // namespace SlateNavigation
