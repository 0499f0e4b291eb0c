// Key events reaching the bindings of an input stack: key bindings by event, analog keys shaped by their axis
// properties, named axes summed from their keys, consumption by higher-priority components, and mouse movement that
// lasts one frame.

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "EngineTestFixture.h"
#include "Input/InputTestTypes.h"

#include <gtest/gtest.h>

#include <iterator>

namespace
{
// Drives a player input directly, without ticking the world: events go in through Key and Axis,
// and Frame runs them against Stack. The receiver records the calls its handlers get, and the
// tests compare those records.
class PlayerInputTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		Controller = Spawn<APlayerController>();
		Input = NewObject<UPlayerInput>(Controller);
		Receiver = NewObject<UInputTestReceiver>(GetTransientPackage());
		Component = NewObject<UInputComponent>(Controller);
		Stack.Add(Component);
	}

	// The key's state is taken over at once and can be read with IsPressed, but the bindings hear
	// of it only in Frame. Several calls between two frames therefore stand for input that arrived
	// within one.
	void Key(const FKey& Key, EInputEvent Event) { Input->InputKey(FInputKeyParams(Key, Event, 1.0)); }
	void Axis(const FKey& Key, double Value) { Input->InputKey(FInputKeyParams(Key, IE_Axis, Value)); }
	void Frame() { Input->ProcessInputStack(Stack, 1.0f / 60.0f, false); }

	APlayerController* Controller = nullptr;
	UPlayerInput* Input = nullptr;
	UInputTestReceiver* Receiver = nullptr;
	UInputComponent* Component = nullptr;
	TArray<UInputComponent*> Stack;
};

TEST_F(PlayerInputTest, KeyBindingsFireOnTheirOwnEventOnce)
{
	Component->BindKey(EKeys::SpaceBar, IE_Pressed, Receiver, &UInputTestReceiver::OnJump);
	Component->BindKey(EKeys::SpaceBar, IE_Released, Receiver, &UInputTestReceiver::OnStop);
	Component->BindKey(EKeys::W, IE_Pressed, Receiver, &UInputTestReceiver::OnKey);

	Key(EKeys::SpaceBar, IE_Pressed);
	Frame();
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Jump")}));
	// No event came in since the last frame, so the held key must not fire its press binding
	// again.
	Frame();
	EXPECT_EQ(Receiver->Calls.Num(), 1) << "a held key presses once";
	EXPECT_TRUE(Input->IsPressed(EKeys::SpaceBar));

	Key(EKeys::SpaceBar, IE_Released);
	Key(EKeys::W, IE_Pressed);
	Frame();
	// The list is not cleared between frames, so this frame's two calls follow the Jump of the
	// first.
	EXPECT_EQ(Receiver->Calls, (TArray<FString>{TEXT("Jump"), TEXT("Stop"), TEXT("Key:W")}));
	EXPECT_FALSE(Input->IsPressed(EKeys::SpaceBar));
}

// Two taps of one key between two frames: each press and release gets a frame of its own, in the order they came.
TEST_F(PlayerInputTest, EveryPressAndReleaseWithinOneFrameReachesTheBindingsInOrder)
{
	Component->BindKey(EKeys::SpaceBar, IE_Pressed, Receiver, &UInputTestReceiver::OnJump);
	Component->BindKey(EKeys::SpaceBar, IE_Released, Receiver, &UInputTestReceiver::OnStop);
	Key(EKeys::SpaceBar, IE_Pressed);
	Key(EKeys::SpaceBar, IE_Released);
	Key(EKeys::SpaceBar, IE_Pressed);
	Key(EKeys::SpaceBar, IE_Released);
	struct FStep
	{
		bool bDown; // as the frame's bindings see the key
		const TCHAR* Calls;
	};
	// The first press takes effect at once and the other three events wait, one being taken up per
	// frame. The fifth row runs after the last event is used up: the key stays up and no call is
	// added.
	const FStep Steps[] = {
		{true, TEXT("Jump")},
		{false, TEXT("Jump Stop")},
		{true, TEXT("Jump Stop Jump")},
		{false, TEXT("Jump Stop Jump Stop")},
		{false, TEXT("Jump Stop Jump Stop")},
	};
	for (size_t Index = 0; Index < std::size(Steps); ++Index)
	{
		// The state is read before the frame because processing moves on to the next waiting
		// event. Right after frame 0 has run the press, the key already reads as released, which
		// is what row 1 expects.
		EXPECT_EQ(Input->IsPressed(EKeys::SpaceBar), Steps[Index].bDown) << "frame " << Index;
		Frame();
		EXPECT_EQ(FString::Join(Receiver->Calls, TEXT(" ")), FString(Steps[Index].Calls)) << "frame " << Index;
	}

	// Letting go of everything (the window lost the focus) drops what still waits: nothing presses the key later.
	Key(EKeys::SpaceBar, IE_Pressed);
	Key(EKeys::SpaceBar, IE_Released);
	Key(EKeys::SpaceBar, IE_Pressed);
	Input->FlushPressedKeys();
	// Three events were sent, so three frames would be enough to deliver them all. Had the second
	// press survived the flush, the key would end up down.
	Frame();
	Frame();
	Frame();
	EXPECT_FALSE(Input->IsPressed(EKeys::SpaceBar));
}

