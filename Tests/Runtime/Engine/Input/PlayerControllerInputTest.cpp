// A player controller's part in input: the pawn's input component comes with a local restart and goes with the
// pawn's release, the controller's frame hands key events to it, and look input honours the legacy scales and
// the controller's look-input lock.

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "EngineTestFixture.h"
#include "EngineTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// Each test begins with the world already in play and a controller and pawn that have not met, so
// a test can still choose the net mode or role before possession.
class PlayerControllerInputTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		StartPlay();
		Controller = Spawn<APlayerController>();
		Pawn = Spawn<AEngineTestCharacter>();
	}

	void TearDown() override
	{
		// The settings object outlives a single test, so the flag that the look-input test turns
		// on has to be put back here. Otherwise it would leak into later tests, such as the
		// project configuration test below, which expects it to be off.
		UInputSettings::GetInputSettings()->bEnableLegacyInputScales = false;
		FEngineWorldTest::TearDown();
	}

	APlayerController* Controller = nullptr;
	AEngineTestCharacter* Pawn = nullptr;
};

TEST_F(PlayerControllerInputTest, ALocalPossessionGivesThePawnAnEnhancedInputComponentUntilItIsReleased)
{
	// The pawn gets its input component only from a local controller, so this precondition is
	// asserted before the possession it explains.
	ASSERT_TRUE(Controller->IsLocalController());
	Controller->Possess(Pawn);
	ASSERT_NE(Pawn->InputComponent, nullptr);
	EXPECT_NE(Cast<UEnhancedInputComponent>(Pawn->InputComponent.Get()), nullptr) << "the input settings' default class";
	EXPECT_TRUE(Pawn->InputComponent->IsRegistered());
	// Comparing the whole array also shows that nothing else joins the stack: the pawn's component
	// is its single entry.
	TArray<UInputComponent*> Stack;
	Controller->BuildInputStack(Stack);
	EXPECT_EQ(Stack, (TArray<UInputComponent*>{Pawn->InputComponent.Get()}));

	Controller->UnPossess();
	EXPECT_EQ(Pawn->InputComponent, nullptr);
}

TEST_F(PlayerControllerInputTest, AServersRemotePlayerPawnGetsNoInputComponent)
{
	// The net mode has to change before the possession, because that is the moment at which the
	// component would be made.
	World->SetNetMode(NM_DedicatedServer);
	Controller->Possess(Pawn);
	EXPECT_EQ(Pawn->InputComponent, nullptr);
}

TEST_F(PlayerControllerInputTest, LookInputFollowsTheLegacyScalesAndStopsWhileLookIsLocked)
{
	struct FCase
	{
		bool bLegacy;
		float YawScale;
		float PitchScale;
		double ExpectedYaw;
		double ExpectedPitch;
	};
	// With the legacy flag off, the scales are ignored and 2 and 3 arrive unchanged. With it on,
	// each value is multiplied by its own scale: 2 * 2.5 = 5 for yaw and 3 * -2.5 = -7.5 for
	// pitch.
	const FCase Cases[] = {
		{false, 2.5f, -2.5f, 2.0, 3.0},
		{true, 2.5f, -2.5f, 5.0, -7.5},
		{true, -1.0f, 1.0f, -2.0, 3.0},
	};
	for (const FCase& Case : Cases)
	{
		UInputSettings::GetInputSettings()->bEnableLegacyInputScales = Case.bLegacy;
		Controller->SetDeprecatedInputYawScale(Case.YawScale);
		Controller->SetDeprecatedInputPitchScale(Case.PitchScale);
		// Rotation input adds up until it is cleared. Without this the second row would read a yaw
		// of 2 + 5 = 7.
		Controller->ClearRotationInput();
		Controller->AddYawInput(2.0f);
		Controller->AddPitchInput(3.0f);
		EXPECT_NEAR(Controller->GetRotationInput().Yaw, Case.ExpectedYaw, 1e-6);
		EXPECT_NEAR(Controller->GetRotationInput().Pitch, Case.ExpectedPitch, 1e-6);
	}
	Controller->ClearRotationInput();
	// The legacy scales are still on with -1 and 1 from the last row, neither of which could turn
	// the input into zero, so the zero below comes from the lock alone.
	Controller->SetIgnoreLookInput(true);
	Controller->AddYawInput(2.0f);
	Controller->AddPitchInput(3.0f);
	EXPECT_TRUE(Controller->GetRotationInput().IsNearlyZero(0.0));
}

