// The window's input that no widget takes reaches the local player's controller as its player input's key and axis
// events, and the mouse is the game's only while that player plays without a cursor.

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/InputModes.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/World/World.h"
#include "Render/PlayerWindowInput.h"
#include "Render/WindowInputRouter.h"

#include <gtest/gtest.h>

namespace
{
FWindowInputEvent MakeEvent(EWindowInputKind Kind, const TCHAR* Key, float AxisValue = 0.0f)
{
	FWindowInputEvent Event;
	Event.Kind = Kind;
	Event.Key = FName(Key);
	Event.AxisValue = AxisValue;
	return Event;
}

class PlayerWindowInputTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
		Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		ASSERT_NE(Controller, nullptr);
	}
	void TearDown() override
	{
		World->DestroyWorld(false);
		CollectGarbage();
	}

	// The window's events as the client routes them: the widgets (none here) first, then the player.
	void Send(const FWindowInputEvent& Event) { Router.OnWindowInput(Event); }
	// One frame of the player's input (no bindings here): what waited for the next frame comes in.
	void Frame() { Input().ProcessInputStack({}, 1.0f / 60.0f, false); }
	UPlayerInput& Input() const { return *Controller->PlayerInput; }

	UWorld* World = nullptr;
	APlayerController* Controller = nullptr;
	FPlayerWindowInput PlayerInput{[this] { return Controller; }};
	FWindowInputRouter Router{&PlayerInput};
};

TEST_F(PlayerWindowInputTest, KeysAndMouseButtonsGoDownAndUpInThePlayersInput)
{
	for (const TCHAR* Key : {TEXT("W"), TEXT("SpaceBar"), TEXT("LeftMouseButton"), TEXT("Gamepad_FaceButton_Bottom")})
	{
		Send(MakeEvent(EWindowInputKind::Pressed, Key));
		ASSERT_NE(Controller->PlayerInput, nullptr);
		EXPECT_TRUE(Input().IsPressed(FKey(Key))) << FString(Key).ToUtf8();
		Send(MakeEvent(EWindowInputKind::Repeat, Key));
		EXPECT_TRUE(Input().IsPressed(FKey(Key))) << FString(Key).ToUtf8() << " after a repeat";
		Frame();
		Send(MakeEvent(EWindowInputKind::Released, Key));
		EXPECT_FALSE(Input().IsPressed(FKey(Key))) << FString(Key).ToUtf8();
		Frame();
	}
}

TEST_F(PlayerWindowInputTest, MouseMotionAddsUpOverAFrameWhileASticksValueIsWhereItIsHeld)
{
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), 3.0f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), -1.0f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseY"), 4.0f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"), 0.9f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"), 0.7f));
	const float Scale = UInputSettings::DefaultMouseAxisSensitivity;
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseX"))), 2.0f * Scale);
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseY"))), 4.0f * Scale);
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("Gamepad_LeftY"))), 0.7f);
}

TEST_F(PlayerWindowInputTest, TypedTextAndUnnamedKeysNeverReachThePlayer)
{
	FWindowInputEvent Typed = MakeEvent(EWindowInputKind::Character, TEXT("W"));
	Typed.Text = FString(TEXT("w"));
	Send(Typed);
	Send(MakeEvent(EWindowInputKind::Pressed, TEXT("None")));
	EXPECT_EQ(Controller->PlayerInput, nullptr) << "no event was handed to the controller";

	FInputKeyParams Params;
	EXPECT_FALSE(FPlayerWindowInput::ToInputKeyParams(Typed, Params));
}

TEST_F(PlayerWindowInputTest, GamepadEventsAreMarkedAsTheGamepads)
{
	FInputKeyParams Params;
	ASSERT_TRUE(FPlayerWindowInput::ToInputKeyParams(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_RightX"), -0.5f), Params));
	EXPECT_EQ(Params.Event, IE_Axis);
	EXPECT_TRUE(Params.bIsGamepadOverride);
	EXPECT_FLOAT_EQ(Params.GetAnalogValue(), -0.5f);
	ASSERT_TRUE(FPlayerWindowInput::ToInputKeyParams(MakeEvent(EWindowInputKind::Released, TEXT("D")), Params));
	EXPECT_EQ(Params.Event, IE_Released);
	EXPECT_FALSE(Params.bIsGamepadOverride);
}

TEST_F(PlayerWindowInputTest, EventsBeforeThereIsAControllerAreDropped)
{
	APlayerController* Later = Controller;
	Controller = nullptr;
	Send(MakeEvent(EWindowInputKind::Pressed, TEXT("W")));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), 1.0f));
	Controller = Later;
	EXPECT_EQ(Controller->PlayerInput, nullptr) << "the events went nowhere";
	Send(MakeEvent(EWindowInputKind::Pressed, TEXT("S")));
	ASSERT_NE(Controller->PlayerInput, nullptr);
	EXPECT_FALSE(Input().IsPressed(FKey(TEXT("W"))));
	EXPECT_TRUE(Input().IsPressed(FKey(TEXT("S"))));
}

