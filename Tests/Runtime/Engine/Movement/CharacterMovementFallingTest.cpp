/*
 * Checks a character's time in the air: walking off a ledge, free fall, jumping, air control,
 * launching and meeting a slope too steep to stand on. Each test spawns a character in the
 * fixture's private world and advances its movement by hand with Step, 1/60 s a frame, so speeds
 * and heights can be compared with closed formulas. Loops that wait for a landing watch NumLanded,
 * which the probe character raises in OnLanded, and have a frame limit so that a character that
 * never lands fails the test instead of hanging it.
 */
#include "Runtime/Engine/Movement/CharacterMovementTestFixture.h"

class CharacterMovementFallingTest : public FCharacterMovementTest
{
};

TEST_F(CharacterMovementFallingTest, WalksOffALedgeFallsAndLandsOnTheFloorBelow)
{
	// The top face is at Z = 200 and the ledge at X = 200, so the walk along +X ends in a drop of
	// 200 to the floor.
	SpawnBox(FVector(0.0, 0.0, 100.0), FVector(200.0, 200.0, 100.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 200.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();

	bool bFell = false;
	int32 Frame = 0;
	for (; Frame < 240 && Character->NumLanded == 0; ++Frame)
	{
		Step(Character, FVector(1.0, 0.0, 0.0));
		// Collected every frame, because the loop ends on the landing frame, when the character is
		// no longer falling.
		bFell |= Movement->IsFalling();
	}
	ASSERT_TRUE(bFell);
	ASSERT_EQ(Character->NumLanded, 1);
	EXPECT_TRUE(Movement->IsMovingOnGround());
	EXPECT_EQ(Character->LastLandedHit.GetComponent(), Floor);
	EXPECT_NEAR(Character->LastLandedHit.ImpactNormal.Z, 1.0, 1e-4);
	EXPECT_EQ(Character->GetMovementBase(), Floor);
	// A walking capsule hovers between MIN_FLOOR_DIST and MAX_FLOOR_DIST above its floor, so the
	// feet rest near 2.15, not at 0.
	EXPECT_NEAR(FeetZ(Character), 2.15, 0.3);
	// Landing ends the fall's vertical speed; the walk goes on beyond the ledge.
	EXPECT_NEAR(Movement->Velocity.Z, 0.0, 1e-6);
	// The ledge at 200 plus the capsule radius of 34: beyond this no part of the capsule is above
	// the box.
	EXPECT_GT(Character->GetActorLocation().X, 234.0);

	// Once down, it stays down: no second landing while walking on.
	Step(Character, FVector(1.0, 0.0, 0.0), 30);
	EXPECT_EQ(Character->NumLanded, 1);
}

TEST_F(CharacterMovementFallingTest, FallsUnderGravityScaledByGravityScale)
{
	struct FGravityCase
	{
		float GravityScale;
	};
	for (const FGravityCase Case : {FGravityCase{1.0f}, FGravityCase{1.2f}})
	{
		SCOPED_TRACE(testing::Message() << "gravity scale " << Case.GravityScale);
		// X = 5000 is outside the floor, which ends at 3000, so nothing can interrupt the fall.
		ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(5000.0, 0.0, 1000.0), MOVE_Falling);
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		Movement->GravityScale = Case.GravityScale;
		ASSERT_NEAR(Movement->GetGravityZ(), -980.0f * Case.GravityScale, 1e-3);
		const double StartZ = Character->GetActorLocation().Z;
		Step(Character, FVector::ZeroVector, 30);
		// Half a second from rest: v = g t, d = g t² / 2 (the midpoint step is exact for constant gravity).
		EXPECT_NEAR(Movement->Velocity.Z, -980.0 * Case.GravityScale * 0.5, 0.5);
		// A scale of 1 drops 980 * 0.125 = 122.5 cm, a scale of 1.2 drops 147 cm.
		EXPECT_NEAR(StartZ - Character->GetActorLocation().Z, 980.0 * Case.GravityScale * 0.125, 0.5);
		EXPECT_TRUE(Movement->IsFalling());
		World->DestroyActor(Character);
	}
}

TEST_F(CharacterMovementFallingTest, JumpsToTheHeightOfItsJumpSpeedAndLands)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// Lets the walk find its floor before the takeoff height is measured.
	Step(Character, FVector::ZeroVector, 2);
	ASSERT_TRUE(Character->CanJump());
	const double StartFeet = FeetZ(Character);

	Character->Jump();
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFalling());
	EXPECT_EQ(Character->JumpCurrentCount, 1);
	// One jump per press: the press is used up and a second one in the air is refused (JumpMaxCount 1).
	EXPECT_FALSE(Character->bPressedJump);
	EXPECT_FALSE(Character->CanJump());

	double Apex = FeetZ(Character);
	for (int32 Frame = 0; Frame < 120 && Character->NumLanded == 0; ++Frame)
	{
		// Jump is pressed again on every frame of the flight; a second jump granted in the air
		// would lift the apex above the single-jump height checked below.
		Character->Jump();
		Step(Character, FVector::ZeroVector);
		Apex = FMath::Max(Apex, FeetZ(Character));
	}
	// v² / 2g with the default 420 cm/s and 980 cm/s².
	EXPECT_NEAR(Apex - StartFeet, 420.0 * 420.0 / (2.0 * 980.0), 3.0);
	ASSERT_EQ(Character->NumLanded, 1);
	EXPECT_TRUE(Movement->IsMovingOnGround());
	EXPECT_EQ(Character->JumpCurrentCount, 0);
	EXPECT_NEAR(FeetZ(Character), StartFeet, 0.3);
}