TEST_F(PlayerInputTest, AnAnalogKeyIsShapedByItsAxisProperties)
{
	Component->BindAxisKey(EKeys::Gamepad_RightY, Receiver, &UInputTestReceiver::OnAxis);
	struct FCase
	{
		float DeadZone;
		float Sensitivity;
		float Exponent;
		bool bInvert;
		double Raw;
		float Expected;
	};
	// Each row moves one property away from neutral. The rescaling maps the range from the edge to
	// 1 onto 0 to 1: (0.6 - 0.2) / (1 - 0.2) = 0.5. With exponent 2, -0.5 becomes 0.25 in size and
	// gets its minus sign back.
	const FCase Cases[] = {
		{0.2f, 1.0f, 1.0f, false, 0.2, 0.0f},  // on the dead zone's edge
		{0.2f, 1.0f, 1.0f, false, 0.6, 0.5f},  // rescaled from the edge
		{0.0f, 2.0f, 1.0f, false, 0.5, 1.0f},  // sensitivity
		{0.0f, 1.0f, 2.0f, false, -0.5, -0.25f}, // exponent keeps the sign
		{0.0f, 1.0f, 1.0f, true, 0.5, -0.5f},  // inverted
	};
	for (const FCase& Case : Cases)
	{
		FInputAxisProperties Properties;
		Properties.DeadZone = Case.DeadZone;
		Properties.Sensitivity = Case.Sensitivity;
		Properties.Exponent = Case.Exponent;
		Properties.bInvert = Case.bInvert;
		Input->SetAxisProperties(EKeys::Gamepad_RightY, Properties);
		Axis(EKeys::Gamepad_RightY, Case.Raw);
		// Emptying the list makes the count below mean this row alone. An axis binding is called
		// even when its value is zero, so the dead zone row also expects one call.
		Receiver->AxisValues.Reset();
		Frame();
		ASSERT_EQ(Receiver->AxisValues.Num(), 1);
		EXPECT_NEAR(Receiver->AxisValues[0], Case.Expected, 1e-6) << "raw " << Case.Raw;
	}
	// Only RightY was given properties, so the lookup for RightX reports that it has none.
	FInputAxisProperties Read;
	EXPECT_TRUE(Input->GetAxisProperties(EKeys::Gamepad_RightY, Read));
	EXPECT_FALSE(Input->GetAxisProperties(EKeys::Gamepad_RightX, Read));
}

