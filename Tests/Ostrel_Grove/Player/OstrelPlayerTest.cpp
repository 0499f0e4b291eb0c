// The survivor pawn: its components and their settings, its movement mode at start on each kind of machine, the
// user's field of view, and the authority's recovery of a pawn left falling.

#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Ostrel_Grove/Items/OstrelInventory.h"
#include "Ostrel_Grove/Player/OstrelPlayerTestFixture.h"

namespace
{
using OstrelPlayerTest = FOstrelPlayerTest;

// Pins the pawn's defaults as literal numbers, so a change to them has to be repeated here. The
// eye point test below also works from the camera offset of (18, 0, 66).
TEST_F(OstrelPlayerTest, ComponentsAndDefaults)
{
	ASSERT_NE(Pawn->Inventory, nullptr);
	EXPECT_EQ(Pawn->Inventory->GetFName(), FName(TEXT("Inventory")));
	const UCameraComponent* Camera = Pawn->CameraComponent;
	ASSERT_NE(Camera, nullptr);
	EXPECT_EQ(Camera->GetAttachParent(), Pawn->GetCapsuleComponent());
	EXPECT_EQ(Camera->GetRelativeLocation(), FVector(18.0, 0.0, 66.0));
	EXPECT_TRUE(Camera->bUsePawnControlRotation);
	EXPECT_FLOAT_EQ(Camera->FirstPersonFieldOfView, 70.0f);
	EXPECT_FLOAT_EQ(Camera->FirstPersonScale, 0.6f);
	// The pawn keeps its own copy of the standing camera offset, and the two must start out equal.
	EXPECT_EQ(Pawn->BaseCameraRelativeLocation, FVector(18.0, 0.0, 66.0));

	const USpotLightComponent* Light = Pawn->FlashlightComponent;
	ASSERT_NE(Light, nullptr);
	// Attached to the camera, the light follows the view; its offset is in the camera's space,
	// ahead of the eye and a little below it.
	EXPECT_EQ(Light->GetAttachParent(), Camera);
	EXPECT_EQ(Light->GetRelativeLocation(), FVector(125.0, 0.0, -26.0));
	EXPECT_FLOAT_EQ(Light->Intensity, 420.0f);
	EXPECT_FLOAT_EQ(Light->AttenuationRadius, 1250.0f);
	EXPECT_FLOAT_EQ(Light->InnerConeAngle, 6.0f);
	EXPECT_FLOAT_EQ(Light->OuterConeAngle, 22.0f);
	EXPECT_FALSE(Light->bUseInverseSquaredFalloff);
	EXPECT_FLOAT_EQ(Light->LightFalloffExponent, 5.0f);
	EXPECT_FALSE(Light->IsVisible()) << "the flashlight starts off";

	ASSERT_NE(Pawn->FirstPersonArms, nullptr);
	EXPECT_TRUE(Pawn->FirstPersonArms->bOnlyOwnerSee);
	EXPECT_EQ(Pawn->FirstPersonArms->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::FirstPerson);
	ASSERT_NE(Pawn->FlashlightViewArm, nullptr);
	EXPECT_EQ(Pawn->FlashlightViewArm->GetRelativeRotation(), FRotator(0.0, -90.0, 0.0));
	EXPECT_EQ(Pawn->FlashlightViewArm->GetRelativeScale3D(), FVector(0.6));
	EXPECT_EQ(Pawn->OwnerFlashlightMesh->GetAttachParent(), Pawn->FlashlightViewArm);
	EXPECT_EQ(Pawn->WorldFlashlightMesh->GetAttachParent(), Pawn->GetMesh());
	// There are two flashlight meshes: one on the view arm for the owner, one on the body for
	// everybody else. Without this flag the owner would see both.
	EXPECT_TRUE(Pawn->WorldFlashlightMesh->bOwnerNoSee);
	EXPECT_TRUE(Pawn->GetMesh()->bOwnerNoSee);
	EXPECT_EQ(Pawn->GetMesh()->FirstPersonPrimitiveType, EFirstPersonPrimitiveType::WorldSpaceRepresentation);

	EXPECT_FLOAT_EQ(Pawn->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0f);
	EXPECT_FLOAT_EQ(Pawn->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.0f);
	const UCharacterMovementComponent* Movement = Pawn->GetCharacterMovement();
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 300.0f);
	EXPECT_FLOAT_EQ(Movement->JumpZVelocity, 350.0f);
	EXPECT_FLOAT_EQ(Movement->GravityScale, 1.2f);
	// Compared with the pawn's property and not a number, because the movement component has to
	// follow SwimSpeed when that is retuned.
	EXPECT_FLOAT_EQ(Movement->MaxSwimSpeed, Pawn->SwimSpeed);
	EXPECT_FLOAT_EQ(Movement->MaxStepHeight, 45.0f);
	EXPECT_EQ(Pawn->AutoPossessPlayer, EAutoReceiveInput::Disabled);
}

