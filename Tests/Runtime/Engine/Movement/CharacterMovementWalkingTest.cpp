#include "Runtime/Engine/Movement/CharacterMovementTestFixture.h"

class CharacterMovementWalkingTest : public FCharacterMovementTest
{
};

TEST_F(CharacterMovementWalkingTest, StandsOnTheFloorHoveringWithinTheFloorDistance)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 0.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector::ZeroVector, 10);

	EXPECT_TRUE(Movement->IsMovingOnGround());
	EXPECT_TRUE(Movement->CurrentFloor.IsWalkableFloor());
	EXPECT_EQ(Movement->CurrentFloor.HitResult.GetComponent(), Floor);
	EXPECT_GE(Movement->CurrentFloor.FloorDist, UCharacterMovementComponent::MIN_FLOOR_DIST - 0.01f);
	EXPECT_LE(Movement->CurrentFloor.FloorDist, UCharacterMovementComponent::MAX_FLOOR_DIST + 0.01f);
	EXPECT_NEAR(FeetZ(Character), Movement->CurrentFloor.FloorDist, 0.05);
	EXPECT_EQ(Character->GetMovementBase(), Floor);
	ExpectNear(Movement->Velocity, FVector::ZeroVector);
}

TEST_F(CharacterMovementWalkingTest, AcceleratesToTheWalkSpeedAndBrakesToAStop)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector(1.0, 0.0, 0.0), 60);
	EXPECT_NEAR(Movement->Velocity.X, Movement->MaxWalkSpeed, 0.5);
	EXPECT_NEAR(Movement->Velocity.Z, 0.0, 1e-6);
	// A second at 600 cm/s, less the time it took to reach it (2048 cm/s² from rest: about 0.3 s).
	EXPECT_GT(Character->GetActorLocation().X, 400.0);
	EXPECT_LT(Character->GetActorLocation().X, 600.0);

	// Half the input walks at half the speed.
	Step(Character, FVector(0.5, 0.0, 0.0), 60);
	EXPECT_NEAR(Movement->Velocity.X, Movement->MaxWalkSpeed * 0.5, 0.5);

	// Without input the braking stops it within a fraction of a second, and it stays stopped.
	Step(Character, FVector::ZeroVector, 30);
	ExpectNear(Movement->Velocity, FVector::ZeroVector);
	const FVector Stopped = Character->GetActorLocation();
	Step(Character, FVector::ZeroVector, 10);
	ExpectNear(Character->GetActorLocation(), Stopped, 1e-3);
}

TEST_F(CharacterMovementWalkingTest, WalksUpAStepNoHigherThanMaxStepHeight)
{
	struct FStepCase
	{
		double Height;
		bool bClimbs;
	};
	const FStepCase Cases[] = {{20.0, true}, {40.0, true}, {44.0, true}, {50.0, false}, {80.0, false}};
	for (const FStepCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "step " << Case.Height << " cm");
		// The step's face is at X = 200.
		UBoxComponent* StepBox = SpawnBox(FVector(400.0, 0.0, Case.Height * 0.5), FVector(200.0, 500.0, Case.Height * 0.5));
		ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
		ASSERT_EQ(Movement->MaxStepHeight, 45.0f);

		Step(Character, FVector(1.0, 0.0, 0.0), 60);
		EXPECT_TRUE(Movement->IsMovingOnGround());
		if (Case.bClimbs)
		{
			EXPECT_GT(Character->GetActorLocation().X, 300.0);
			EXPECT_NEAR(FeetZ(Character), Case.Height + 2.15, 0.3);
			EXPECT_EQ(Character->GetMovementBase(), StepBox);
			// Climbing is no speed: the walk keeps its horizontal velocity.
			EXPECT_NEAR(Movement->Velocity.Z, 0.0, 1e-6);
		}
		else
		{
			EXPECT_NEAR(Character->GetActorLocation().X, 200.0 - 34.0, 0.5);
			EXPECT_NEAR(FeetZ(Character), 2.15, 0.3);
			EXPECT_EQ(Character->GetMovementBase(), Floor);
			EXPECT_GE(Character->NumSelfMovedHits, 1);
			EXPECT_EQ(Character->LastHitActor, StepBox->GetOwner());
		}
		World->DestroyActor(Character);
		World->DestroyActor(StepBox->GetOwner());
	}
}

