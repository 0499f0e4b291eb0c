// The player's input: the enhanced-input actions and mapping contexts, the fixed key and gamepad bindings, the
// gamepad axes and the look curves, and the small server requests the handlers send.

#include "Ostrel_Grove/Player/OstrelPlayer.h"

#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Input/EnhancedInputComponent.h"
#include "Engine/Input/EnhancedInputSubsystems.h"
#include "Engine/Input/InputSettings.h"
#include "Engine/Input/PlayerInput.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Framework/OstrelPlayerState.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Social/OstrelChat.h"
#include "Ostrel_Grove/Social/OstrelVoiceChat.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <cmath>

namespace
{
// Gamepad sticks move nothing below this deflection.
constexpr float GamepadMoveDeadZone = 0.15f;
// The look curve's bounds: the dead zone never swallows more than this much of the stick.
constexpr float MaxLookDeadZone = 0.4f;
// Stands in when there are no settings or the stored dead zone is not a finite number.
constexpr float DefaultLookDeadZone = 0.12f;
// Both the mouse and the stick sensitivity are clamped to this range, so a stored 0 still turns
// the view and a stored 50 acts as 3.
constexpr float MinLookSensitivity = 0.25f;
constexpr float MaxLookSensitivity = 3.0f;
// The look rate is given per frame at 60 frames a second.
constexpr float LookReferenceFrameRate = 60.0f;
// The gamepad turns 2.5 times the curve's rate, whatever the engine's legacy look scales are.
constexpr float GamepadLookScale = 2.5f;

// A basis vector of unit length, or zero when it has none.
FVector NormalizedBasis(const FVector& Vector)
{
	// An exact unit vector is returned untouched, which avoids needless rounding. Anything shorter
	// than 0.0001 becomes zero instead of being divided by a vanishing length.
	const double SizeSquared = Vector.SizeSquared();
	if (SizeSquared == 1.0)
	{
		return Vector;
	}
	return SizeSquared < 1e-8 ? FVector::ZeroVector : Vector / std::sqrt(SizeSquared);
}
} // namespace

// ---- Set-up ----

void AOstrelPlayer::SetupInput()
{
	// Mapping contexts belong to a local player, so copies of the pawn driven from elsewhere have
	// nothing to register. Each missing link ends the set-up with a warning, and nothing here
	// tries again later.
	if (!IsLocallyControlled())
	{
		return;
	}
	const APlayerController* PC = GetController<APlayerController>();
	if (!PC)
	{
		UE_LOG(LogTemp, Warning, TEXT("OstrelPlayer: No PlayerController in SetupInput"));
		return;
	}
	const ULocalPlayer* LocalPlayer = PC->GetLocalPlayer();
	UEnhancedInputLocalPlayerSubsystem* Subsystem = LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
	if (!Subsystem)
	{
		UE_LOG(LogTemp, Warning, TEXT("OstrelPlayer: Could not get EnhancedInputLocalPlayerSubsystem"));
		return;
	}
	if (DefaultMappingContext)
	{
		// The priorities decide which context wins when both map the same key: IMC_Ostrel at 1
		// goes before the default context at 0.
		Subsystem->AddMappingContext(DefaultMappingContext, 0);
		UE_LOG(LogTemp, Verbose, TEXT("OstrelPlayer: Added DefaultMappingContext"));
	}
	if (IMC_Ostrel)
	{
		Subsystem->AddMappingContext(IMC_Ostrel, 1);
		UE_LOG(LogTemp, Verbose, TEXT("OstrelPlayer: Added IMC_Ostrel"));
	}
}

