// The player's input and its gate: every cause that closes the gate, what a closed gate refuses and clears, the
// authored mappings driving the survivor, the gamepad's move threshold and look curve, the mouse curve, and the
// voice and chat keys.

#include "Core/PlatformTime.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputSettings.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelChatUI.h"
#include "Render/PlayerWindowInput.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using OstrelPlayerInputTest = FOstrelPlayerTest;

// The same game with the authored survivor blueprint (its actions and mapping contexts).
class OstrelAuthoredPlayerInputTest : public FOstrelPlayerTest
{
protected:
	// The class has to be chosen before the base SetUp, which spawns the pawn from it. If loading
	// fails, the assertion returns here and no pawn is made from a null class.
	void SetUp() override
	{
		PawnClass = LoadClass<AOstrelPlayer>(nullptr, TEXT("/Game/Blueprints/BP_OstrelPlayer.BP_OstrelPlayer_C"));
		ASSERT_NE(PawnClass, nullptr);
		FOstrelPlayerTest::SetUp();
	}
};

// Calls the pawn's bound handler of an analog key, as the controller's frame would with that value.
bool DriveAxisKey(const AOstrelPlayer* Pawn, const FKey& Key, float Value)
{
	// Calls the handler directly, past the player input's own dead zone and scaling, so a test
	// sees the pawn's curve alone. The first bound handler of the key ends the search; false means
	// the key has none.
	for (const FInputAxisKeyBinding& Binding : Pawn->InputComponent->AxisKeyBindings)
	{
		if (Binding.AxisKey == Key && Binding.AxisDelegate.IsBound())
		{
			Binding.AxisDelegate.Execute(Value);
			return true;
		}
	}
	return false;
}

bool HasKeyBinding(const AOstrelPlayer* Pawn, const FKey& Key)
{
	// An entry without a bound handler does not count. The key's event type is not looked at, so a
	// press and a release binding answer alike.
	for (const FInputKeyBinding& Binding : Pawn->InputComponent->KeyBindings)
	{
		if (Binding.Key == Key && Binding.KeyDelegate.IsBound())
		{
			return true;
		}
	}
	return false;
}

TEST_F(OstrelPlayerInputTest, EachCauseClosesTheGate)
{
	struct FCase
	{
		const char* Name;
		// Takes the fixture as a parameter, so a case without captures can reach the world,
		// generator and pawn of the current run.
		std::function<void(FOstrelPlayerTest&)> Close;
	};
	const FCase Cases[] = {
		{"client arrival pending",
			[](FOstrelPlayerTest& T) {
				// The arrival flags matter on a client's copy of the generator, and for the pawn
				// it has cached. Role and cached pawn are therefore set along with the flag.
				T.Generator->SetRole(ROLE_SimulatedProxy);
				T.Generator->CachedPlayerPawn = T.Pawn;
				T.Generator->bClientArrivalUnconfirmed = true;
			}},
		{"client arrival rejected",
			[](FOstrelPlayerTest& T) {
				T.Generator->SetRole(ROLE_SimulatedProxy);
				T.Generator->CachedPlayerPawn = T.Pawn;
				T.Generator->bClientArrivalRejected = true;
			}},
		{"network client without its generator",
			[](FOstrelPlayerTest& T) {
				T.World->SetNetMode(NM_Client);
				T.Pawn->LevelGenerator = nullptr;
			}},
		{"death held by the server", [](FOstrelPlayerTest& T) { T.GameMode->DeadPlayerPawns.Add(TWeakObjectPtr<APawn>(T.Pawn)); }},
		{"movement disabled", [](FOstrelPlayerTest& T) { T.Pawn->GetCharacterMovement()->DisableMovement(); }},
	};
	for (const FCase& Case : Cases)
	{
		// The framework has already run SetUp once and will run TearDown at the end, so each case
		// closes the old world before it builds a new one. A cause from one case cannot carry over
		// into the next.
		TearDown();
		SetUp();
		// The gate has to be open first, or the closing would prove nothing.
		ASSERT_TRUE(Pawn->CanAcceptGameplayInput()) << Case.Name;
		Case.Close(*this);
		EXPECT_FALSE(Pawn->CanAcceptGameplayInput()) << Case.Name;
	}
}