TEST_F(PlayerInputTest, ANamedAxisSumsItsKeysAndAStickStaysWhereItIsHeld)
{
	// The three keys feed one name, each multiplied by its scale. The stick is set once and keeps
	// its 0.25, so the frames give 0.25 + 1 = 1.25 twice, then 0.25 - 1 = -0.75 once S has
	// replaced W.
	Input->AxisMappings.Add(FInputAxisKeyMapping(FName(TEXT("MoveForward")), EKeys::Gamepad_LeftY, 1.0f));
	Input->AxisMappings.Add(FInputAxisKeyMapping(FName(TEXT("MoveForward")), EKeys::W, 1.0f));
	Input->AxisMappings.Add(FInputAxisKeyMapping(FName(TEXT("MoveForward")), EKeys::S, -1.0f));
	Component->BindAxis(FName(TEXT("MoveForward")), Receiver, &UInputTestReceiver::OnAxis);

	Axis(EKeys::Gamepad_LeftY, 0.25);
	Key(EKeys::W, IE_Pressed);
	Frame();
	Frame();
	Key(EKeys::W, IE_Released);
	// W's release and S's press are events of different keys, so both count in the same frame;
	// only repeated changes of one key are spread over several.
	Key(EKeys::S, IE_Pressed);
	Frame();
	EXPECT_EQ(Receiver->AxisValues, (TArray<float>{1.25f, 1.25f, -0.75f}));
}

// The counts add up, and the engine's default mouse scale applies to the sum: no dead zone swallows a slow move.
TEST_F(PlayerInputTest, MouseMovementAddsUpWithinAFrameAndEndsWithIt)
{
	Component->BindAxisKey(EKeys::MouseX, Receiver, &UInputTestReceiver::OnAxis);
	Axis(EKeys::MouseX, 2.0);
	Axis(EKeys::MouseX, 3.0);
	Frame();
	// No movement arrives before this frame, yet the binding is still called, with zero. A stick
	// would have kept its value here.
	Frame();
	Axis(EKeys::MouseX, 1.0);
	Frame();
	const float Scale = UInputSettings::DefaultMouseAxisSensitivity;
	ASSERT_EQ(Receiver->AxisValues.Num(), 3);
	EXPECT_FLOAT_EQ(Receiver->AxisValues[0], 5.0f * Scale);
	EXPECT_FLOAT_EQ(Receiver->AxisValues[1], 0.0f);
	// The last frame sees its own count of 1 and not 6, so the earlier 5 is not carried over.
	EXPECT_FLOAT_EQ(Receiver->AxisValues[2], Scale);
}

TEST_F(PlayerInputTest, AHigherComponentConsumesTheKeysItHandles)
{
	UInputComponent* Top = NewObject<UInputComponent>(Controller);
	UInputTestReceiver* TopReceiver = NewObject<UInputTestReceiver>(GetTransientPackage());
	Top->BindKey(EKeys::Escape, IE_Pressed, TopReceiver, &UInputTestReceiver::OnJump);
	Component->BindKey(EKeys::Escape, IE_Pressed, Receiver, &UInputTestReceiver::OnJump);
	// The end of the stack has the highest priority, so adding Top after Component puts it first
	// in line for the key.
	Stack.Add(Top);
	Key(EKeys::Escape, IE_Pressed);
	Frame();
	EXPECT_EQ(TopReceiver->Calls.Num(), 1);
	EXPECT_TRUE(Receiver->Calls.IsEmpty());

	// This is Top's only binding. Consuming is the default, as the first half relied on.
	Top->KeyBindings[0].bConsumeInput = false;
	// Escape was not released in between, yet a further pressed event still counts as a press, so
	// Top's count rises to 2. The lower receiver reaches only 1, since the first press never got
	// to it.
	Key(EKeys::Escape, IE_Pressed);
	Frame();
	EXPECT_EQ(TopReceiver->Calls.Num(), 2);
	EXPECT_EQ(Receiver->Calls.Num(), 1) << "a binding that does not consume lets the key through";
}

TEST_F(PlayerInputTest, UnknownKeysAreRefused)
{
	EXPECT_FALSE(Input->InputKey(FInputKeyParams(FKey(TEXT("NoSuchKey")), IE_Pressed, 1.0)));
	// The key is built from a lower-case name and still has to be the same key as EKeys::Escape,
	// which the state check below confirms without running a frame.
	EXPECT_TRUE(Input->InputKey(FInputKeyParams(FKey(TEXT("escape")), IE_Pressed, 1.0))) << "names ignore case";
	EXPECT_TRUE(Input->IsPressed(EKeys::Escape));
}
} // namespace
