/*
 * Puts a character's movement component through roles, modes, speed caps, rotation, floor limits
 * and broken numbers, and checks what the character does. A typical test spawns its own character,
 * changes settings on it, feeds an input direction through Step for a number of frames and then
 * reads velocity, location or rotation. The probe versions of the character and component also
 * count which path a tick took: performing the move, sending it to the server or simulating it.
 * Some checks go around Step and call the component directly, and the last test moves only the
 * root component, through nested movement scopes. As settings are made on the spawned character,
 * no test depends on another's.
 */
#include "Runtime/Engine/Movement/CharacterMovementTestFixture.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/Movement/ScopedMovementUpdate.h"

#include <cmath>
#include <limits>

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class CharacterMovementComponentTest : public FCharacterMovementTest
{
};

TEST_F(CharacterMovementComponentTest, EachRoleTicksItsOwnWay)
{
	// One row is one way to tick, and at most one of the three counters may rise to 1. The first
	// three rows show that the authority moves if it has a controller or is allowed to run without
	// one, and stands still if it has neither.
	struct FRoleCase
	{
		ENetRole Role;
		bool bPossessed;
		bool bRunWithoutController;
		int32 ExpectedPerform;
		int32 ExpectedSend;
		int32 ExpectedSimulated;
	};
	// Without a controller the owning client has nobody to send for; the authority moves only when told to.
	const FRoleCase Cases[] = {
		{ROLE_Authority, false, true, 1, 0, 0},
		{ROLE_Authority, false, false, 0, 0, 0},
		{ROLE_Authority, true, false, 1, 0, 0},
		{ROLE_SimulatedProxy, false, true, 0, 0, 1},
		{ROLE_AutonomousProxy, false, true, 0, 0, 0},
		{ROLE_AutonomousProxy, true, false, 0, 1, 0},
	};
	for (const FRoleCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "role " << static_cast<int32>(Case.Role) << " run without controller " << Case.bRunWithoutController);
		ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
		UCharacterMovementProbe* Movement = Character->GetProbe();
		Movement->bRunPhysicsWithNoController = Case.bRunWithoutController;
		AController* Controller = Case.bPossessed ? Spawn<APlayerController>() : nullptr;
		if (Case.bPossessed)
		{
			ASSERT_NE(Controller, nullptr);
			Controller->Possess(Character);
			ASSERT_TRUE(Character->IsLocallyControlled());
		}
		// The role goes on after the possession, so the controller takes over a character that
		// still has the role it was spawned with, and only the tick sees the row's role.
		Character->SetRole(Case.Role);
		Step(Character, FVector(1.0, 0.0, 0.0));
		EXPECT_EQ(Movement->NumPerformMovement, Case.ExpectedPerform);
		EXPECT_EQ(Movement->NumReplicateMoveToServer, Case.ExpectedSend);
		EXPECT_EQ(Movement->NumSimulatedTick, Case.ExpectedSimulated);
		if (Case.ExpectedSend > 0)
		{
			// The move sent is the input scaled to the full acceleration.
			ExpectNear(Movement->LastSentAcceleration, FVector(Movement->MaxAcceleration, 0.0, 0.0));
		}
		// The input is used up either way, so it never piles up for a later frame.
		ExpectNear(Movement->GetPendingInputVector(), FVector::ZeroVector);
		// Every row spawns at the same spot, so a character left behind would stand in the next
		// one's way.
		World->DestroyActor(Character);
		if (Controller)
		{
			World->DestroyActor(Controller);
		}
	}
}

TEST_F(CharacterMovementComponentTest, ModeNoneStopsEverything)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// Ten frames of input build up speed first, so that the stop below has something to clear.
	Step(Character, FVector(1.0, 0.0, 0.0), 10);
	ASSERT_GT(Movement->Velocity.X, 0.0);

	// Velocity and speed cap are checked without another step: switching the movement off clears
	// them at once and does not wait for the next tick.
	Movement->DisableMovement();
	EXPECT_EQ(Movement->MovementMode, MOVE_None);
	ExpectNear(Movement->Velocity, FVector::ZeroVector);
	EXPECT_EQ(Movement->GetMaxSpeed(), 0.0f);
	const FVector Location = Character->GetActorLocation();
	// Input keeps coming in while the mode is none, and it must neither move the character now nor
	// prevent it from walking again later.
	Step(Character, FVector(1.0, 0.0, 0.0), 10);
	ExpectNear(Character->GetActorLocation(), Location);

	Movement->SetMovementMode(MOVE_Walking);
	Step(Character, FVector(1.0, 0.0, 0.0), 10);
	EXPECT_GT(Character->GetActorLocation().X, Location.X);

	// The acceleration of the last input is cleared along with the velocity.
	Movement->StopMovementImmediately();
	ExpectNear(Movement->Velocity, FVector::ZeroVector);
	ExpectNear(Movement->GetCurrentAcceleration(), FVector::ZeroVector);
}

