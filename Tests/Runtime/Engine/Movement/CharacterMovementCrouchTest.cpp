#include "Runtime/Engine/Movement/CharacterMovementTestFixture.h"
#include "Engine/Components/SkeletalMeshComponent.h"

class CharacterMovementCrouchTest : public FCharacterMovementTest
{
protected:
	ACharacterMovementProbeCharacter* SpawnCrouchingCharacter(const FVector& FeetLocation)
	{
		ACharacterMovementProbeCharacter* Character = SpawnCharacter(FeetLocation);
		Character->GetCharacterMovement()->GetNavAgentPropertiesRef().bCanCrouch = true;
		Step(Character, FVector::ZeroVector, 2);
		return Character;
	}

	static float HalfHeight(const ACharacter* Character) { return Character->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(); }
};

TEST_F(CharacterMovementCrouchTest, CrouchShrinksTheCapsuleWithTheFeetKeptOnTheFloor)
{
	ACharacterMovementProbeCharacter* Character = SpawnCrouchingCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	const double Feet = FeetZ(Character);
	const FVector MeshStanding = Character->GetMesh()->GetRelativeLocation();

	Character->Crouch();
	EXPECT_TRUE(Movement->bWantsToCrouch);
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Character->bIsCrouched);
	EXPECT_TRUE(Movement->IsCrouching());
	EXPECT_EQ(HalfHeight(Character), Movement->GetCrouchedHalfHeight());
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
	// The mesh rises against the lowered centre by the height the capsule lost, so it stays on the floor.
	EXPECT_NEAR(Character->GetMesh()->GetRelativeLocation().Z, MeshStanding.Z + (96.0 - Movement->GetCrouchedHalfHeight()), 1e-3);
	EXPECT_EQ(Character->NumStartCrouch, 1);
	EXPECT_EQ(Character->BaseEyeHeight, Character->CrouchedEyeHeight);
	// Crouched walking is capped at the crouched speed.
	Step(Character, FVector(1.0, 0.0, 0.0), 60);
	EXPECT_NEAR(Movement->Velocity.Size(), Movement->MaxWalkSpeedCrouched, 0.5);

	Character->UnCrouch();
	Step(Character, FVector::ZeroVector);
	EXPECT_FALSE(Character->bIsCrouched);
	EXPECT_EQ(HalfHeight(Character), 96.0f);
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
	EXPECT_NEAR(Character->GetMesh()->GetRelativeLocation().Z, MeshStanding.Z, 1e-3);
	EXPECT_EQ(Character->NumEndCrouch, 1);
}

TEST_F(CharacterMovementCrouchTest, AMovementThatCannotCrouchStaysStanding)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	Character->Crouch();
	Step(Character, FVector::ZeroVector, 2);
	EXPECT_FALSE(Character->GetCharacterMovement()->bWantsToCrouch);
	EXPECT_FALSE(Character->bIsCrouched);
	EXPECT_EQ(HalfHeight(Character), 96.0f);
}

TEST_F(CharacterMovementCrouchTest, ACrouchedPawnStandsOnlyOnceTheRoofIsGone)
{
	ACharacterMovementProbeCharacter* Character = SpawnCrouchingCharacter(FVector::ZeroVector);
	Character->Crouch();
	Step(Character, FVector::ZeroVector);
	ASSERT_TRUE(Character->bIsCrouched);
	const double Feet = FeetZ(Character);

	// A roof whose underside is 150 above the floor: the crouched capsule (80) fits, the standing one (192) does not.
	UBoxComponent* Roof = SpawnBox(FVector(0.0, 0.0, 160.0), FVector(300.0, 300.0, 10.0));
	Character->UnCrouch();
	Step(Character, FVector::ZeroVector, 10);
	EXPECT_TRUE(Character->bIsCrouched);
	EXPECT_FALSE(Character->GetCharacterMovement()->bWantsToCrouch);
	EXPECT_EQ(HalfHeight(Character), Character->GetCharacterMovement()->GetCrouchedHalfHeight());
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
	EXPECT_EQ(Character->NumEndCrouch, 0);

	// The wish stays: as soon as there is room it stands, the feet where they were.
	World->DestroyActor(Roof->GetOwner());
	Step(Character, FVector::ZeroVector);
	EXPECT_FALSE(Character->bIsCrouched);
	EXPECT_EQ(HalfHeight(Character), 96.0f);
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
}