TEST_F(PlayerControllerInputTest, ARestartThatArrivesBeforeItsPawnRunsWhenThePawnReplicates)
{
	World->SetNetMode(NM_Client);
	Controller->SetRole(ROLE_AutonomousProxy);
	// The restart names no pawn yet, so the controller has to remember that one is due. SetPawn
	// and OnRep_Pawn below then play the part of the pawn's arrival by replication.
	Controller->ClientRestart_Implementation(nullptr);
	EXPECT_EQ(Pawn->InputComponent, nullptr);
	Controller->SetPawn(Pawn);
	Controller->OnRep_Pawn();
	EXPECT_EQ(Pawn->GetController(), Controller);
	EXPECT_NE(Pawn->InputComponent, nullptr) << "the pawn was restarted once it was known";
	// Removing the component makes a second restart visible: if OnRep_Pawn restarted the pawn
	// again, a new component would appear.
	Pawn->DestroyPlayerInputComponent();
	Controller->OnRep_Pawn();
	EXPECT_EQ(Pawn->InputComponent, nullptr) << "only once";
}

TEST_F(PlayerControllerInputTest, TheControllersFrameRunsThePawnsBindings)
{
	Controller->Possess(Pawn);
	int32 Jumps = 0;
	// AddDefaulted returns the index of the new element. The reference points into the array, so
	// no further binding may be added while it is in use. No event is set on it, so the default
	// has to match the press sent below.
	FInputKeyBinding& Binding = Pawn->InputComponent->KeyBindings[Pawn->InputComponent->KeyBindings.AddDefaulted()];
	Binding.Key = EKeys::SpaceBar;
	Binding.KeyDelegate.Delegate.BindLambda([&Jumps] { ++Jumps; });
	EXPECT_TRUE(Controller->InputKey(FInputKeyParams(EKeys::SpaceBar, IE_Pressed, 1.0)));
	ASSERT_NE(Controller->PlayerInput, nullptr) << "the first key event makes the player input";
	// The world is ticked instead of the input being processed by hand, so the controller's own
	// frame must build the stack and run it.
	TickFrames(1, 1.0f / 60.0f);
	EXPECT_EQ(Jumps, 1);
}
} // namespace

namespace
{
// The project's input configuration reaches the input settings: the gamepad's named move axes, read with their keys.
TEST(ProjectInputConfigTest, DefaultInputIniNamesTheGamepadMoveAxes)
{
	const UInputSettings* Settings = UInputSettings::GetInputSettings();
	// Returns the first mapping with the given name, or null if there is none. The pointer leads
	// into the settings' own array and is good only while that array stays unchanged.
	auto Find = [Settings](const TCHAR* AxisName) -> const FInputAxisKeyMapping* {
		for (const FInputAxisKeyMapping& Mapping : Settings->AxisMappings)
		{
			if (Mapping.AxisName == FName(AxisName))
			{
				return &Mapping;
			}
		}
		return nullptr;
	};
	const FInputAxisKeyMapping* Forward = Find(TEXT("GamepadMoveForward"));
	const FInputAxisKeyMapping* Right = Find(TEXT("GamepadMoveRight"));
	ASSERT_NE(Forward, nullptr);
	ASSERT_NE(Right, nullptr);
	EXPECT_EQ(Forward->Key, EKeys::Gamepad_LeftY);
	EXPECT_EQ(Right->Key, EKeys::Gamepad_LeftX);
	EXPECT_FLOAT_EQ(Forward->Scale, 1.0f);
	EXPECT_FALSE(Settings->bEnableLegacyInputScales);
}
} // namespace