TEST_F(OstrelPlayerTest, AStandaloneOrServerPawnStartsWalkingAndAClientsOwnPawnFrozen)
{
	AOstrelPlayer* Standalone = SpawnPlayer(FVector(500.0, 0.0, 100.0));
	EXPECT_EQ(Standalone->GetCharacterMovement()->MovementMode, MOVE_Walking);

	// The net mode is set before the spawn, since the pawn picks its starting movement mode while
	// it is being spawned.
	World->SetNetMode(NM_Client);
	FActorSpawnParameters Deferred;
	// Deferring leaves a gap in which the role can be set. Without it the pawn would finish
	// spawning before it became the client's own.
	Deferred.bDeferConstruction = true;
	AOstrelPlayer* Owned = World->SpawnActor<AOstrelPlayer>(FVector(900.0, 0.0, 100.0), FRotator::ZeroRotator, Deferred);
	ASSERT_NE(Owned, nullptr);
	Owned->SetRole(ROLE_AutonomousProxy);
	Owned->FinishSpawning(FTransform(FVector(900.0, 0.0, 100.0)));
	EXPECT_EQ(Owned->GetCharacterMovement()->MovementMode, MOVE_None) << "frozen until its arrival is confirmed";
	EXPECT_FALSE(Owned->CanAcceptGameplayInput());
}

TEST_F(OstrelPlayerTest, TheUserFieldOfViewIsKeptWithinBoundsAndTheFirstPersonOneStays)
{
	struct FCase
	{
		float User;
		float Expected;
	};
	for (const FCase& Case : {FCase{60.0f, 75.0f}, FCase{130.0f, 110.0f}, FCase{95.0f, 95.0f}})
	{
		Settings->FieldOfView = Case.User;
		// The setting reaches the camera on a tick, so it takes one per case. The bounds are 75
		// and 110: 60 is raised, 130 is lowered and 95 passes unchanged.
		Tick();
		EXPECT_FLOAT_EQ(Pawn->CameraComponent->FieldOfView, Case.Expected) << "user " << Case.User;
		EXPECT_FLOAT_EQ(Pawn->CameraComponent->FirstPersonFieldOfView, 70.0f);
	}
}

TEST_F(OstrelPlayerTest, AServerPawnStuckFallingIsPutBackOnItsFeetAtTheThreeSecondMark)
{
	struct FCase
	{
		const char* Name;
		double VerticalSpeed;
		bool bSwimming;
		EMovementMode Expected;
	};
	// A vertical speed of 5 counts as stuck and is recovered, while -10 is a real fall. The
	// swimmer is left alone although its speed is 0, so the swimming flag must be tested as well.
	const FCase Cases[] = {
		{"hovering at 5", 5.0, false, MOVE_Walking},
		{"falling at -10", -10.0, false, MOVE_Falling},
		{"swimming", 0.0, true, MOVE_Falling},
	};
	for (const FCase& Case : Cases)
	{
		// High above the floor, so that no landing can end the fall and pass for a recovery.
		AOstrelPlayer* Stuck = SpawnPlayer(FVector(0.0, 2000.0, 100000.0));
		UCharacterMovementComponent* Movement = Stuck->GetCharacterMovement();
		Stuck->bIsSwimming = Case.bSwimming;
		// Three seconds of play leave it alone; the check comes with the next second.
		for (int32 Second = 0; Second < 4; ++Second)
		{
			// Mode and speed are restored before each tick, because the tick may change them and
			// the case would no longer be the one named.
			Movement->SetMovementMode(MOVE_Falling);
			Movement->Velocity = FVector(0.0, 0.0, Case.VerticalSpeed);
			Stuck->Tick(1.0f);
			// Index 2 is the third tick, with exactly 3 seconds played: not yet enough to recover.
			if (Second == 2)
			{
				EXPECT_EQ(Movement->MovementMode, MOVE_Falling) << Case.Name;
			}
		}
		EXPECT_EQ(Movement->MovementMode, Case.Expected) << Case.Name;
		// The next case spawns at the same spot, so this pawn has to be gone by then.
		Stuck->Destroy();
	}
}

TEST_F(OstrelPlayerTest, TheEyePointIsTheCameraOnTheCapsule)
{
	Pawn->SetActorLocation(FVector(100.0, 200.0, 300.0));
	// A yaw of 90 turns the forward offset of 18 from X to Y, so the eye is at (100, 200 + 18, 300
	// + 66).
	Pawn->SetActorRotation(FRotator(0.0, 90.0, 0.0));
	const FVector Eye = Pawn->GetPawnViewLocation();
	EXPECT_NEAR(Eye.X, 100.0, 1e-6);
	EXPECT_NEAR(Eye.Y, 218.0, 1e-6);
	EXPECT_NEAR(Eye.Z, 366.0, 1e-6);

	// Crouched, the eye sits at the stance's height, not the standing one.
	Pawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 65.0f);
	Pawn->bIsCrouched = true;
	const FVector Crouched = Pawn->GetPawnViewLocation();
	EXPECT_NEAR(Crouched.Z, 300.0 + Pawn->GetStanceCameraOffset().Z, 1e-6);
	// Guards the line above, which would also pass if the stance offset were still the standing
	// one: the eye must be below 346.
	EXPECT_LT(Crouched.Z, Eye.Z - 20.0);
}
} // namespace
