#pragma once

#include "Runtime/Engine/Movement/CharacterMovementTestTypes.h"
#include "Runtime/Engine/World/CollisionTestFixture.h"
#include "Engine/Components/CapsuleComponent.h"

// A private world with a floor of boxes (top face at Z = 0) and a character standing on it, moved by hand at 60 Hz.
class FCharacterMovementTest : public FCollisionWorldTest
{
protected:
	static constexpr float FrameTime = 1.0f / 60.0f;

	void SetUp() override
	{
		FCollisionWorldTest::SetUp();
		Floor = SpawnBox(FVector(0.0, 0.0, -20.0), FVector(3000.0, 3000.0, 20.0));
	}

	ACharacterMovementProbeCharacter* SpawnCharacter(const FVector& FeetLocation, EMovementMode Mode = MOVE_Walking)
	{
		ACharacterMovementProbeCharacter* Character =
			Spawn<ACharacterMovementProbeCharacter>(FeetLocation + FVector(0.0, 0.0, 96.0 + UCharacterMovementComponent::MAX_FLOOR_DIST - 0.2));
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		Movement->bRunPhysicsWithNoController = true;
		Movement->SetMovementMode(Mode);
		return Character;
	}

	// One frame with the given movement input (not forced through a controller's gate: there is none).
	static void Step(ACharacter* Character, const FVector& Input, int32 Frames = 1)
	{
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			if (!Input.IsZero())
			{
				Character->AddMovementInput(Input, 1.0f);
			}
			Character->GetCharacterMovement()->TickComponent(FrameTime, LEVELTICK_All, nullptr);
		}
	}

	static double FeetZ(const ACharacter* Character)
	{
		return Character->GetActorLocation().Z - Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight();
	}

	UBoxComponent* Floor = nullptr;
};