TEST_F(CharacterMovementWalkingTest, SlidesAlongAWallHitAtFortyFiveDegrees)
{
	// A wall turned 45 degrees across the walk: its face runs along (1, 1, 0) through (300, 0).
	const FVector WallNormal = FVector(-1.0, 1.0, 0.0).GetSafeNormal();
	SpawnBox(FVector(300.0, 0.0, 150.0) - WallNormal * 50.0, FVector(1000.0, 50.0, 150.0), FRotator(0.0, 45.0, 0.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();

	Step(Character, FVector(1.0, 0.0, 0.0), 120);
	const FVector Location = Character->GetActorLocation();
	const double DistanceFromWall = ((Location - FVector(300.0, 0.0, Location.Z)) | WallNormal);
	// Against the wall, never in it, and carried along it (to +Y) instead of stopping.
	EXPECT_NEAR(DistanceFromWall, 34.0, 0.5);
	EXPECT_GT(Location.Y, 200.0);
	EXPECT_GT(Location.X, 300.0);
	// The velocity runs along the face at the part of the walk speed that points along it.
	const FVector Along = FVector(1.0, 1.0, 0.0).GetSafeNormal();
	EXPECT_NEAR(Movement->Velocity | WallNormal, 0.0, 1.0);
	EXPECT_GT(Movement->Velocity | Along, Movement->MaxWalkSpeed * 0.6);
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxWalkSpeed + 0.5);
	EXPECT_TRUE(Movement->IsMovingOnGround());
}

TEST_F(CharacterMovementWalkingTest, WalksUpWalkableRampsAndNotSteepOnes)
{
	struct FRampCase
	{
		double Degrees;
		bool bWalkable;
	};
	const FRampCase Cases[] = {{30.0, true}, {60.0, false}};
	for (const FRampCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "ramp " << Case.Degrees << " degrees");
		// A slab pitched up toward +X whose top surface rises from the floor at X = 200.
		const double Angle = FMath::DegreesToRadians(Case.Degrees);
		const double HalfLength = 1000.0;
		const double HalfThickness = 20.0;
		const FVector SurfaceCentre(200.0 + HalfLength * FMath::Cos(Angle), 0.0, HalfLength * FMath::Sin(Angle));
		const FVector Up(-FMath::Sin(Angle), 0.0, FMath::Cos(Angle));
		UBoxComponent* Ramp = SpawnBox(SurfaceCentre - Up * HalfThickness, FVector(HalfLength, 500.0, HalfThickness), FRotator(Case.Degrees, 0.0, 0.0));
		ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
		UCharacterMovementComponent* Movement = Character->GetCharacterMovement();

		Step(Character, FVector(1.0, 0.0, 0.0), 90);
		if (Case.bWalkable)
		{
			EXPECT_TRUE(Movement->IsMovingOnGround());
			EXPECT_EQ(Character->GetMovementBase(), Ramp);
			EXPECT_GT(FeetZ(Character), 100.0);
		}
		else
		{
			EXPECT_LT(FeetZ(Character), 45.0 + 3.0);
			EXPECT_LT(Character->GetActorLocation().X, 260.0);
		}
		World->DestroyActor(Character);
		World->DestroyActor(Ramp->GetOwner());
	}
}

TEST_F(CharacterMovementWalkingTest, StaysOnALedgeItMayNotWalkOff)
{
	// A platform 100 high whose edge is at X = 200.
	UBoxComponent* Platform = SpawnBox(FVector(0.0, 0.0, 50.0), FVector(200.0, 200.0, 50.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 100.0));
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Movement->bCanWalkOffLedges = false;

	for (int32 Frame = 0; Frame < 90; ++Frame)
	{
		Step(Character, FVector(1.0, 0.0, 0.0));
		ASSERT_TRUE(Movement->IsMovingOnGround()) << "frame " << Frame;
		ASSERT_EQ(Character->GetMovementBase(), Platform) << "frame " << Frame;
	}
	// It ends resting on the edge: the capsule's axis past it, its rim still on the platform.
	EXPECT_GT(Character->GetActorLocation().X, 200.0);
	EXPECT_LT(Character->GetActorLocation().X, 200.0 + 34.0);
	EXPECT_GT(FeetZ(Character), 60.0);

	// Allowed off it, the same walk leaves the platform.
	Movement->bCanWalkOffLedges = true;
	Step(Character, FVector(1.0, 0.0, 0.0), 10);
	EXPECT_NE(Character->GetMovementBase(), Platform);
}