void AOstrelPlayer::SetupPlayerInputComponent(UInputComponent* PlayerInputComponent)
{
	Super::SetupPlayerInputComponent(PlayerInputComponent);
	if (!PlayerInputComponent)
	{
		return;
	}
	// The right stick reaches the look curve raw: saved hardware dead zones, curves or inversion do not apply.
	if (const APlayerController* PC = GetController<APlayerController>(); PC && PC->PlayerInput)
	{
		// The dead zone, sensitivity and inversion are applied once, in AddGamepadLookInput and
		// HandleGamepadLookPitch. Leaving the engine's own values in place would apply them a
		// second time.
		FInputAxisProperties RawStick;
		RawStick.DeadZone = 0.0f;
		RawStick.Sensitivity = 1.0f;
		RawStick.Exponent = 1.0f;
		RawStick.bInvert = false;
		PC->PlayerInput->SetAxisProperties(EKeys::Gamepad_RightX, RawStick);
		PC->PlayerInput->SetAxisProperties(EKeys::Gamepad_RightY, RawStick);
	}

	UInputComponent& Input = *PlayerInputComponent;
	Input.BindKey(EKeys::V, IE_Pressed, this, &AOstrelPlayer::StartVoiceTransmission);
	Input.BindKey(EKeys::V, IE_Released, this, &AOstrelPlayer::StopVoiceTransmission);
	Input.BindKey(EKeys::Gamepad_DPad_Down, IE_Pressed, this, &AOstrelPlayer::StartVoiceTransmission);
	Input.BindKey(EKeys::Gamepad_DPad_Down, IE_Released, this, &AOstrelPlayer::StopVoiceTransmission);
	Input.BindKey(EKeys::T, IE_Pressed, this, &AOstrelPlayer::OpenLocalChat);
	Input.BindKey(EKeys::Gamepad_Special_Left, IE_Pressed, this, &AOstrelPlayer::OpenLocalChat);
	Input.BindKey(EKeys::Y, IE_Pressed, this, &AOstrelPlayer::OpenGlobalChat);

	// Each action asset is optional, and an unset one simply goes unbound. Only the missing jump
	// action and a component of the wrong class are logged as errors.
	if (UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(PlayerInputComponent))
	{
		if (FlashlightAction)
		{
			Enhanced->BindAction(FlashlightAction, ETriggerEvent::Started, this, &AOstrelPlayer::ToggleFlashlight);
		}
		if (MoveAction)
		{
			Enhanced->BindAction(MoveAction, ETriggerEvent::Triggered, this, &AOstrelPlayer::HandleMoveInput);
		}
		if (LookAction)
		{
			Enhanced->BindAction(LookAction, ETriggerEvent::Triggered, this, &AOstrelPlayer::HandleLookInput);
		}
		if (SprintAction)
		{
			// Sprint needs both edges: Started begins it and Completed ends it. Bind only the
			// first and the release would go unnoticed.
			Enhanced->BindAction(SprintAction, ETriggerEvent::Started, this, &AOstrelPlayer::HandleSprintPressed);
			Enhanced->BindAction(SprintAction, ETriggerEvent::Completed, this, &AOstrelPlayer::HandleSprintReleased);
		}
		if (JumpAction)
		{
			Enhanced->BindAction(JumpAction, ETriggerEvent::Started, this, &AOstrelPlayer::HandleJumpOrSwimUp);
			Enhanced->BindAction(JumpAction, ETriggerEvent::Completed, this, &AOstrelPlayer::StopJumping);
		}
		else
		{
			UE_LOG(LogTemp, Error, TEXT("JumpAction is NULL - cannot bind jump!"));
		}
		if (NoclipAction)
		{
			Enhanced->BindAction(NoclipAction, ETriggerEvent::Started, this, &AOstrelPlayer::HandleNoclipInput);
		}
		if (InventoryAction)
		{
			Enhanced->BindAction(InventoryAction, ETriggerEvent::Started, this, &AOstrelPlayer::ToggleInventory);
		}
	}
	else
	{
		UE_LOG(LogTemp, Error, TEXT("EnhancedInputComponent is NULL!"));
	}

	// From here on the bindings use the plain input component, so they hold whether or not the
	// enhanced cast above succeeded.
	Input.BindKey(EKeys::LeftControl, IE_Pressed, this, &AOstrelPlayer::BeginDive);
	Input.BindKey(EKeys::LeftControl, IE_Released, this, &AOstrelPlayer::EndDive);
	Input.BindKey(EKeys::Gamepad_LeftTrigger, IE_Pressed, this, &AOstrelPlayer::BeginDive);
	Input.BindKey(EKeys::Gamepad_LeftTrigger, IE_Released, this, &AOstrelPlayer::EndDive);
	Input.BindKey(EKeys::C, IE_Pressed, this, &AOstrelPlayer::ToggleCrouch);
	Input.BindKey(EKeys::Gamepad_FaceButton_Right, IE_Pressed, this, &AOstrelPlayer::ToggleCrouch);
	Input.BindKey(EKeys::Escape, IE_Pressed, this, &AOstrelPlayer::TogglePauseMenu);
	Input.BindKey(EKeys::Gamepad_Special_Right, IE_Pressed, this, &AOstrelPlayer::TogglePauseMenu);
	Input.BindKey(EKeys::Gamepad_FaceButton_Top, IE_Pressed, this, &AOstrelPlayer::ToggleInventory);
	Input.BindKey(EKeys::Gamepad_DPad_Up, IE_Pressed, this, &AOstrelPlayer::ToggleFlashlight);
	Input.BindKey(EKeys::Gamepad_RightShoulder, IE_Pressed, this, &AOstrelPlayer::ToggleFlashlight);
	Input.BindKey(EKeys::Gamepad_FaceButton_Bottom, IE_Pressed, this, &AOstrelPlayer::HandleJumpOrSwimUp);
	Input.BindKey(EKeys::Gamepad_FaceButton_Bottom, IE_Released, this, &AOstrelPlayer::StopJumping);
	// Every sprint key gets a press and a release binding to the same pair of handlers, so a new
	// key only has to join this list.
	for (const FKey& SprintKey : {EKeys::Gamepad_LeftShoulder, EKeys::Gamepad_LeftThumbstick, EKeys::LeftShift, EKeys::RightShift})
	{
		Input.BindKey(SprintKey, IE_Pressed, this, &AOstrelPlayer::HandleSprintPressed);
		Input.BindKey(SprintKey, IE_Released, this, &AOstrelPlayer::HandleSprintReleased);
	}
	// The movement axes are bound by name and need matching axis mappings in the input settings.
	// The look axes below are bound straight to the stick's keys and need none.
	Input.BindAxis(FName(TEXT("GamepadMoveForward")), this, &AOstrelPlayer::HandleGamepadMoveForward);
	Input.BindAxis(FName(TEXT("GamepadMoveRight")), this, &AOstrelPlayer::HandleGamepadMoveRight);
	Input.BindAxisKey(EKeys::Gamepad_RightX, this, &AOstrelPlayer::HandleGamepadLookYaw);
	Input.BindAxisKey(EKeys::Gamepad_RightY, this, &AOstrelPlayer::HandleGamepadLookPitch);
	// Tab is the fallback only when no inventory action is assigned. Binding both could toggle the
	// inventory twice for one press, which would open and close it at once.
	if (!InventoryAction)
	{
		Input.BindKey(EKeys::Tab, IE_Pressed, this, &AOstrelPlayer::ToggleInventory);
	}
	// These keys are bound only when the flag is already set at this moment; changing it later
	// does not add or remove them.
	if (bEnableDebugInputBindings)
	{
		Input.BindKey(EKeys::P, IE_Pressed, this, &AOstrelPlayer::DebugWarpToPoolrooms);
		Input.BindKey(EKeys::I, IE_Pressed, this, &AOstrelPlayer::DebugTestInventory);
	}
	Input.BindKey(EKeys::One, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot1);
	Input.BindKey(EKeys::Two, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot2);
	Input.BindKey(EKeys::Three, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot3);
	Input.BindKey(EKeys::Four, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot4);
	Input.BindKey(EKeys::Five, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot5);
	Input.BindKey(EKeys::Six, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot6);
	Input.BindKey(EKeys::Seven, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot7);
	Input.BindKey(EKeys::Eight, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot8);
	Input.BindKey(EKeys::Nine, IE_Pressed, this, &AOstrelPlayer::UseHotkeySlot9);
}

