#include "Runtime/Engine/Movement/CharacterMovementTestFixture.h"

class CharacterMovementBaseTest : public FCharacterMovementTest
{
protected:
	UBoxComponent* SpawnPlatform(const FVector& Center)
	{
		UBoxComponent* Platform = SpawnBox(Center, FVector(150.0, 150.0, 10.0));
		Platform->SetMobility(EComponentMobility::Movable);
		return Platform;
	}
};

TEST_F(CharacterMovementBaseTest, APlatformCarriesTheCharacterStandingOnIt)
{
	UBoxComponent* Platform = SpawnPlatform(FVector(0.0, 0.0, 290.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 300.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector::ZeroVector, 2);
	ASSERT_EQ(Character->GetMovementBase(), Platform);
	const FVector OnPlatform = Character->GetActorLocation() - Platform->GetComponentLocation();

	// Sideways and up, 2 cm per frame each way, for a second.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Platform->SetWorldLocation(Platform->GetComponentLocation() + FVector(2.0, 0.0, 2.0));
		Step(Character, FVector::ZeroVector);
		ASSERT_TRUE(Movement->IsMovingOnGround()) << "frame " << Frame;
	}
	ExpectNear(Character->GetActorLocation() - Platform->GetComponentLocation(), OnPlatform, 0.3);
	EXPECT_EQ(Character->GetMovementBase(), Platform);
	// Being carried is not walking: the character's own velocity stays zero.
	EXPECT_NEAR(Movement->Velocity.Size2D(), 0.0, 1e-3);
}

TEST_F(CharacterMovementBaseTest, ATurningPlatformTurnsTheCharacterAboutItsCentre)
{
	UBoxComponent* Platform = SpawnPlatform(FVector(0.0, 0.0, 290.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(100.0, 0.0, 300.0));
	Step(Character, FVector::ZeroVector, 2);
	ASSERT_EQ(Character->GetMovementBase(), Platform);

	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Platform->SetWorldRotation(FRotator(0.0, 3.0 * (Frame + 1), 0.0));
		Step(Character, FVector::ZeroVector);
	}
	// A quarter turn: from +X of the centre to +Y, facing turned with it.
	EXPECT_NEAR(Character->GetActorLocation().X, 0.0, 0.5);
	EXPECT_NEAR(Character->GetActorLocation().Y, 100.0, 0.5);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 0.1);
	EXPECT_NEAR(Character->GetActorRotation().Pitch, 0.0, 1e-3);
}

TEST_F(CharacterMovementBaseTest, JumpingOffAMovingPlatformKeepsItsVelocity)
{
	UBoxComponent* Platform = SpawnPlatform(FVector(0.0, 0.0, 290.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 300.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector::ZeroVector, 2);
	// A platform moved by placing it (it reports no velocity of its own): its motion is measured while riding it.
	for (int32 Frame = 0; Frame < 10; ++Frame)
	{
		Platform->SetWorldLocation(Platform->GetComponentLocation() + FVector(5.0, 0.0, 0.0));
		if (Frame == 9)
		{
			Character->Jump();
		}
		Step(Character, FVector::ZeroVector);
	}
	ASSERT_TRUE(Movement->IsFalling());
	EXPECT_EQ(Character->GetMovementBase(), nullptr);
	// 5 cm in a 60th of a second.
	EXPECT_NEAR(Movement->Velocity.X, 5.0 / FrameTime, 1.0);
}

TEST_F(CharacterMovementBaseTest, ACharacterCannotStandOnItselfOrOnWhatStandsOnIt)
{
	ACharacterMovementProbeCharacter* Lower = SpawnCharacter(FVector(0.0, 0.0, 0.0));
	ACharacterMovementProbeCharacter* Upper = SpawnCharacter(FVector(1000.0, 0.0, 0.0));
	Lower->SetBase(Lower->GetCapsuleComponent());
	EXPECT_NE(Lower->GetMovementBase(), Lower->GetCapsuleComponent());

	Upper->SetBase(Lower->GetCapsuleComponent());
	ASSERT_EQ(Upper->GetMovementBase(), Lower->GetCapsuleComponent());
	const UPrimitiveComponent* Before = Lower->GetMovementBase();
	Lower->SetBase(Upper->GetCapsuleComponent());
	EXPECT_EQ(Lower->GetMovementBase(), Before);
}

TEST_F(CharacterMovementBaseTest, OnlyLoadedOrBuiltInComponentsKeepTheirNameAcrossTheNetwork)
{
	// The character's own capsule is a default subobject: every machine names it alike.
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	EXPECT_TRUE(Character->GetCapsuleComponent()->IsNameStableForNetworking());
	// A box made at run time exists only where it was made, until it is marked as made alike everywhere.
	EXPECT_FALSE(Floor->IsNameStableForNetworking());
	Floor->SetNetAddressable();
	EXPECT_TRUE(Floor->IsNameStableForNetworking());
}

TEST_F(CharacterMovementBaseTest, TeleportFindsTheFloorAtTheDestination)
{
	UBoxComponent* Ledge = SpawnBox(FVector(2000.0, 0.0, 150.0), FVector(200.0, 200.0, 150.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector::ZeroVector, 2);
	Movement->bJustTeleported = false;

	ASSERT_TRUE(Character->TeleportTo(FVector(2000.0, 0.0, 300.0 + 98.0), FRotator::ZeroRotator));
	EXPECT_TRUE(Movement->bJustTeleported);
	EXPECT_TRUE(Movement->bForceNextFloorCheck);
	EXPECT_TRUE(Movement->IsMovingOnGround());
	EXPECT_EQ(Movement->CurrentFloor.HitResult.GetComponent(), Ledge);
	EXPECT_EQ(Character->GetMovementBase(), Ledge);

	// Into the open air it falls from there.
	ASSERT_TRUE(Character->TeleportTo(FVector(0.0, 0.0, 1000.0), FRotator::ZeroRotator));
	EXPECT_TRUE(Movement->IsFalling());
	EXPECT_EQ(Character->GetMovementBase(), nullptr);
	// A test of the spot moves nothing.
	const FVector Here = Character->GetActorLocation();
	Movement->bJustTeleported = false;
	ASSERT_TRUE(Character->TeleportTo(FVector(0.0, 0.0, 500.0), FRotator::ZeroRotator, true));
	ExpectNear(Character->GetActorLocation(), Here);
	EXPECT_FALSE(Movement->bJustTeleported);
}