TEST_F(CharacterMovementFallingTest, AJumpAgainstALowCeilingStopsRisingAndComesDown)
{
	// The ceiling's underside is 60 above the head.
	SpawnBox(FVector(0.0, 0.0, 192.0 + 60.0 + 10.0), FVector(300.0, 300.0, 10.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Character->Jump();
	double Highest = 0.0;
	for (int32 Frame = 0; Frame < 120 && Character->NumLanded == 0; ++Frame)
	{
		Step(Character, FVector::ZeroVector);
		// Adding the capsule half height of 96 to the actor's centre gives the top of the head.
		Highest = FMath::Max(Highest, Character->GetActorLocation().Z + 96.0);
	}
	EXPECT_LE(Highest, 192.0 + 60.0 + 0.01);
	EXPECT_GT(Highest, 192.0 + 55.0);
	EXPECT_EQ(Character->NumLanded, 1);
	EXPECT_TRUE(Movement->IsMovingOnGround());
}

TEST_F(CharacterMovementFallingTest, AirControlSteersAFallOnlyByItsShare)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 3000.0), MOVE_Falling);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Movement->AirControl = 0.1f;
	Movement->Velocity = FVector(200.0, 0.0, 0.0);
	Step(Character, FVector(0.0, 1.0, 0.0));
	// Lateral acceleration in the air is AirControl times the full one.
	EXPECT_NEAR(Movement->Velocity.Y, 0.1 * Movement->MaxAcceleration * FrameTime, 0.5);
	EXPECT_NEAR(Movement->Velocity.X, 200.0, 1.0);
}

TEST_F(CharacterMovementFallingTest, LaunchThrowsTheCharacterIntoAFall)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// The launch waits in PendingLaunchVelocity until the next movement update, which must use it
	// up so that it is not applied twice.
	Movement->Launch(FVector(300.0, 0.0, 500.0));
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFalling());
	EXPECT_NEAR(Movement->Velocity.X, 300.0, 1.0);
	// One frame of gravity is already taken off: 500 - 16.3 = 483.7.
	EXPECT_NEAR(Movement->Velocity.Z, 500.0 - 980.0 * FrameTime, 1.0);
	EXPECT_TRUE(Movement->PendingLaunchVelocity.IsZero());
}

TEST_F(CharacterMovementFallingTest, ASteepSlopeIsNoLandingItSlidesOffIt)
{
	// A slab pitched 60 degrees, its top surface crossing the character's fall line; the floor lies below.
	const double Angle = FMath::DegreesToRadians(60.0);
	// The slab's surface normal. Its Z is cos 60 = 0.5, too flat a normal for walkable ground, and
	// its negative X makes -X the downhill side.
	const FVector Up(-FMath::Sin(Angle), 0.0, FMath::Cos(Angle));
	const FVector SurfaceCentre(0.0, 0.0, 300.0);
	// Moving the centre back by the half thickness of 20 puts the top face, not the middle of the
	// slab, through SurfaceCentre.
	UBoxComponent* Slope = SpawnBox(SurfaceCentre - Up * 20.0, FVector(300.0, 300.0, 20.0), FRotator(60.0, 0.0, 0.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 600.0), MOVE_Falling);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();

	bool bStoodOnSlope = false;
	for (int32 Frame = 0; Frame < 240 && Character->NumLanded == 0; ++Frame)
	{
		Step(Character, FVector::ZeroVector);
		// Checked every frame, since a brief stand on the slope would no longer show in the base
		// after the final landing.
		bStoodOnSlope |= Character->GetMovementBase() == Slope;
	}
	EXPECT_FALSE(bStoodOnSlope);
	ASSERT_EQ(Character->NumLanded, 1);
	EXPECT_EQ(Character->LastLandedHit.GetComponent(), Floor);
	EXPECT_TRUE(Movement->IsMovingOnGround());
	// It came down on the downhill side.
	EXPECT_LT(Character->GetActorLocation().X, 0.0);
}