// ---- Engine movement overrides ----

void AOstrelPlayer::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
	// Every movement handler here ends in this override, so this one test stops them all while
	// gameplay input is refused, even if a handler forgets its own check.
	if (CanAcceptGameplayInput())
	{
		Super::AddMovementInput(WorldDirection, ScaleValue, bForce);
	}
}

void AOstrelPlayer::Jump()
{
	if (!CanAcceptGameplayInput())
	{
		return;
	}
	// A crouched pawn uses the press to stand up and does not leap; a second press is needed for
	// that. The prone request is dropped before UnCrouch so that both low stances are given up
	// together.
	if (bIsCrouched)
	{
		if (UOstrelCharacterMovement* Movement = GetOstrelMovement())
		{
			Movement->bWantsToProne = false;
		}
		UnCrouch();
		return;
	}
	Super::Jump();
}

// Also the release handler for swimming up. There is no input gate, so a key let go while gameplay
// input is refused still clears the held flag.
void AOstrelPlayer::StopJumping()
{
	bSwimUpHeld = false;
	Super::StopJumping();
}

// ---- Movement ----

FRotator AOstrelPlayer::GetMoveRotation() const
{
	// Control rotation is where the player looks, which can differ from where the body faces. The
	// actor's rotation serves only when no controller is present.
	const AController* PC = GetController();
	return PC ? PC->GetControlRotation() : GetActorRotation();
}

