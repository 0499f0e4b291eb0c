// Foundation check of who may act: while a player's arrival waits for its local collision every input path and server
// request of the pawn is refused and buffered input is dropped; menus own their close keys, so a held key never
// closes a menu that just opened; and the right stick ignores saved hardware axis settings and legacy input scales.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Core/Logging.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputActionValue.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"
#include "Ostrel_Grove/UI/OstrelInventoryUI.h"
#include "Ostrel_Grove/UI/OstrelPauseMenu.h"
#include "Slate/Input/Events.h"
#include "Slate/Layout/Geometry.h"

namespace
{
// Drives one pawn, one controller and one level generator by hand in a scratch world, calling
// input handlers, server request bodies and widget key events directly instead of sending them
// through the engine. RunTest builds these actors, marks the arrival as pending and passes them to
// FGameplayInputRun. The steps of that class share the pawn's state and must run in the order
// RunTest gives, since each starts from what the one before left: gate closed, gate open, menus,
// then the stick. FSavedLookSettings is built before the steps and puts back the global look
// settings that the last one overwrites.
constexpr double LookTolerance = 0.001;

bool IsZero(const FVector& Value)
{
	return Value.IsNearlyZero(OstrelChecks::Tolerance);
}

// The repeat flag is what tells a key still held down from a fresh press, so each menu test sends
// the same key with both values to tell the two cases apart.
FKeyEvent MenuKey(const FKey& Key, bool bRepeat)
{
	return FKeyEvent(Key, FModifierKeysState(), 0, bRepeat);
}

// The user settings and the legacy-scale switch the check changes, put back however it ends.
class FSavedLookSettings
{
public:
	// Must be built before anything writes the settings, because it copies the values it finds at
	// that moment. With null Settings only the legacy switch is saved.
	explicit FSavedLookSettings(UOstrelGameUserSettings* InSettings)
		: Settings(InSettings), bLegacyScales(UInputSettings::GetInputSettings()->bEnableLegacyInputScales)
	{
		if (Settings)
		{
			bInvert = Settings->bInvertControllerY;
			Sensitivity = Settings->ControllerSensitivity;
			DeadZone = Settings->ControllerLookDeadZone;
		}
	}
	~FSavedLookSettings()
	{
		// The switch sits on a settings object shared by the whole process, so leaving it changed
		// would alter the look input of whatever runs next.
		UInputSettings::GetInputSettings()->bEnableLegacyInputScales = bLegacyScales;
		if (Settings)
		{
			Settings->bInvertControllerY = bInvert;
			Settings->ControllerSensitivity = Sensitivity;
			Settings->ControllerLookDeadZone = DeadZone;
		}
	}

private:
	// Borrowed, not owned, and may be null. It has to stay alive until the destructor has written
	// the values back.
	UOstrelGameUserSettings* Settings;
	bool bLegacyScales;
	// These three defaults are never written back: with null Settings the destructor skips them,
	// and otherwise the constructor has already replaced them.
	bool bInvert = false;
	float Sensitivity = 1.0f;
	float DeadZone = 0.12f;
};

// Runs the check in steps over a fixture it does not own. It keeps references, so the world and
// the actors must outlive it, and it reports through the test that created it.
class FGameplayInputRun
{
public:
	FGameplayInputRun(FAutomationTestBase& InCheck, UWorld& InWorld, AOstrelLevelGenerator& InGenerator, AOstrelPlayer& InPawn,
		APlayerController& InController)
		: Check(InCheck), World(InWorld), Generator(InGenerator), Pawn(InPawn), Controller(InController)
	{
	}

	void PendingArrivalGatesEverything();
	void CancellingClearsBufferedInput();
	void ReadyCollisionReopens();
	void InventoryOwnsItsCloseKeys();
	void PauseMenuOwnsItsCloseKeys();
	void RightStickIgnoresSavedAxisSettings();

private:
	// Changes nothing but the generator's flag. The pawn is not told, so the steps after it show
	// that the pawn's answer follows the flag's current value.
	void SetPending(bool bPending) { Generator.bClientArrivalGeometryPending = bPending; }
	UCharacterMovementComponent& Movement() const { return *Pawn.GetCharacterMovement(); }
	// Calls the component's bound axis key binding of the key; false when none is bound.
	bool InvokeAxisKey(const FKey& Key, float Value) const;
	void LogStick(float LegacyScale) const;