TEST_F(OstrelPlayerInputTest, AnotherPawnsArrivalOrTheServersOwnGeneratorDoNotBlock)
{
	Generator->CachedPlayerPawn = Pawn;
	Generator->bClientArrivalUnconfirmed = true;
	EXPECT_TRUE(Pawn->CanAcceptGameplayInput()) << "the server holds no client arrival";
	Generator->SetRole(ROLE_SimulatedProxy);
	// The pending arrival now concerns another pawn, so this one stays free although the generator
	// is a client's copy.
	Generator->CachedPlayerPawn = SpawnPlayer(FVector(500.0, 0.0, 98.0));
	EXPECT_TRUE(Pawn->CanAcceptGameplayInput());
}

TEST_F(OstrelPlayerInputTest, WhileClosedActionsAreRefusedAndHeldInputIsCleared)
{
	// Diving needs a swimmer, so this leaves the gate as the reason why the dives below are
	// refused.
	Pawn->bIsSwimming = true;
	Pawn->GetCharacterMovement()->DisableMovement();
	Pawn->HandleGamepadMoveForward(1.0f);
	Pawn->HandleGamepadMoveRight(1.0f);
	// The last argument forces the input past the engine's own ignore switch; the gate has to
	// refuse it all the same.
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f, true);
	Pawn->Jump();
	Pawn->HandleSprintPressed();
	// The server handlers are called as well, since a client's request reaches them without the
	// local checks.
	Pawn->ServerStartSprint_Implementation();
	Pawn->BeginDive();
	Pawn->ServerStartDive_Implementation();
	Pawn->ToggleFlashlight();
	Pawn->ServerSetFlashlightState_Implementation(true);
	Pawn->ToggleInventory();
	EXPECT_TRUE(Pawn->GetPendingMovementInputVector().IsNearlyZero(1e-4));
	EXPECT_FALSE(Pawn->bPressedJump);
	EXPECT_FALSE(Pawn->bIsSprinting);
	EXPECT_FALSE(Pawn->bIsDiving);
	EXPECT_FALSE(Pawn->bFlashlightOn);
	EXPECT_FALSE(Pawn->bInventoryOpen);

	// Held input from before the gate closed is cleared on the owner's next frame; the mode stays for replication.
	Pawn->bIsSwimming = false;
	// Walking mode opens the gate again, so that input can build up before another cause closes
	// it.
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	Pawn->Jump();
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f, true);
	Pawn->bIsSprinting = true;
	Pawn->bIsDiving = true;
	Generator->SetRole(ROLE_SimulatedProxy);
	Generator->CachedPlayerPawn = Pawn;
	Generator->bClientArrivalUnconfirmed = true;
	UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement();
	// Falling is set along with a velocity to tell the two apart: the velocity must be cleared and
	// the mode kept.
	Movement->SetMovementMode(MOVE_Falling);
	Movement->Velocity = FVector(100.0, 100.0, -100.0);
	// This ticks the pawn alone and not the world, so no movement update gets between the clearing
	// and the checks.
	Pawn->Tick(1.0f / 60.0f);
	EXPECT_TRUE(Pawn->GetPendingMovementInputVector().IsNearlyZero(1e-4));
	EXPECT_FALSE(Pawn->bPressedJump);
	EXPECT_FALSE(Pawn->bIsSprinting);
	EXPECT_FALSE(Pawn->bIsDiving);
	EXPECT_TRUE(Movement->Velocity.IsNearlyZero(1e-4));
	EXPECT_EQ(Movement->MovementMode, MOVE_Falling);
}

TEST_F(OstrelPlayerInputTest, OnADedicatedServerTheLeaseMustBeYoungerThan35Seconds)
{
	// A fixed clock makes the lease's age exact: 34.9 s still passes, and exactly 35 s is already
	// too old.
	FTestClock Clock(5000.0);
	World->SetNetMode(NM_DedicatedServer);
	FOstrelAuthenticatedPlayerSession Session;
	Session.bLoginDatabaseValidated = true;
	GameMode->AuthenticatedSessions.Add(TWeakObjectPtr<APlayerController>(Controller), Session);
	EXPECT_FALSE(Pawn->CanAcceptGameplayInput()) << "an admitted player on the official server holds a lease";
	FOstrelSessionLease Lease;
	Lease.LastValidatedAtSeconds = 5000.0 - 34.9;
	GameMode->SessionLeases.Add(TWeakObjectPtr<APlayerController>(Controller), Lease);
	EXPECT_TRUE(Pawn->CanAcceptGameplayInput());
	GameMode->SessionLeases.Find(TWeakObjectPtr<APlayerController>(Controller))->LastValidatedAtSeconds = 5000.0 - 35.0;
	EXPECT_FALSE(Pawn->CanAcceptGameplayInput());
}