TEST_F(CharacterMovementComponentTest, TheSpeedCapFollowsTheMode)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// The four caps all differ, so a mode that reads the wrong one is caught. Falling has no cap
	// of its own here and shares the walking one.
	Movement->MaxWalkSpeed = 300.0f;
	Movement->MaxSwimSpeed = 180.0f;
	Movement->MaxFlySpeed = 450.0f;
	Movement->MaxCustomMovementSpeed = 77.0f;
	const struct
	{
		EMovementMode Mode;
		float Expected;
	} Cases[] = {{MOVE_Walking, 300.0f}, {MOVE_Falling, 300.0f}, {MOVE_Swimming, 180.0f}, {MOVE_Flying, 450.0f}, {MOVE_Custom, 77.0f}};
	for (const auto& Case : Cases)
	{
		Movement->SetMovementMode(Case.Mode);
		EXPECT_EQ(Movement->GetMaxSpeed(), Case.Expected) << "mode " << static_cast<int32>(Case.Mode);
	}
	// The second argument is the custom sub-mode. It is kept beside the mode, and the switch to
	// flying below must drop the same 3 back to 0.
	Movement->SetMovementMode(MOVE_Custom, 3);
	EXPECT_TRUE(Movement->IsCustomMovementMode(3));
	EXPECT_EQ(Movement->CustomMovementMode, 3);
	// The custom sub-mode means nothing outside the custom mode.
	Movement->SetMovementMode(MOVE_Flying, 3);
	EXPECT_EQ(Movement->CustomMovementMode, 0);
}

TEST_F(CharacterMovementComponentTest, FlyingMovesInThreeDimensionsAndBrakesInTheAir)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector(0.0, 0.0, 500.0), MOVE_Flying);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// Strong enough to stop within the 60 frames without input: 2000 cm/s² can take off 2000 cm/s
	// in that second.
	Movement->BrakingDecelerationFlying = 2000.0f;
	const double StartZ = Character->GetActorLocation().Z;
	Step(Character, FVector(0.0, 0.0, 1.0), 60);
	// No gravity in flight: the input lifts it at close to the flying speed (less the fluid friction).
	EXPECT_GT(Character->GetActorLocation().Z - StartZ, 300.0);
	EXPECT_LE(Movement->Velocity.Size(), Movement->MaxFlySpeed + 0.5);
	Step(Character, FVector::ZeroVector, 60);
	ExpectNear(Movement->Velocity, FVector::ZeroVector);
	EXPECT_TRUE(Movement->IsFlying());
}

TEST_F(CharacterMovementComponentTest, CompressedFlagsCarryJumpAndCrouchOnly)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// A hold time other than zero is needed for its reset by the new press to show.
	Character->JumpKeyHoldTime = 0.5f;
	// Jump and crouch hang on the two lowest bits. The second mask has neither of them and still
	// contains 0x10 and 0x40, so those higher bits do not switch either wish on.
	Movement->UpdateFromCompressedFlags(0x01 | 0x02 | 0x10 | 0x40);
	EXPECT_TRUE(Character->bPressedJump);
	EXPECT_TRUE(Movement->bWantsToCrouch);
	// A new press starts its hold time again.
	EXPECT_EQ(Character->JumpKeyHoldTime, 0.0f);
	// Each call replaces both wishes and does not merge with the last one, so a missing bit means
	// released.
	Movement->UpdateFromCompressedFlags(0x10 | 0x20 | 0x40);
	EXPECT_FALSE(Character->bPressedJump);
	EXPECT_FALSE(Movement->bWantsToCrouch);
}

TEST_F(CharacterMovementComponentTest, OrientsToItsMovementAtTheRotationRate)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	Movement->bOrientRotationToMovement = true;
	// Only the yaw rate is set, so the character turns about the vertical axis and its pitch stays
	// level.
	Movement->RotationRate = FRotator(0.0, 180.0, 0.0);
	Step(Character, FVector(0.0, 1.0, 0.0), 15);
	// 180 degrees a second for a quarter second: 45 of the 90 toward +Y.
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 45.0, 0.5);
	// Another half second at this rate could cover 90 degrees, but only 45 are left. The turn has
	// to end at the movement's direction and not run on to 135.
	Step(Character, FVector(0.0, 1.0, 0.0), 30);
	EXPECT_NEAR(Character->GetActorRotation().Yaw, 90.0, 1e-3);
	EXPECT_NEAR(Character->GetActorRotation().Pitch, 0.0, 1e-6);
}