void AOstrelPlayer::HandleMoveInput(const FInputActionValue& Value)
{
	if (!CanAcceptGameplayInput() || !GetController())
	{
		return;
	}
	// The action's Y is forward and X is right. No dead zone is applied here, unlike in the two
	// gamepad axis handlers.
	const FVector2D Move = Value.Get<FVector2D>();
	const FRotator Control = GetMoveRotation();
	// Dropping pitch keeps walking speed independent of the view: looking 60 degrees down, an
	// unflattened forward vector would keep only half its length along the floor.
	const FRotator YawOnly(0.0, Control.Yaw, 0.0);
	// A swimmer moves along its view, pitch included; on land only the heading counts.
	const FVector Forward = NormalizedBasis(bIsSwimming ? Control.Vector() : YawOnly.Quaternion().GetForwardVector());
	const FVector Right = NormalizedBasis(YawOnly.Quaternion().GetRightVector());
	AddMovementInput(Forward, static_cast<float>(Move.Y));
	AddMovementInput(Right, static_cast<float>(Move.X));
}

void AOstrelPlayer::HandleGamepadMoveForward(float Value)
{
	// An axis binding reports continually, even at rest, so small drift has to be discarded here.
	// A reading of 0.14 is ignored, while 0.15 passes through unscaled.
	if (!CanAcceptGameplayInput() || std::fabs(Value) < GamepadMoveDeadZone)
	{
		return;
	}
	const FRotator Control = GetMoveRotation();
	const FRotator YawOnly(0.0, Control.Yaw, 0.0);
	AddMovementInput(bIsSwimming ? Control.Vector() : YawOnly.Quaternion().GetForwardVector(), Value);
}

void AOstrelPlayer::HandleGamepadMoveRight(float Value)
{
	if (!CanAcceptGameplayInput() || std::fabs(Value) < GamepadMoveDeadZone)
	{
		return;
	}
	// Sideways movement stays level even for a swimmer, because only the yaw is used.
	const FRotator YawOnly(0.0, GetMoveRotation().Yaw, 0.0);
	AddMovementInput(YawOnly.Quaternion().GetRightVector(), Value);
}

void AOstrelPlayer::HandleJumpOrSwimUp()
{
	UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!CanAcceptGameplayInput() || !Movement)
	{
		return;
	}
	// Both conditions are needed: a pawn marked as swimming but not in flying mode falls through
	// to the ordinary jump test below.
	if (bIsSwimming && Movement->MovementMode == MOVE_Flying)
	{
		// Swimming up is the water movement's; the pawn records that the key is held, and so does the server.
		bSwimUpHeld = true;
		// A client sends the request to the server; with authority the same request is made
		// directly, without a remote call.
		if (HasAuthority())
		{
			RequestSwimAction();
		}
		else
		{
			ServerSwimAction();
		}
		return;
	}
	// The crouched case skips the ground and CanJump tests because Jump will only stand the pawn
	// up.
	if (bIsCrouched || (Movement->IsMovingOnGround() && CanJump()))
	{
		Jump();
	}
}

// ---- Look ----

float AOstrelPlayer::ComputeGamepadLookRate(float AxisValue, float DeltaTime, float RateMultiplier, float UserSensitivity, float DeadZone)
{
	// Returns the turn for this frame before GamepadLookScale. One NaN added to the control
	// rotation would spoil it for good, so any non-finite input, or a frame with no elapsed time,
	// yields no turn at all.
	if (!std::isfinite(AxisValue) || !std::isfinite(DeltaTime) || !std::isfinite(RateMultiplier) || DeltaTime <= 0.0f ||
		!std::isfinite(UserSensitivity))
	{
		return 0.0f;
	}
	// Capping the zone at 0.4 keeps the divisor below at 0.6 or more, so it can never reach zero.
	const float Zone = std::isfinite(DeadZone) ? FMath::Clamp(DeadZone, 0.0f, MaxLookDeadZone) : DefaultLookDeadZone;
	// Rescaling makes the turn start from zero at the zone's edge instead of jumping. With a zone
	// of 0.12, a deflection of 0.56 gives 0.44 / 0.88 = 0.5, and 0.12 or less gives 0.
	const float Magnitude = FMath::Clamp((std::fabs(AxisValue) - Zone) / (1.0f - Zone), 0.0f, 1.0f);
	const float Signed = AxisValue > 0.0f ? Magnitude : AxisValue < 0.0f ? -Magnitude : 0.0f;
	// Elapsed time times 60 is 1 at 60 frames a second and 2 at 30, so the turn per second stays
	// equal. Half deflection at sensitivity 2 and multiplier 1 gives 1 per frame at 60 and 2 at
	// 30. A negative multiplier counts as 0, so it cannot reverse the stick.
	return FMath::Clamp(UserSensitivity, MinLookSensitivity, MaxLookSensitivity) * DeltaTime * LookReferenceFrameRate *
		   FMath::Max(RateMultiplier, 0.0f) * Signed;
}