TEST_F(OstrelPlayerInputTest, JumpingWhileCrouchedStandsUpInstead)
{
	Pawn->bIsCrouched = true;
	Pawn->GetCharacterMovement()->bWantsToCrouch = true;
	// A jump from a crouch is spent on dropping the crouch wish. The pawn must not leave the
	// ground on the same press.
	Pawn->Jump();
	EXPECT_FALSE(Pawn->bPressedJump);
	EXPECT_FALSE(Pawn->GetCharacterMovement()->bWantsToCrouch);
}

TEST_F(OstrelPlayerInputTest, TheGamepadMovesFromItsThresholdOnUnscaled)
{
	Pawn->HandleGamepadMoveForward(0.14f);
	Pawn->HandleGamepadMoveRight(-0.14f);
	EXPECT_TRUE(Pawn->GetPendingMovementInputVector().IsNearlyZero(0.0));
	Pawn->HandleGamepadMoveForward(0.15f);
	// The threshold is inclusive, and the value passes through as it is: 0.15 stays 0.15 and is
	// not stretched to start from zero, unlike the look curve.
	EXPECT_NEAR(Pawn->GetPendingMovementInputVector().X, 0.15, 1e-6);
	// Movement input adds up until it is consumed, so it is emptied before the sideways check.
	Pawn->ConsumeMovementInputVector();
	Pawn->HandleGamepadMoveRight(-0.5f);
	EXPECT_NEAR(Pawn->GetPendingMovementInputVector().Y, -0.5, 1e-6);
}

TEST_F(OstrelPlayerInputTest, ASwimmerMovesAlongItsViewAndAWalkerAlongTheGround)
{
	Controller->SetControlRotation(FRotator(45.0, 0.0, 0.0));
	Pawn->HandleGamepadMoveForward(1.0f);
	EXPECT_NEAR(Pawn->GetPendingMovementInputVector().Z, 0.0, 1e-9);
	Pawn->ConsumeMovementInputVector();
	Pawn->bIsSwimming = true;
	// The action's Y is forward. With the view 45 degrees up a full push has a vertical part of
	// about 0.707, just over the 0.7 asked for.
	Pawn->HandleMoveInput(FInputActionValue(FVector2D(0.0, 1.0)));
	EXPECT_GT(Pawn->GetPendingMovementInputVector().Z, 0.7) << "looking up, forward rises";
}