// Alt-tabbing away while walking: the window never hears W, the mouse button or the stick let go, so losing the focus
// lets go of them all, even when a widget has the keyboard focus then.
TEST_F(PlayerWindowInputTest, LosingTheWindowFocusLetsGoOfEverythingHeld)
{
	const TCHAR* const Held[] = {TEXT("W"), TEXT("LeftShift"), TEXT("LeftMouseButton"), TEXT("Gamepad_RightTrigger")};
	for (const TCHAR* Key : Held)
	{
		Send(MakeEvent(EWindowInputKind::Pressed, Key));
	}
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"), 0.8f));
	ASSERT_TRUE(Input().IsPressed(FKey(TEXT("W"))));

	Send(MakeEvent(EWindowInputKind::FocusLost, TEXT("None")));
	for (const TCHAR* Key : Held)
	{
		EXPECT_FALSE(Input().IsPressed(FKey(Key))) << FString(Key).ToUtf8();
	}
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("Gamepad_LeftY"))), 0.0f);

	// Back in the window, keys work as before (from the next frame: this one already let W go).
	Send(MakeEvent(EWindowInputKind::FocusGained, TEXT("None")));
	Send(MakeEvent(EWindowInputKind::Pressed, TEXT("W")));
	Frame();
	EXPECT_TRUE(Input().IsPressed(FKey(TEXT("W"))));
}

// The pointer crossing other windows while this one has no focus turns nothing; back in focus, the mouse looks again.
TEST_F(PlayerWindowInputTest, AnUnfocusedWindowsMouseMotionIsNotThePlayers)
{
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"), 0.1f));
	Send(MakeEvent(EWindowInputKind::FocusLost, TEXT("None")));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), 40.0f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseY"), -20.0f));
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseX"))), 0.0f);
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseY"))), 0.0f);

	Send(MakeEvent(EWindowInputKind::FocusGained, TEXT("None")));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), 40.0f));
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseX"))), 40.0f * UInputSettings::DefaultMouseAxisSensitivity);
}

// A menu that takes the input alone over the running game: what was held goes up, and no key, button, motion or
// stick reaches the player until the game has the input again.
TEST_F(PlayerWindowInputTest, WhileTheInterfaceAloneHasTheInputThePlayerTakesNone)
{
	Send(MakeEvent(EWindowInputKind::Pressed, TEXT("W")));
	Frame();
	ASSERT_TRUE(Input().IsPressed(FKey(TEXT("W"))));
	Controller->SetInputMode(FInputModeUIOnly());
	EXPECT_FALSE(Input().IsPressed(FKey(TEXT("W")))) << "opening the menu lets go of what was held";
	Frame();
	for (const TCHAR* Key : {TEXT("W"), TEXT("LeftShift"), TEXT("LeftMouseButton"), TEXT("Gamepad_FaceButton_Bottom")})
	{
		Send(MakeEvent(EWindowInputKind::Pressed, Key));
		Frame();
		EXPECT_FALSE(Input().IsPressed(FKey(Key))) << FString(Key).ToUtf8();
	}
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("MouseX"), 40.0f));
	Send(MakeEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"), 0.9f));
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("MouseX"))), 0.0f);
	EXPECT_FLOAT_EQ(Input().GetKeyValue(FKey(TEXT("Gamepad_LeftY"))), 0.0f);

	const auto PlayerTakesS = [this](const FInputModeDataBase& Mode) {
		Controller->SetInputMode(Mode);
		Send(MakeEvent(EWindowInputKind::Pressed, TEXT("S")));
		Frame();
		const bool bTaken = Input().IsPressed(FKey(TEXT("S")));
		Send(MakeEvent(EWindowInputKind::Released, TEXT("S")));
		Frame();
		return bTaken;
	};
	EXPECT_TRUE(PlayerTakesS(FInputModeGameAndUI()));
	EXPECT_TRUE(PlayerTakesS(FInputModeGameOnly()));
}

TEST_F(PlayerWindowInputTest, LosingTheFocusBeforeThereIsAControllerIsHarmless)
{
	APlayerController* Later = Controller;
	Controller = nullptr;
	Send(MakeEvent(EWindowInputKind::FocusLost, TEXT("None")));
	Controller = Later;
	Send(MakeEvent(EWindowInputKind::FocusLost, TEXT("None")));
	EXPECT_EQ(Controller->PlayerInput, nullptr) << "losing the focus makes no player input";
	FInputKeyParams Params;
	EXPECT_FALSE(FPlayerWindowInput::ToInputKeyParams(MakeEvent(EWindowInputKind::FocusLost, TEXT("W")), Params));
}

TEST_F(PlayerWindowInputTest, TheMouseIsTheGamesOnlyWhilePlayingWithoutACursor)
{
	EXPECT_FALSE(FPlayerWindowInput::WantsRelativeMouse(nullptr));
	Controller->SetInputMode(FInputModeGameOnly());
	Controller->SetShowMouseCursor(false);
	EXPECT_TRUE(FPlayerWindowInput::WantsRelativeMouse(Controller));
	Controller->SetShowMouseCursor(true);
	EXPECT_FALSE(FPlayerWindowInput::WantsRelativeMouse(Controller)) << "a cursor shows";
	Controller->SetShowMouseCursor(false);
	Controller->SetInputMode(FInputModeUIOnly());
	EXPECT_FALSE(FPlayerWindowInput::WantsRelativeMouse(Controller)) << "a menu has the input";
	Controller->SetInputMode(FInputModeGameAndUI());
	EXPECT_FALSE(FPlayerWindowInput::WantsRelativeMouse(Controller)) << "a menu shares the input";
}
} // namespace