TEST_F(CharacterMovementWalkingTest, StandingStillNoticesWhenTheFloorGoesOrTheCharacterIsPlaced)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	UBoxComponent* Plank = SpawnBox(FVector(0.0, 0.0, 110.0), FVector(100.0, 100.0, 10.0));
	Character->SetActorLocation(FVector(0.0, 0.0, 120.0 + 98.2));
	Step(Character, FVector::ZeroVector, 5);
	ASSERT_EQ(Character->GetMovementBase(), Plank);

	// Placed out over nothing without a teleport: the next update looks again and falls.
	Character->SetActorLocation(FVector(5000.0, 0.0, 500.0));
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFalling());

	// Back on the plank, whose collision is then switched off under the idle character.
	Character->SetActorLocation(FVector(0.0, 0.0, 120.0 + 98.2));
	Movement->SetMovementMode(MOVE_Walking);
	Step(Character, FVector::ZeroVector, 5);
	ASSERT_EQ(Character->GetMovementBase(), Plank);
	Plank->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFalling());

	// Back on the plank once more, which then disappears under the idle character.
	Plank->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	Character->SetActorLocation(FVector(0.0, 0.0, 120.0 + 98.2));
	Movement->SetMovementMode(MOVE_Walking);
	Step(Character, FVector::ZeroVector, 5);
	ASSERT_EQ(Character->GetMovementBase(), Plank);
	World->DestroyActor(Plank->GetOwner());
	Step(Character, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFalling());
	Step(Character, FVector::ZeroVector, 120);
	EXPECT_TRUE(Movement->IsMovingOnGround());
	EXPECT_EQ(Character->GetMovementBase(), Floor);
}

TEST_F(CharacterMovementWalkingTest, WalksUpAndDownStairsWithoutEverFalling)
{
	// Five 20 cm steps, 40 cm deep, rising along +X from X = 200 to a landing, and the same down the far side.
	for (int32 StepIndex = 0; StepIndex < 5; ++StepIndex)
	{
		const double Top = 20.0 * (StepIndex + 1);
		const double Near = 200.0 + 40.0 * StepIndex;
		const double Far = 1000.0 - 40.0 * StepIndex;
		SpawnBox(FVector((Near + Far) * 0.5, 0.0, Top * 0.5), FVector((Far - Near) * 0.5, 300.0, Top * 0.5));
	}
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	double Highest = 0.0;
	for (int32 Frame = 0; Frame < 150; ++Frame)
	{
		Step(Character, FVector(1.0, 0.0, 0.0));
		ASSERT_TRUE(Movement->IsMovingOnGround()) << "frame " << Frame << " at " << Character->GetActorLocation().ToString().ToUtf8();
		Highest = FMath::Max(Highest, FeetZ(Character));
	}
	EXPECT_NEAR(Highest, 100.0 + 2.15, 0.3);
	EXPECT_GT(Character->GetActorLocation().X, 1100.0);
	EXPECT_NEAR(FeetZ(Character), 2.15, 0.3);
	EXPECT_EQ(Character->GetMovementBase(), Floor);
}

TEST_F(CharacterMovementWalkingTest, StopsInACornerWithoutEnteringEitherWall)
{
	// Walls along X = 300 and Y = 300 meet in a corner the walk heads straight into.
	SpawnBox(FVector(350.0, 0.0, 150.0), FVector(50.0, 400.0, 150.0));
	SpawnBox(FVector(0.0, 350.0, 150.0), FVector(400.0, 50.0, 150.0));
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Step(Character, FVector(1.0, 1.0, 0.0).GetSafeNormal(), 120);
	EXPECT_NEAR(Character->GetActorLocation().X, 300.0 - 34.0, 0.5);
	EXPECT_NEAR(Character->GetActorLocation().Y, 300.0 - 34.0, 0.5);
	EXPECT_LE(Character->GetActorLocation().X, 300.0 - 34.0 + 0.01);
	EXPECT_LE(Character->GetActorLocation().Y, 300.0 - 34.0 + 0.01);
	EXPECT_NEAR(Movement->Velocity.Size(), 0.0, 1.0);
	EXPECT_TRUE(Movement->IsMovingOnGround());
}