TEST(OstrelPlayerLookCurve, TheStickCurve)
{
	struct FCase
	{
		float Axis;
		float DeltaTime;
		float Rate;
		float Sensitivity;
		float DeadZone;
		float Expected;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Infinity = std::numeric_limits<float>::infinity();
	// Beyond the dead zone the axis is stretched to 0..1 and multiplied by 60, rate, sensitivity
	// and time. Axis 0.5 with a dead zone of 0.4 gives 0.1 / 0.6 * 60 = 10. Broken values, a zero
	// time and a negative rate give 0, except for the dead zone, which has a fallback.
	const FCase Cases[] = {
		{0.12f, 1.0f, 1.6f, 1.0f, 0.12f, 0.0f},		 // the default dead zone's edge
		{0.19f, 1.0f, 1.0f, 1.0f, 0.2f, 0.0f},
		{0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 30.0f},
		{1.0f, 1.0f, 1.0f, 1.0f, 0.4f, 60.0f},
		{0.5f, 1.0f, 1.0f, 1.0f, 0.6f, 10.0f},		 // a dead zone of 0.6 acts as 0.4
		{1.0f, 1.0f, 1.6f, 5.0f, 0.12f, 288.0f},	 // sensitivity 5 acts as 3
		{1.0f, 1.0f, 1.6f, 0.1f, 0.12f, 24.0f},		 // and 0.1 as 0.25
		{1.0f, 1.0f, 1.6f, 2.0f, 0.12f, 192.0f},
		{-1.0f, 1.0f, 1.6f, 1.0f, 0.12f, -96.0f},
		{0.05f, 1.0f, 1.0f, 1.0f, NaN, 0.0f},		 // a broken dead zone falls back to 0.12
		{1.0f, Infinity, 1.6f, 1.0f, 0.12f, 0.0f},	 // a stalled frame
		{1.0f, 0.0f, 1.6f, 1.0f, 0.12f, 0.0f},
		{NaN, 1.0f, 1.6f, 1.0f, 0.12f, 0.0f},
		{1.0f, 1.0f, NaN, 1.0f, 0.12f, 0.0f},
		{1.0f, 1.0f, 1.6f, Infinity, 0.12f, 0.0f},
		{1.0f, 1.0f, -1.0f, 1.0f, 0.12f, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NEAR(AOstrelPlayer::ComputeGamepadLookRate(Case.Axis, Case.DeltaTime, Case.Rate, Case.Sensitivity, Case.DeadZone),
			Case.Expected, 1e-3)
			<< "axis " << Case.Axis << " dead zone " << Case.DeadZone << " sensitivity " << Case.Sensitivity;
	}
	// Just past the edge the result is 0.001 / 0.8 * 60 = 0.075, so the curve starts from zero and
	// does not leap to a fifth of full speed.
	EXPECT_LT(AOstrelPlayer::ComputeGamepadLookRate(0.201f, 1.0f, 1.0f, 1.0f, 0.2f), 0.1f) << "no jump past the edge";
	// One second split into more frames has to turn the view equally far: 0.38 / 0.88 * 96 is
	// about 41.45 at each of these rates.
	for (const int32 Frames : {30, 60, 120, 240})
	{
		float Sum = 0.0f;
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			Sum += AOstrelPlayer::ComputeGamepadLookRate(0.5f, 1.0f / static_cast<float>(Frames), 1.6f, 1.0f, 0.12f);
		}
		EXPECT_NEAR(Sum, 41.454544f, 1e-3) << Frames << " frames";
	}
}

TEST(OstrelPlayerLookCurve, TheMouseCurve)
{
	const FVector2D Plain = AOstrelPlayer::ScaleLookInput(FVector2D(2.0, -3.0), 1.5f, false);
	EXPECT_NEAR(Plain.X, 3.0, 1e-6);
	EXPECT_NEAR(Plain.Y, -4.5, 1e-6);
	const FVector2D Inverted = AOstrelPlayer::ScaleLookInput(FVector2D(2.0, -3.0), 1.5f, true);
	EXPECT_NEAR(Inverted.X, 3.0, 1e-6);
	EXPECT_NEAR(Inverted.Y, 4.5, 1e-6);
	// A sensitivity of 10 acts as 3, a broken one as 1, and a broken movement gives no turn at
	// all, on either axis.
	EXPECT_NEAR(AOstrelPlayer::ScaleLookInput(FVector2D(1.0, 1.0), 10.0f, false).X, 3.0, 1e-6);
	EXPECT_NEAR(AOstrelPlayer::ScaleLookInput(FVector2D(1.0, 1.0), std::numeric_limits<float>::quiet_NaN(), false).X, 1.0, 1e-6);
	EXPECT_TRUE(AOstrelPlayer::ScaleLookInput(FVector2D(std::nan(""), 1.0), 1.0f, false).IsNearlyZero(1e-6));
}

TEST_F(OstrelPlayerInputTest, TheRightStickTurnsTheSameWhateverTheLegacyScalesAndSavedAxisSettings)
{
	ASSERT_NE(Pawn->InputComponent, nullptr);
	FInputAxisProperties Saved;
	// The player input must pass the stick through unchanged, as the pawn applies its own dead
	// zone and sensitivity; shaping it in both places would apply them twice.
	ASSERT_TRUE(Controller->PlayerInput->GetAxisProperties(EKeys::Gamepad_RightY, Saved));
	EXPECT_FLOAT_EQ(Saved.DeadZone, 0.0f);
	EXPECT_FLOAT_EQ(Saved.Sensitivity, 1.0f);
	EXPECT_FLOAT_EQ(Saved.Exponent, 1.0f);
	EXPECT_FALSE(Saved.bInvert);
	// The stick is read from the key itself. Old named look axes bound beside it would add a
	// second turn.
	for (const FInputAxisBinding& Binding : Pawn->InputComponent->AxisBindings)
	{
		EXPECT_NE(Binding.AxisName, FName(TEXT("GamepadLookPitch")));
		EXPECT_NE(Binding.AxisName, FName(TEXT("GamepadLookYaw")));
	}

	// Gives the world a frame time of 1/60 s, which the look handler needs to turn a rate into an
	// angle.
	Tick(1.0f / 60.0f);
	UInputSettings* InputSettings = UInputSettings::GetInputSettings();
	for (const bool bLegacy : {true, false})
	{
		InputSettings->bEnableLegacyInputScales = bLegacy;
		for (const float LegacyScale : {-2.5f, 1.0f, -1.0f})
		{
			Controller->SetDeprecatedInputPitchScale(LegacyScale);
			Controller->SetDeprecatedInputYawScale(LegacyScale);
			// Rotation input adds up over calls, so it is cleared before each measurement.
			Controller->ClearRotationInput();
			ASSERT_TRUE(DriveAxisKey(Pawn, EKeys::Gamepad_RightY, 1.0f));
			ASSERT_TRUE(DriveAxisKey(Pawn, EKeys::Gamepad_RightX, 1.0f));
			EXPECT_NEAR(Controller->GetRotationInput().Pitch, 4.0, 1e-3) << "legacy " << bLegacy << " scale " << LegacyScale;
			EXPECT_NEAR(Controller->GetRotationInput().Yaw, 4.0, 1e-3) << "legacy " << bLegacy << " scale " << LegacyScale;
		}
	}
	// The settings object is shared by the whole process, so it is left with the legacy scales off
	// for the tests that follow.
	InputSettings->bEnableLegacyInputScales = false;

	Settings->bInvertControllerY = true;
	Controller->ClearRotationInput();
	DriveAxisKey(Pawn, EKeys::Gamepad_RightY, 1.0f);
	DriveAxisKey(Pawn, EKeys::Gamepad_RightX, 1.0f);
	EXPECT_NEAR(Controller->GetRotationInput().Pitch, -4.0, 1e-3) << "inversion flips pitch only";
	EXPECT_NEAR(Controller->GetRotationInput().Yaw, 4.0, 1e-3);
	Settings->bInvertControllerY = false;

	Controller->ClearRotationInput();
	DriveAxisKey(Pawn, EKeys::Gamepad_RightY, 0.12f);
	EXPECT_NEAR(Controller->GetRotationInput().Pitch, 0.0, 1e-6) << "inside the default dead zone";
	Controller->SetIgnoreLookInput(true);
	DriveAxisKey(Pawn, EKeys::Gamepad_RightY, 1.0f);
	DriveAxisKey(Pawn, EKeys::Gamepad_RightX, 1.0f);
	EXPECT_TRUE(Controller->GetRotationInput().IsNearlyZero(1e-4)) << "a menu that owns the look input keeps it";
}

TEST_F(OstrelPlayerInputTest, TalkStartsOnlyThroughTheGateButAlwaysStops)
{
	AOstrelPlayerState* State = Controller->GetPlayerState<AOstrelPlayerState>();
	ASSERT_NE(State, nullptr);
	State->SetAuthenticatedProfile(TEXT("acct-1"), TEXT("Ann"), true);
	State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
	UOstrelVoiceChat* Voice = State->FindComponentByClass<UOstrelVoiceChat>();
	ASSERT_NE(Voice, nullptr);

	Key(EKeys::V, IE_Pressed);
	// Key events are queued and take effect when the controller processes its input, so a check
	// right after Key would come too early.
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_TRUE(Voice->IsPushToTalkHeld());

	// The gate closes while the key is still held; the release has to get through, or the
	// microphone would stay open.
	Pawn->GetCharacterMovement()->DisableMovement();
	Key(EKeys::V, IE_Released);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Voice->IsPushToTalkHeld()) << "releasing the talk key stops whatever the gate says";
	Key(EKeys::Gamepad_DPad_Down, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Voice->IsPushToTalkHeld()) << "a closed gate starts nothing";
}