FVector2D AOstrelPlayer::ScaleLookInput(const FVector2D& Delta, float Sensitivity, bool bInvert)
{
	if (!std::isfinite(Delta.X) || !std::isfinite(Delta.Y))
	{
		return FVector2D::ZeroVector;
	}
	// An unreadable sensitivity falls back to 1 here, whereas the gamepad curve returns no turn. A
	// delta of (4, -2) at 1.5 with inversion becomes (6, 3).
	const double Scale = std::isfinite(Sensitivity) ? FMath::Clamp(Sensitivity, MinLookSensitivity, MaxLookSensitivity) : 1.0;
	return FVector2D(Scale * Delta.X, bInvert ? -Scale * Delta.Y : Scale * Delta.Y);
}

void AOstrelPlayer::HandleLookInput(const FInputActionValue& Value)
{
	FVector2D Look = Value.Get<FVector2D>();
	// Without settings the delta passes through unscaled. Frame time plays no part, unlike for the
	// stick, whose deflection has to be turned into a rate.
	if (const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings())
	{
		Look = ScaleLookInput(Look, Settings->MouseSensitivity, Settings->bInvertMouseY);
	}
	if (GetController())
	{
		AddControllerYawInput(static_cast<float>(Look.X));
		AddControllerPitchInput(static_cast<float>(Look.Y));
	}
}

void AOstrelPlayer::HandleGamepadLookYaw(float Value)
{
	AddGamepadLookInput(Value, true);
}

void AOstrelPlayer::HandleGamepadLookPitch(float Value)
{
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	// The sign is flipped before the curve, which treats both directions alike, so the result
	// equals flipping it afterwards.
	AddGamepadLookInput(Settings && Settings->bInvertControllerY ? -Value : Value, false);
}

void AOstrelPlayer::AddGamepadLookInput(float AxisValue, bool bYaw)
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const float Rate = ComputeGamepadLookRate(AxisValue, World->GetDeltaSeconds(), GamepadLookSensitivity,
		Settings ? Settings->ControllerSensitivity : 1.0f, Settings ? Settings->ControllerLookDeadZone : DefaultLookDeadZone);
	// The controller multiplies by its legacy scale when those are on; dividing by it first keeps the turn the same.
	float Input = 0.0f;
	if (const APlayerController* PC = GetController<APlayerController>())
	{
		// Yaw and pitch carry separate legacy scales, so the one for the axis being turned must be
		// chosen.
		const float LegacyScale = !UInputSettings::GetInputSettings()->bEnableLegacyInputScales ? 1.0f
								  : bYaw ? PC->GetDeprecatedInputYawScale()
										 : PC->GetDeprecatedInputPitchScale();
		// With a rate of 0.5 and a legacy scale of 2.5 the input is 0.5, which the controller
		// multiplies back to 1.25. A negative scale cancels its own sign in the same way. A scale
		// near zero cannot be divided out, so the input becomes 0.
		Input = std::isfinite(LegacyScale) && std::fabs(LegacyScale) > 1e-4f ? Rate * GamepadLookScale / LegacyScale : 0.0f;
	}
	if (bYaw)
	{
		AddControllerYawInput(Input);
	}
	else
	{
		AddControllerPitchInput(Input);
	}
}

// ---- Voice and chat ----

void AOstrelPlayer::StartVoiceTransmission()
{
	if (!CanAcceptGameplayInput())
	{
		return;
	}
	// The voice component is looked up on the player state rather than on the pawn. Until that
	// state is present, the key quietly does nothing.
	if (const AOstrelPlayerState* OstrelState = GetPlayerState<AOstrelPlayerState>())
	{
		if (UOstrelVoiceChat* Voice = OstrelState->FindComponentByClass<UOstrelVoiceChat>())
		{
			Voice->StartTransmitting();
		}
	}
}

void AOstrelPlayer::OpenLocalChat()
{
	OpenChatEntry(EOstrelChatChannel::Local);
}

void AOstrelPlayer::OpenGlobalChat()
{
	OpenChatEntry(EOstrelChatChannel::Global);
}

void AOstrelPlayer::OpenChatEntry(EOstrelChatChannel Channel)
{
	// The overlays own the keyboard while they are open.
	if (bInventoryOpen || bPauseMenuOpen)
	{
		return;
	}
	if (const AOstrelPlayerState* OstrelState = GetPlayerState<AOstrelPlayerState>())
	{
		// Looked up at each use, so nothing is cached that could outlive the player state. A
		// missing component leaves the key without effect.
		if (UOstrelChat* Chat = OstrelState->FindComponentByClass<UOstrelChat>())
		{
			Chat->BeginChatEntry(Channel);
		}
	}
}
