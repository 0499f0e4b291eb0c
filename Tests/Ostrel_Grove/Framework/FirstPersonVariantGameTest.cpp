// The first-person sample started from its map: the template character walks where W pushes it and jumps.

#include "Ostrel_Grove/Framework/VariantGameTest.h"

#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveCharacter.h"
#include "Ostrel_Grove/Framework/Ostrel_GroveGameMode.h"

namespace
{
// Drives the first-person sample through simulated key presses, checking distance walked, height
// gained and landing. The steps share one character, so each leaves it grounded for the next.
class FirstPersonVariantGameTest : public FVariantGameTest
{
};

TEST_F(FirstPersonVariantGameTest, TheCharacterWalksAndJumpsOnTheSampleMap)
{
	StartGame(TEXT("/Game/FirstPerson/Maps/Lvl_FirstPerson"));
	EXPECT_TRUE(World->GetAuthGameMode()->IsA(AOstrel_GroveGameMode::StaticClass()));
	AOstrel_GroveCharacter* Character = Cast<AOstrel_GroveCharacter>(Controller->GetPawn());
	ASSERT_NE(Character, nullptr);
	// Gives the pawn time to settle on the floor, because the walk is measured from a grounded
	// start.
	Run(1.0);
	ASSERT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround()) << "it stands on the map's floor";
	const FVector Start = Character->GetActorLocation();
	Key(EKeys::W, IE_Pressed);
	Run(1.0);
	Key(EKeys::W, IE_Released);
	const FVector Walked = Character->GetActorLocation() - Start;
	// Measured along world X alone, so the character must start out facing roughly +X.
	EXPECT_GT(Walked.X, 100.0) << "W walks it forward";
	EXPECT_NEAR(Walked.Z, 0.0, 1.0);
	// Lets the walk come to rest before the height that both jump checks compare against is read.
	Run(0.5);
	const double GroundZ = Character->GetActorLocation().Z;
	Key(EKeys::SpaceBar, IE_Pressed);
	Run(0.2);
	Key(EKeys::SpaceBar, IE_Released);
	EXPECT_GT(Character->GetActorLocation().Z, GroundZ + 10.0) << "Space jumps";
	Run(2.0);
	EXPECT_TRUE(Character->GetCharacterMovement()->IsMovingOnGround()) << "and it lands";
	EXPECT_NEAR(Character->GetActorLocation().Z, GroundZ, 1.0);
}
} // namespace