TEST_F(OstrelPlayerInputTest, ChatKeysOpenEntryExceptUnderAnOverlay)
{
	AOstrelPlayerState* State = Controller->GetPlayerState<AOstrelPlayerState>();
	ASSERT_NE(State, nullptr);
	State->SetAuthenticatedProfile(TEXT("acct-1"), TEXT("Ann"), true);
	State->SetServerProfileSnapshot(TEXT("profile"), TEXT("slot"), TEXT("Level0"));
	UOstrelChat* Chat = State->FindComponentByClass<UOstrelChat>();
	ASSERT_NE(Chat, nullptr);
	// The chat widget is not there at once; this leaves time for it to be created before the keys
	// are tried.
	Tick(0.6f);
	ASSERT_NE(Chat->View, nullptr) << "the signed-in player has its chat widget";
	Pawn->ToggleInventory();
	ASSERT_TRUE(Pawn->bInventoryOpen);
	// The inventory shows the cursor. Hiding it makes sure that the open inventory itself blocks
	// the chat key.
	Controller->SetShowMouseCursor(false);
	Key(EKeys::T, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_FALSE(Chat->View->bOpen);

	Pawn->CloseInventory();
	// Some pending movement, so there is something for the opening chat to cancel.
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0));
	Key(EKeys::Y, IE_Pressed);
	Controller->PlayerTick(1.0f / 60.0f);
	EXPECT_TRUE(Chat->View->bOpen);
	EXPECT_EQ(Chat->View->Channel, EOstrelChatChannel::Global);
	EXPECT_TRUE(Pawn->GetPendingMovementInputVector().IsNearlyZero(0.0)) << "opening chat cancels the movement";
}

