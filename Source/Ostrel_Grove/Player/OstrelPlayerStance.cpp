// Standing, crouched and prone: the player's wishes, which the movement applies before each move.
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <cmath>

namespace
{
// The camera's height above the capsule centre is this much less than the top of each low stance.
constexpr double CrouchedCameraTop = 105.0;
constexpr double ProneCameraTop = 48.0;
constexpr double MaxCameraForward = 18.0;
constexpr double CameraEaseSpeed = 12.0;
constexpr double BobMovingSpeed = 10.0;
constexpr double CrouchedBobScale = 0.3;

// The stance keys do nothing under an overlay, in the water, in a forced chase or while input is held off.
bool CanChangeStance(const AOstrelPlayer& Player, bool bPauseMenuOpen)
{
	const APlayerController* PC = Player.GetController<APlayerController>();
	if (!Player.CanAcceptGameplayInput() || Player.bInventoryOpen || bPauseMenuOpen || Player.bIsSwimming || Player.IsChaseSprintForced())
	{
		return false;
	}
	if (PC && (PC->IsMoveInputIgnored() || PC->IsLookInputIgnored()))
	{
		return false;
	}
	return Player.GetOstrelMovement() != nullptr;
}
} // namespace

UOstrelCharacterMovement* AOstrelPlayer::GetOstrelMovement() const
{
	return Cast<UOstrelCharacterMovement>(GetCharacterMovement());
}

void AOstrelPlayer::ToggleCrouch()
{
	if (!CanChangeStance(*this, bPauseMenuOpen))
	{
		return;
	}
	UOstrelCharacterMovement* Movement = GetOstrelMovement();
	// Prone goes to crouched, crouched to standing, standing to crouched.
	Movement->bWantsToCrouch = !(Movement->bWantsToCrouch && !Movement->bWantsToProne);
	Movement->bWantsToProne = false;
}

void AOstrelPlayer::ToggleProne()
{
	if (!CanChangeStance(*this, bPauseMenuOpen))
	{
		return;
	}
	UOstrelCharacterMovement* Movement = GetOstrelMovement();
	const bool bProne = !Movement->bWantsToProne;
	Movement->bWantsToProne = bProne;
	Movement->bWantsToCrouch = bProne;
}

void AOstrelPlayer::OnRep_Prone()
{
	if (UOstrelCharacterMovement* Movement = GetOstrelMovement())
	{
		Movement->RefreshProneCrouchHeight();
	}
}

FVector AOstrelPlayer::GetStanceCameraOffset() const
{
	// The eye keeps its place ahead of the capsule centre in every stance, at most 18 forward.
	FVector Offset(BaseCameraRelativeLocation.X, BaseCameraRelativeLocation.Y, 0.0);
	const double Forward = Offset.Size();
	if (Forward > MaxCameraForward)
	{
		Offset *= MaxCameraForward / Forward;
	}
	const double HalfHeight = GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight();
	if (bIsProne)
	{
		Offset.Z = ProneCameraTop - HalfHeight;
	}
	else if (bIsCrouched)
	{
		Offset.Z = CrouchedCameraTop - HalfHeight;
	}
	else
	{
		Offset.Z = BaseCameraRelativeLocation.Z;
	}
	return Offset;
}

void AOstrelPlayer::UpdateCameraBob(float DeltaSeconds)
{
	const UCharacterMovementComponent* Movement = GetCharacterMovement();
	if (!CameraComponent || !Movement)
	{
		return;
	}
	const FVector Target = GetStanceCameraOffset();
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const float Setting = Settings ? Settings->CameraBobStrength : 1.0f;
	const double Strength = std::isfinite(Setting) ? FMath::Clamp(Setting, 0.0f, 1.0f) : 1.0;
	if (Strength <= 0.0 || bIsProne || bIsSwimming || !Movement->IsMovingOnGround())
	{
		CameraBobPhase = 0.0f;
		CameraComponent->SetRelativeLocation(Target);
		return;
	}
	if (Movement->Velocity.Size2D() > BobMovingSpeed)
	{
		CameraBobPhase += DeltaSeconds * CameraBobFrequency;
		const double Scale = bIsCrouched ? CrouchedBobScale : 1.0;
		CameraComponent->SetRelativeLocation(Target + FVector(0.0, 0.0, std::sin(CameraBobPhase) * CameraBobAmplitude * Strength * Scale));
		return;
	}
	CameraBobPhase = 0.0f;
	FVector Eased = FMath::VInterpTo(CameraComponent->GetRelativeLocation(), Target, DeltaSeconds, CameraEaseSpeed);
	if (bIsCrouched)
	{
		Eased.Z = FMath::Min(Eased.Z, Target.Z);
	}
	CameraComponent->SetRelativeLocation(Eased);
}