	FAutomationTestBase& Check;
	UWorld& World;
	AOstrelLevelGenerator& Generator;
	AOstrelPlayer& Pawn;
	APlayerController& Controller;
	// Null until the right-stick step creates it. InvokeAxisKey reads it without a test, so it may
	// be called only after that.
	UEnhancedInputComponent* LookInput = nullptr;
};

// Expects RunTest to have set the pending flag already. It tries each path in turn and then looks
// at the state that path would have changed, so a refusal shows as nothing having happened.
void FGameplayInputRun::PendingArrivalGatesEverything()
{
	Check.TestFalse(TEXT("Pending local collision gates gameplay"), Pawn.CanAcceptGameplayInput());

	Pawn.HandleGamepadMoveForward(1.0f);
	Pawn.HandleGamepadMoveRight(1.0f);
	Pawn.HandleMoveInput(FInputActionValue(FVector2D(1.0, 1.0)));
	// The last argument forces the input past the controller's ignore-move setting, so an empty
	// result has to come from the pawn's own gate.
	Pawn.AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f, true);
	Pawn.Jump();
	Check.TestTrue(TEXT("Held enhanced/legacy movement cannot accumulate while pending"), IsZero(Pawn.GetPendingMovementInputVector()));
	Check.TestFalse(TEXT("Inherited/Blueprint jump cannot bypass readiness"), Pawn.bPressedJump);

	Pawn.HandleSprintPressed();
	// Calling the implementation runs the server's body right here, with no network in between.
	// The refusal must therefore sit in the body itself and not just in the key handler before it.
	Pawn.ServerStartSprint_Implementation();
	Check.TestFalse(TEXT("Pending sprint input and RPC do not predict or start sprint"), Pawn.bIsSprinting);

	// Puts the pawn in water by hand, so that not swimming cannot be the reason the dive is
	// refused. The flag stays set until ReadyCollisionReopens clears it.
	Pawn.bIsSwimming = true;
	Pawn.BeginDive();
	Pawn.ServerStartDive_Implementation();
	Check.TestFalse(TEXT("Pending dive input and RPC are gated"), Pawn.bIsDiving);

	const bool bFlashlight = Pawn.bFlashlightOn;
	Pawn.ToggleFlashlight();
	// Asks for the opposite of the starting state, so a request that got through would show in the
	// comparison below.
	Pawn.ServerSetFlashlightState_Implementation(!bFlashlight);
	Check.TestEqual(TEXT("Pending flashlight input/RPC cannot change state"), Pawn.bFlashlightOn, bFlashlight);

	UOstrelInventory* Inventory = Pawn.Inventory.Get();
	if (Check.TestNotNull(TEXT("Gameplay input fixture pawn has its inventory"), Inventory))
	{
		Check.TestEqual(TEXT("Pending item use is rejected before dispatch"), Inventory->UseItem(0), EInventoryResult::Failed);
		Check.TestEqual(TEXT("Pending item drop is rejected before dispatch"), Inventory->DropItem(0, 1), EInventoryResult::Failed);
	}
	Pawn.ToggleInventory();
	Check.TestFalse(TEXT("Pending inventory cannot open gameplay UI"), Pawn.bInventoryOpen);
}

void FGameplayInputRun::CancellingClearsBufferedInput()
{
	// Sprint and dive are set straight on the pawn because the previous step showed that their
	// handlers refuse while the arrival is pending.
	Pawn.bIsSprinting = true;
	Pawn.bIsDiving = true;
	// Opens the gate just long enough for a jump and a movement to be buffered. Without this both
	// buffers would be empty anyway and the checks after CancelMovementActions would prove
	// nothing.
	SetPending(false);
	Pawn.Jump();
	Pawn.AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f, true);
	SetPending(true);
	// Falling differs from the walking mode the fixture started with, so a cancel that quietly
	// reset the mode would be noticed at the end of this step.
	Movement().SetMovementMode(MOVE_Falling);
	Movement().Velocity = FVector(100.0, 100.0, -100.0);
	Pawn.CancelMovementActions();
	Check.TestTrue(TEXT("Buffered movement is cleared"), IsZero(Pawn.GetPendingMovementInputVector()));
	Check.TestFalse(TEXT("Buffered jump is released"), Pawn.bPressedJump);
	Check.TestFalse(TEXT("Buffered sprint is cleared"), Pawn.bIsSprinting);
	Check.TestFalse(TEXT("Buffered dive is cleared"), Pawn.bIsDiving);
	Check.TestTrue(TEXT("Pending predicted velocity is cleared"), IsZero(Movement().Velocity));
	Check.TestEqual(TEXT("Clearing input retains movement mode for replication"), Movement().MovementMode.GetValue(), MOVE_Falling);
}