TEST_F(CharacterMovementCrouchTest, ADeeperCrouchedHeightKeepsTheFeetAndNeedsRoomToGrowBack)
{
	ACharacterMovementProbeCharacter* Character = SpawnCrouchingCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	const double Feet = FeetZ(Character);
	Movement->SetCrouchedHalfHeight(65.0f);
	Character->Crouch();
	Step(Character, FVector::ZeroVector);
	ASSERT_EQ(HalfHeight(Character), 65.0f);

	// A further stance changes the crouched height while crouched: the capsule follows, feet in place.
	Movement->SetCrouchedHalfHeight(34.0f);
	Movement->Crouch();
	EXPECT_EQ(HalfHeight(Character), 34.0f);
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
	EXPECT_NEAR(Character->LastStartCrouchAdjust, 96.0f - 34.0f, 1e-4);

	// Under a roof at 90 only the 68 cm capsule fits: growing back to 130 is refused.
	UBoxComponent* Roof = SpawnBox(FVector(0.0, 0.0, 100.0), FVector(300.0, 300.0, 10.0));
	Movement->SetCrouchedHalfHeight(65.0f);
	Movement->Crouch();
	EXPECT_EQ(HalfHeight(Character), 34.0f);
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);

	World->DestroyActor(Roof->GetOwner());
	Movement->Crouch();
	EXPECT_EQ(HalfHeight(Character), 65.0f);
	EXPECT_NEAR(FeetZ(Character), Feet, 0.1);
}

TEST_F(CharacterMovementCrouchTest, ProxiesMatchTheReplicatedCrouchWithoutMovingOrDeciding)
{
	ACharacterMovementProbeCharacter* Character = SpawnCrouchingCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Character->SetRole(ROLE_SimulatedProxy);
	const FVector Location = Character->GetActorLocation();
	const double MeshStandingZ = Character->GetMesh()->GetRelativeLocation().Z;
	Movement->Crouch(true);
	EXPECT_EQ(HalfHeight(Character), Movement->GetCrouchedHalfHeight());
	// The server's replicated flag is the proxy's stance; the capsule keeps its centre.
	EXPECT_FALSE(Character->bIsCrouched);
	ExpectNear(Character->GetActorLocation(), Location, 1e-6);
	Movement->UnCrouch(true);
	EXPECT_EQ(HalfHeight(Character), 96.0f);
	ExpectNear(Character->GetActorLocation(), Location, 1e-6);

	// The replicated flag drives it; a second crouched height arriving later re-crouches from the crouched one,
	// and the mesh offset still counts from the standing capsule.
	Movement->SetCrouchedHalfHeight(65.0f);
	Character->bIsCrouched = true;
	Character->OnRep_IsCrouched();
	EXPECT_EQ(HalfHeight(Character), 65.0f);
	EXPECT_TRUE(Movement->bWantsToCrouch);
	Movement->SetCrouchedHalfHeight(34.0f);
	Movement->Crouch(true);
	EXPECT_EQ(HalfHeight(Character), 34.0f);
	EXPECT_NEAR(Character->GetMesh()->GetRelativeLocation().Z, MeshStandingZ + 96.0 - 34.0, 1e-3);
	// The proxy's own update never changes the stance it was given.
	Step(Character, FVector::ZeroVector);
	EXPECT_EQ(HalfHeight(Character), 34.0f);
	Character->bIsCrouched = false;
	Character->OnRep_IsCrouched();
	EXPECT_EQ(HalfHeight(Character), 96.0f);
	EXPECT_NEAR(Character->GetMesh()->GetRelativeLocation().Z, MeshStandingZ, 1e-3);
}

TEST_F(CharacterMovementCrouchTest, FallingEndsTheCrouchWhenCrouchingIsNotAllowedThere)
{
	ACharacterMovementProbeCharacter* Character = SpawnCrouchingCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Character->Crouch();
	Step(Character, FVector::ZeroVector);
	ASSERT_TRUE(Character->bIsCrouched);
	// Flying is not a crouching mode: the capsule stands up after the move.
	Movement->SetMovementMode(MOVE_Flying);
	Step(Character, FVector::ZeroVector);
	EXPECT_FALSE(Character->bIsCrouched);
	EXPECT_EQ(HalfHeight(Character), 96.0f);
}