TEST_F(OstrelPlayerInputTest, WithoutAnInventoryActionTabTogglesTheInventory)
{
	// This fixture's pawn has no authored inventory action, so the pawn binds Tab itself. With the
	// authored blueprint it must not, or one press would toggle twice.
	EXPECT_EQ(Pawn->InventoryAction, nullptr);
	EXPECT_TRUE(HasKeyBinding(Pawn, EKeys::Tab));
	EXPECT_TRUE(HasKeyBinding(Pawn, EKeys::Escape));
	EXPECT_FALSE(HasKeyBinding(Pawn, EKeys::P)) << "the development keys are off by default";
}

TEST_F(OstrelAuthoredPlayerInputTest, TheAuthoredMappingsDriveTheSurvivor)
{
	ASSERT_NE(Pawn->InventoryAction, nullptr);
	EXPECT_FALSE(HasKeyBinding(Pawn, EKeys::Tab)) << "Tab belongs to the inventory action";
	UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
	// A value that neither context uses, so each check shows that the lookup wrote the priority.
	int32 Priority = -1;
	ASSERT_TRUE(Subsystem->HasMappingContext(Pawn->DefaultMappingContext, Priority));
	EXPECT_EQ(Priority, 0);
	ASSERT_TRUE(Subsystem->HasMappingContext(Pawn->IMC_Ostrel, Priority));
	// The game's context ranks above the default one, so its mappings are considered first where
	// both use the same key.
	EXPECT_EQ(Priority, 1);

	const FVector Start = Pawn->GetActorLocation();
	Key(EKeys::W, IE_Pressed);
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Tick();
	}
	EXPECT_GT(Pawn->GetActorLocation().X - Start.X, 50.0) << "W walks forward";
	// Walking forward must not drift sideways; both limits are measured from the same starting
	// point.
	EXPECT_NEAR(Pawn->GetActorLocation().Y, Start.Y, 1.0);

	Key(EKeys::W, IE_Released);
	Key(EKeys::F, IE_Pressed);
	Tick();
	EXPECT_TRUE(Pawn->bFlashlightOn);
	Key(EKeys::Tab, IE_Pressed);
	Tick();
	EXPECT_TRUE(Pawn->bInventoryOpen);
	EXPECT_TRUE(Controller->ShouldShowMouseCursor());
}