void FGameplayInputRun::ReadyCollisionReopens()
{
	// Undoes what the earlier steps left behind: the closed gate, the swimming flag and the
	// falling mode. Each could otherwise affect the answer.
	SetPending(false);
	Pawn.bIsSwimming = false;
	Movement().SetMovementMode(MOVE_Walking);
	Check.TestTrue(TEXT("Ready collision restores gameplay eligibility"), Pawn.CanAcceptGameplayInput());
	// The same call left no movement behind while the arrival was pending, so the flag is what
	// makes the difference.
	Pawn.HandleGamepadMoveForward(1.0f);
	Check.TestFalse(TEXT("Held movement works once ready"), IsZero(Pawn.GetPendingMovementInputVector()));
}

void FGameplayInputRun::InventoryOwnsItsCloseKeys()
{
	UOstrelInventoryUI* Screen = NewObject<UOstrelInventoryUI>(&Pawn);
	Screen->SetupInventory(&Pawn);
	// The open state is written by hand, without ToggleInventory, so the test covers just the
	// screen's key handling and the flag it clears on the pawn.
	Pawn.bInventoryOpen = true;
	const FGeometry Geometry;
	Screen->NativeOnPreviewKeyDown(Geometry, MenuKey(EKeys::Escape, true));
	Check.TestTrue(TEXT("Repeated close key cannot dismiss a newly opened inventory"), Pawn.bInventoryOpen);
	// Same widget and same key as the line before, now as a fresh press. Only the repeat flag
	// differs, so that alone decides whether the inventory closes.
	const FReply Reply = Screen->NativeOnPreviewKeyDown(Geometry, MenuKey(EKeys::Escape, false));
	Check.TestTrue(TEXT("Inventory intercepts Escape before focused child widgets"), Reply.IsEventHandled());
	Check.TestFalse(TEXT("Preview Escape clears inventory input ownership"), Pawn.bInventoryOpen);
}

void FGameplayInputRun::PauseMenuOwnsItsCloseKeys()
{
	UOstrelPauseMenu* Menu = NewObject<UOstrelPauseMenu>(&Pawn);
	Menu->SetOwningOstrelPlayer(&Pawn);
	Pawn.bPauseMenuOpen = true;
	const FGeometry Geometry;
	// Only repeats are sent in this loop, so the menu must still be open after each key and needs
	// no reopening between them.
	for (const FKey& Key : {EKeys::Escape, EKeys::Gamepad_Special_Right, EKeys::Gamepad_FaceButton_Right})
	{
		Check.TestTrue(TEXT("Pause consumes repeated close keys before child controls"),
			Menu->NativeOnPreviewKeyDown(Geometry, MenuKey(Key, true)).IsEventHandled());
		Check.TestTrue(TEXT("Held close key cannot dismiss a newly opened pause menu"), Pawn.bPauseMenuOpen);
		// Slate sends the preview event from the root down to the focused widget and the ordinary
		// key event from there back up. A repeat has to be consumed on both ways, or it could
		// still act on one of them.
		Check.TestTrue(TEXT("Pause also consumes repeated close keys on the bubble path"), Menu->NativeOnKeyDown(Geometry, MenuKey(Key, true)).IsEventHandled());
		Check.TestTrue(TEXT("Bubble repeat retains pause input ownership"), Pawn.bPauseMenuOpen);
	}
	const FReply Back = Menu->NativeOnPreviewKeyDown(Geometry, MenuKey(EKeys::Gamepad_FaceButton_Right, false));
	Check.TestTrue(TEXT("Pause intercepts controller Back before focused child widgets"), Back.IsEventHandled());
	Check.TestFalse(TEXT("Preview Back clears pause input ownership"), Pawn.bPauseMenuOpen);
}

// Executes the handler directly, so the value arrives without the player input's own dead zone,
// exponent or scaling. The first bound match wins and later bindings of the same key are not run.
bool FGameplayInputRun::InvokeAxisKey(const FKey& Key, float Value) const
{
	for (FInputAxisKeyBinding& Binding : LookInput->AxisKeyBindings)
	{
		if (Binding.AxisKey == Key && Binding.AxisDelegate.IsBound())
		{
			Binding.AxisDelegate.Execute(Value);
			return true;
		}
	}
	return false;
}

