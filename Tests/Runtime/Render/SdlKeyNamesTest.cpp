/*
 * Compares a table of SDL key, mouse button and gamepad codes with the engine's key names, then
 * checks how raw 16-bit stick and trigger samples become floats.
 */
#include "Render/SdlKeyNames.h"

#include <SDL.h>

#include <gtest/gtest.h>

TEST(SdlKeyNamesTest, KeysButtonsAndAxesTakeTheEngineNames)
{
	const struct
	{
		FName Actual;
		const TCHAR* Expected;
	} Cases[] = {
		{SdlKeyNames::FromKeycode(SDLK_w), TEXT("W")},
		{SdlKeyNames::FromKeycode(SDLK_a), TEXT("A")},
		{SdlKeyNames::FromKeycode(SDLK_SPACE), TEXT("SpaceBar")},
		{SdlKeyNames::FromKeycode(SDLK_ESCAPE), TEXT("Escape")},
		{SdlKeyNames::FromKeycode(SDLK_LSHIFT), TEXT("LeftShift")},
		{SdlKeyNames::FromKeycode(SDLK_1), TEXT("One")},
		{SdlKeyNames::FromMouseButton(SDL_BUTTON_LEFT), TEXT("LeftMouseButton")},
		{SdlKeyNames::FromControllerButton(SDL_CONTROLLER_BUTTON_A), TEXT("Gamepad_FaceButton_Bottom")},
		{SdlKeyNames::FromControllerAxis(SDL_CONTROLLER_AXIS_LEFTY), TEXT("Gamepad_LeftY")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Case.Actual, FName(Case.Expected)) << FString(Case.Expected).ToUtf8();
	}
	EXPECT_TRUE(SdlKeyNames::FromKeycode(SDLK_SYSREQ).IsNone()) << "keys without a name are dropped";
}

TEST(SdlKeyNamesTest, SticksPointUpAndStayInRange)
{
	// SDL counts a stick pushed up as negative, so the vertical axis changes sign: -32768 gives
	// 1.0 here and -1.0 on the horizontal axis.
	EXPECT_FLOAT_EQ(SdlKeyNames::ControllerAxisValue(SDL_CONTROLLER_AXIS_LEFTY, -32768), 1.0f);
	EXPECT_FLOAT_EQ(SdlKeyNames::ControllerAxisValue(SDL_CONTROLLER_AXIS_LEFTX, -32768), -1.0f);
	// The raw range is lopsided. Dividing 32767 by 32768 gives about 0.99997, which
	// EXPECT_FLOAT_EQ rejects, so each end must reach one.
	EXPECT_FLOAT_EQ(SdlKeyNames::ControllerAxisValue(SDL_CONTROLLER_AXIS_RIGHTX, 32767), 1.0f);
	EXPECT_FLOAT_EQ(SdlKeyNames::ControllerAxisValue(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0), 0.0f);
}