// A mouse count at look sensitivity 1 turns the view by the engine's default mouse scale, as in other games on the
// engine: a full turn takes some five thousand counts, not 360.
TEST_F(OstrelAuthoredPlayerInputTest, TheMouseTurnsTheViewByTheEnginesScalePerCount)
{
	struct FCase
	{
		float Sensitivity;
		double DegreesPerCount;
	};
	// The angle per count is 0.07 times the sensitivity, so 100 counts at 1 turn the view by 7
	// degrees and at 0.25 by 1.75.
	const FCase Cases[] = {{1.0f, 0.07}, {2.0f, 0.14}, {0.25f, 0.0175}};
	for (const FCase& Case : Cases)
	{
		Settings->MouseSensitivity = Case.Sensitivity;
		// The view starts from zero each time, so the yaw read below is the turn of this one
		// movement.
		Controller->SetControlRotation(FRotator::ZeroRotator);
		Controller->InputKey(FInputKeyParams(EKeys::MouseX, IE_Axis, 100.0));
		Tick();
		EXPECT_NEAR(Controller->GetControlRotation().Yaw / 100.0, Case.DegreesPerCount, 1e-5) << "sensitivity " << Case.Sensitivity;
	}
}

// xdotool's key, or a quick finger: Tab goes down and up between two frames and still opens the inventory.
TEST_F(OstrelAuthoredPlayerInputTest, ATabTappedWithinOneFrameOpensTheInventory)
{
	Key(EKeys::Tab, IE_Pressed);
	Key(EKeys::Tab, IE_Released);
	// Both events are waiting when this frame processes its input. Looking just at whether the key
	// is down at that point would miss the tap.
	Tick();
	EXPECT_TRUE(Pawn->bInventoryOpen);
	// A frame without key events separates the two taps, so the second counts as a new press.
	Tick();
	Key(EKeys::Tab, IE_Pressed);
	Key(EKeys::Tab, IE_Released);
	Tick();
	Tick();
	EXPECT_FALSE(Pawn->bInventoryOpen) << "a second tap closes it";
}

// The window's keys while the pause menu is open over the running world: W held from before and W pressed again
// move the survivor no further, and the world's clock runs on.
TEST_F(OstrelAuthoredPlayerInputTest, ThePauseMenuHoldsThePawnStillWhileTheWorldRuns)
{
	// The controller is looked up through a function when an event arrives, so no pointer to it is
	// stored here.
	FPlayerWindowInput WindowInput([this] { return Controller; });
	FWindowInputEvent W;
	W.Kind = EWindowInputKind::Pressed;
	W.Key = FName(TEXT("W"));
	WindowInput.OnWindowInput(W);
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Tick();
	}
	// Proves that W really moves the pawn; otherwise standing still under the menu would mean
	// nothing.
	ASSERT_GT(Pawn->GetVelocity().Size(), 100.0) << "W walks before the menu opens";

	Pawn->TogglePauseMenu();
	ASSERT_TRUE(Pawn->IsPauseMenuOpen());
	// Half a second to brake, so the position taken next is the resting one and not a point on the
	// way to it.
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Tick();
	}
	const FVector Settled = Pawn->GetActorLocation();
	const double ClockBefore = World->GetTimeSeconds();
	// Release, press and repeat are tried in turn, because each could start the movement again.
	// Ten frames after each make 30 in all, which is the 0.5 s the clock is checked for.
	for (const EWindowInputKind Kind : {EWindowInputKind::Released, EWindowInputKind::Pressed, EWindowInputKind::Repeat})
	{
		W.Kind = Kind;
		WindowInput.OnWindowInput(W);
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			Tick();
		}
	}
	EXPECT_LT(FVector::Dist(Pawn->GetActorLocation(), Settled), 1.0) << "the pawn stands still under the menu";
	EXPECT_NEAR(World->GetTimeSeconds() - ClockBefore, 0.5, 1e-3) << "the world keeps running";

	Pawn->ClosePauseMenu();
	// A new press after closing is what starts the pawn again; the presses made under the menu
	// have not moved it.
	W.Kind = EWindowInputKind::Pressed;
	WindowInput.OnWindowInput(W);
	for (int32 Frame = 0; Frame < 20; ++Frame)
	{
		Tick();
	}
	EXPECT_GT(FVector::Dist(Pawn->GetActorLocation(), Settled), 50.0) << "closing the menu gives the keys back";
}
} // namespace