// Writes what the pitch result may depend on, such as frame time, base sensitivity, possession and
// ignored look input, so that a failed comparison can be explained from the log.
void FGameplayInputRun::LogStick(float LegacyScale) const
{
	UE_LOG(LogTemp, Display, TEXT("Stick legacy=%g pitch=%g local=%d ignored=%d dt=%g base=%g controller=%d"), LegacyScale,
		Controller.GetRotationInput().Pitch, Controller.IsLocalController() ? 1 : 0, Controller.IsLookInputIgnored() ? 1 : 0,
		World.GetDeltaSeconds(), Pawn.GamepadLookSensitivity, Pawn.GetController() == &Controller ? 1 : 0);
}

// Order matters here: the bad axis values are stored first, then SetupPlayerInputComponent has to
// clear them, and only then are the bindings called.
void FGameplayInputRun::RightStickIgnoresSavedAxisSettings()
{
	Controller.PlayerInput = NewObject<UPlayerInput>(&Controller);
	FInputAxisProperties Saved;
	// Each value differs from the neutral one checked below (0, 1, 1 and not inverted), so none of
	// the four checks can pass unless the setup really reset that field.
	Saved.DeadZone = 0.4f;
	Saved.Sensitivity = 3.0f;
	Saved.Exponent = 2.0f;
	Saved.bInvert = true;
	Controller.PlayerInput->SetAxisProperties(EKeys::Gamepad_RightY, Saved);
	// Given before the setup call, because a second setup without a jump action would log the
	// error RunTest expects exactly once.
	Pawn.JumpAction = NewObject<UInputAction>(&Pawn);
	LookInput = NewObject<UEnhancedInputComponent>(&Pawn);
	Pawn.SetupPlayerInputComponent(LookInput);

	UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	if (Settings)
	{
		// Fixes the user's choices to known values, so the expected 4.0 does not depend on what is
		// saved on this machine. Only the object in memory changes; nothing is saved here.
		Settings->bInvertControllerY = false;
		Settings->ControllerSensitivity = 1.0f;
		Settings->ControllerLookDeadZone = 0.12f;
	}
	// The check never ticks this world, so the frame time is set by hand. The expected 4.0 belongs
	// to a frame of a sixtieth of a second.
	World.DeltaTimeSeconds = 1.0f / 60.0f;

	FInputAxisProperties Stick;
	if (Check.TestTrue(TEXT("Right-stick axis properties exist"), Controller.PlayerInput->GetAxisProperties(EKeys::Gamepad_RightY, Stick)))
	{
		Check.TestFalse(TEXT("Saved hardware inversion is cleared"), Stick.bInvert);
		Check.TestEqual(TEXT("Dead zone is applied only by settings"), Stick.DeadZone, 0.0f, OstrelChecks::Tolerance);
		Check.TestEqual(TEXT("Saved hardware sensitivity is cleared"), Stick.Sensitivity, 1.0f, OstrelChecks::Tolerance);
		Check.TestEqual(TEXT("Saved hardware exponent is cleared"), Stick.Exponent, 1.0f, OstrelChecks::Tolerance);
	}
	// Named axis bindings take their scale from the project's mappings, unlike the key bindings
	// called below. Finding either name here would mean a second route for the stick.
	for (const FInputAxisBinding& Binding : LookInput->AxisBindings)
	{
		Check.TestTrue(TEXT("No named legacy stick mapping can invert the canonical binding"),
			Binding.AxisName != FName(TEXT("GamepadLookPitch")) && Binding.AxisName != FName(TEXT("GamepadLookYaw")));
	}

	UInputSettings::GetInputSettings()->bEnableLegacyInputScales = true;
	// With the switch on, the engine multiplies look input by these scales. If they leaked
	// through, a push worth 4.0 would read -10, 4 and -4 for the three values.
	for (const float LegacyScale : {-2.5f, 1.0f, -1.0f})
	{
		Controller.SetDeprecatedInputPitchScale(LegacyScale);
		Controller.SetDeprecatedInputYawScale(LegacyScale);
		// Rotation input adds up until it is consumed, and nothing consumes it here. Without
		// clearing, a second push on the same axis would read 8 instead of 4.
		Controller.ClearRotationInput();
		Check.TestTrue(TEXT("Canonical right-Y delegate is bound"), InvokeAxisKey(EKeys::Gamepad_RightY, 1.0f));
		LogStick(LegacyScale);
		Check.TestTrue(TEXT("Stick-up looks up independently of legacy scale"), FMath::IsNearlyEqual(Controller.GetRotationInput().Pitch, 4.0, LookTolerance));
		Controller.ClearRotationInput();
		Check.TestTrue(TEXT("Canonical right-X delegate is bound"), InvokeAxisKey(EKeys::Gamepad_RightX, 1.0f));
		Check.TestTrue(TEXT("Stick-right turns right independently of legacy scale"), FMath::IsNearlyEqual(Controller.GetRotationInput().Yaw, 4.0, LookTolerance));
	}

	// The controller still holds the last scale, -1, so this also shows that the stored value has
	// no effect once the switch is off.
	UInputSettings::GetInputSettings()->bEnableLegacyInputScales = false;
	Controller.ClearRotationInput();
	InvokeAxisKey(EKeys::Gamepad_RightY, 1.0f);
	Check.TestTrue(TEXT("Stick-up remains correct with legacy scales disabled"), FMath::IsNearlyEqual(Controller.GetRotationInput().Pitch, 4.0, LookTolerance));
	if (Settings)
	{
		Settings->bInvertControllerY = true;
		Controller.ClearRotationInput();
		InvokeAxisKey(EKeys::Gamepad_RightY, 1.0f);
		Check.TestTrue(TEXT("User Invert Y reverses only controller pitch"), FMath::IsNearlyEqual(Controller.GetRotationInput().Pitch, -4.0, LookTolerance));
	}
	// The engine counts these calls, so the true here needs the matching false below to give look
	// input back.
	Controller.SetIgnoreLookInput(true);
	Controller.ClearRotationInput();
	InvokeAxisKey(EKeys::Gamepad_RightY, 1.0f);
	InvokeAxisKey(EKeys::Gamepad_RightX, 1.0f);
	const FRotator Ignored = Controller.GetRotationInput();
	Check.TestTrue(TEXT("Canonical stick still respects UI look-input ownership"), FMath::Abs(Ignored.Pitch) <= OstrelChecks::Tolerance &&
		FMath::Abs(Ignored.Yaw) <= OstrelChecks::Tolerance && FMath::Abs(Ignored.Roll) <= OstrelChecks::Tolerance);
	Controller.SetIgnoreLookInput(false);
	// Comes last because no step turns movement on again. The pending flag is off by now, so the
	// refusal cannot come from the arrival.
	Movement().DisableMovement();
	Check.TestFalse(TEXT("Disabled/death movement stays gated"), Pawn.CanAcceptGameplayInput());
}
} // namespace