TEST_F(CharacterMovementComponentTest, WalkableFloorAngleAndZStayInStep)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	EXPECT_NEAR(Movement->GetWalkableFloorZ(), 0.71f, 1e-6);
	// The two values describe one limit: Z is the cosine of the angle, and cos 60° = 0.5.
	Movement->SetWalkableFloorAngle(60.0f);
	EXPECT_NEAR(Movement->GetWalkableFloorZ(), 0.5f, 1e-5);
	// A unit normal's Z cannot exceed 1, so 2 is clamped to 1, and the angle must follow to
	// acos(1) = 0, which means level floors only.
	Movement->SetWalkableFloorZ(2.0f);
	EXPECT_EQ(Movement->GetWalkableFloorZ(), 1.0f);
	EXPECT_NEAR(Movement->GetWalkableFloorAngle(), 0.0f, 1e-3);
}

TEST_F(CharacterMovementComponentTest, BrokenNumbersStopTheCharacterInsteadOfMovingItAnywhere)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	// Lets the character settle on the floor before its place is recorded, so that a small
	// settling move is not taken for an effect of the broken input.
	Step(Character, FVector::ZeroVector, 2);
	const FVector Location = Character->GetActorLocation();
	const double NaN = std::nan("");

	Step(Character, FVector(NaN, 0.0, 0.0));
	ExpectNear(Character->GetActorLocation(), Location, 1e-6);
	Movement->Velocity = FVector(NaN, 1.0, 0.0);
	// Called directly, so the broken velocity reaches the move itself without a tick's input
	// handling before it.
	Movement->PerformMovement(FrameTime);
	EXPECT_FALSE(Movement->Velocity.ContainsNaN());
	EXPECT_FALSE(Character->GetActorLocation().ContainsNaN());
	// An endless frame time would turn any speed into an endless distance. The location check that
	// follows covers this tick and the move with the NaN velocity together.
	Movement->TickComponent(std::numeric_limits<float>::infinity(), LEVELTICK_All, nullptr);
	EXPECT_FALSE(Character->GetActorLocation().ContainsNaN());
	ExpectNear(Character->GetActorLocation(), Location, 1e-6);
	// And it walks normally afterwards.
	Step(Character, FVector(1.0, 0.0, 0.0), 10);
	EXPECT_GT(Character->GetActorLocation().X, Location.X);
}

TEST_F(CharacterMovementComponentTest, AScopedMoveRevertsToWhereItsOwnScopeBegan)
{
	ACharacterMovementProbeCharacter* Character = SpawnCharacter(FVector::ZeroVector);
	USceneComponent* Root = Character->GetRootComponent();
	const FVector Start = Root->GetComponentLocation();
	// Each scope remembers where the component stood when the scope began, and that is where its
	// RevertMove returns to.
	FScopedMovementUpdate Outer(Root);
	EXPECT_TRUE(Outer.IsDeferringUpdates());
	Root->SetWorldLocation(Start + FVector(50.0, 0.0, 0.0));
	{
		// Asks for immediate updates inside a scope that defers them; the inner scope must follow
		// its own setting and not inherit the outer one.
		FScopedMovementUpdate Inner(Root, EScopedUpdate::ImmediateUpdates);
		EXPECT_FALSE(Inner.IsDeferringUpdates());
		// X stays at the 50 of the outer move, so the 80 in Y and the 30 degrees of yaw belong to
		// the inner scope alone.
		Root->SetWorldLocationAndRotation(Start + FVector(50.0, 80.0, 0.0), FRotator(0.0, 30.0, 0.0));
		EXPECT_TRUE(Inner.HasMoved());
		// Goes back to (50, 0, 0) from the start, not to the start itself: the outer move is not
		// the inner scope's to undo.
		Inner.RevertMove();
		ExpectNear(Root->GetComponentLocation(), Start + FVector(50.0, 0.0, 0.0));
		EXPECT_NEAR(Root->GetComponentRotation().Yaw, 0.0, 1e-6);
		EXPECT_FALSE(Inner.HasMoved());
	}
	// Reverting the inner scope left the first 50 cm in place, so the outer scope still counts as
	// moved until its own revert.
	EXPECT_TRUE(Outer.HasMoved());
	Outer.RevertMove();
	ExpectNear(Root->GetComponentLocation(), Start);
}