// Builds the fixture and runs the steps in their required order. The result is true once the
// fixture exists, since failed expectations are recorded on the test itself.
IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelGameplayInputTest, "Ostrel.Foundation.GameplayInput", OstrelChecks::EditorCheckFlags)

bool FOstrelGameplayInputTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	// Without a world the three pointers stay null, so the checks below cover a missing world as
	// well as a failed spawn.
	AOstrelLevelGenerator* Generator = World ? World.Spawn<AOstrelLevelGenerator>() : nullptr;
	AOstrelPlayer* Pawn = World ? World.Spawn<AOstrelPlayer>() : nullptr;
	APlayerController* Controller = World ? World.Spawn<APlayerController>() : nullptr;
	if (!TestNotNull(TEXT("Gameplay input fixture has a generator"), Generator) || !TestNotNull(TEXT("Gameplay input fixture has a pawn"), Pawn) ||
		!TestNotNull(TEXT("Gameplay input fixture has a controller"), Controller))
	{
		return false;
	}
	// Possession sets up the native pawn's input before the check gives it a jump action.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, 1);
	Controller->Possess(Pawn);
	Pawn->LevelGenerator = Generator;
	// A usable movement mode makes the pending flag the thing that refuses input in the first
	// step.
	Pawn->GetCharacterMovement()->SetMovementMode(MOVE_Walking);
	// The client's own arrival waits until its level's collision is built around the pawn.
	Generator->SetRole(ROLE_SimulatedProxy);
	Generator->CachedPlayerPawn = Pawn;
	Generator->bClientArrivalGeometryPending = true;

	// Declared before the run so that it holds the user's own values, and restores them when
	// RunTest returns.
	FSavedLookSettings Saved(UOstrelGameUserSettings::GetOstrelGameUserSettings());
	FGameplayInputRun Run(*this, *World.Get(), *Generator, *Pawn, *Controller);
	Run.PendingArrivalGatesEverything();
	Run.CancellingClearsBufferedInput();
	Run.ReadyCollisionReopens();
	Run.InventoryOwnsItsCloseKeys();
	Run.PauseMenuOwnsItsCloseKeys();
	Run.RightStickIgnoresSavedAxisSettings();
	return true;
}
